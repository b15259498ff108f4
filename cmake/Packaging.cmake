# Installing and packaging: `cmake --install BUILD --prefix DIR` puts kolva-setup and kolva-tool
# into DIR/bin; `make package` (CPack) builds a Debian package of the same files.
include(GNUInstallDirs)
install(TARGETS kolva-setup kolva-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolva-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KOLVA setup maintainers <setup@kolva.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "KOLVA setup program and the maker's tool for installation media")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# dpkg-shlibdeps names the run-time packages from the libraries the programs link: Qt 6 widgets,
# gui and core (the platform plugins come with libqt6gui6), ALSA, and the C and C++ run-times.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Installing and packaging: `cmake --install BUILD --prefix DIR` puts kolva-setup and kolva-tool
# into DIR/bin, their manual pages into DIR/share/man/man1, the copyright file and changelog
# into DIR/share/doc/kolva-setup and the demo medium into DIR/share/kolva-setup; `make package` (CPack) builds a Debian package of the same files.
# Everything that carries a version takes the project's: both programs' --version, the package
# and the changelog's latest entry.
include(GNUInstallDirs)
install(TARGETS kolva-setup kolva-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, made from each program's --help and --version at build time (help2man), so
# that they say what the programs say; build/default/man/kolva-tool.1 is the page to read.
find_program(KOLVA_HELP2MAN help2man REQUIRED)
set(KOLVA_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(KOLVA_MAN_NAME_kolva-setup
    "the setup program of KOLVA: installs and updates it from its medium")
set(KOLVA_MAN_NAME_kolva-tool "the maker's tool for KOLVA installation media and product data")
set(KOLVA_MAN_SEE_kolva-setup "kolva-tool(1)")
set(KOLVA_MAN_SEE_kolva-tool "kolva-setup(1)")
set(KOLVA_MAN_PAGES)
foreach(program kolva-setup kolva-tool)
  set(page ${KOLVA_MAN_DIR}/${program}.1)
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOLVA_MAN_DIR}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${PROJECT_SOURCE_DIR}/cmake/manpage.sh $<TARGET_FILE:${program}>
            ${KOLVA_MAN_NAME_${program}} ${KOLVA_MAN_SEE_${program}} ${page}
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/manpage.sh
    COMMENT "Manual page ${program}(1)"
    VERBATIM)
  list(APPEND KOLVA_MAN_PAGES ${page}.gz)
endforeach()

# The changelog, its latest entry carrying the project's version.
set(KOLVA_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${KOLVA_CHANGELOG} @ONLY)
add_custom_command(
  OUTPUT ${KOLVA_CHANGELOG}.gz
  COMMAND gzip -9 -n -f -k ${KOLVA_CHANGELOG}
  DEPENDS ${KOLVA_CHANGELOG}
  VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${KOLVA_MAN_PAGES} ${KOLVA_CHANGELOG}.gz)

install(FILES ${KOLVA_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The demo installation medium (scripts/make-medium.sh, from media/) and the demo's scripted user,
# so that the installed program can be tried: DIR/share/kolva-setup/medium and
# DIR/share/kolva-setup/demo-script.txt, which the example of kolva-setup's manual page uses.
set(KOLVA_MEDIUM_DIR ${PROJECT_BINARY_DIR}/package-medium)
set(KOLVA_MEDIUM_SOURCES
    media/catalogue.txt media/manifest.txt media/banks.csv
    media/programs/KOLVA.EXE media/programs/PAXUM.EXE media/programs/SELDRIN.EXE
    media/programs/liesmich.txt
    "media/documents/Informationen zu KOLVA-Demo.txt" media/documents/KOLVA-Handbuch.txt
    "media/documents/Ratgeber für Vereinsbuchführung.txt"
    "media/documents/Struktur des Kontenrahmens.txt"
    scripts/make-medium.sh scripts/make-pdf.sh)
list(TRANSFORM KOLVA_MEDIUM_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
add_custom_command(
  OUTPUT ${KOLVA_MEDIUM_DIR}/k_olvaD.000
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOLVA_MEDIUM_DIR}
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-medium.sh ${PROJECT_BINARY_DIR} ${KOLVA_MEDIUM_DIR}
  DEPENDS kolva-tool ${KOLVA_MEDIUM_SOURCES}
  COMMENT "The demo medium of the package"
  VERBATIM)
add_custom_target(package_medium ALL DEPENDS ${KOLVA_MEDIUM_DIR}/k_olvaD.000)
set(KOLVA_SHARE_DIR ${CMAKE_INSTALL_DATAROOTDIR}/kolva-setup)
install(DIRECTORY ${KOLVA_MEDIUM_DIR}/ DESTINATION ${KOLVA_SHARE_DIR}/medium)
install(FILES ${PROJECT_SOURCE_DIR}/media/demo-script.txt DESTINATION ${KOLVA_SHARE_DIR})
set(KOLVA_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kolva-setup)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${KOLVA_CHANGELOG}.gz
        DESTINATION ${KOLVA_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolva-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KOLVA setup maintainers <setup@kolva.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "KOLVA setup program and the maker's tool for installation media")
# The extended description under the summary, read here: CPack would write an apostrophe of
# CPACK_PACKAGE_DESCRIPTION_FILE as "&apos;" into the control file.
file(READ ${PROJECT_SOURCE_DIR}/packaging/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# dpkg-shlibdeps names the run-time packages from the libraries the programs link: Qt 6 widgets,
# gui and core (the platform plugins come with libqt6gui6), ALSA, and the C and C++ run-times.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

// A drive map in a fresh temporary folder for tests: one folder per drive letter asked for, an
// optional drives.ini, loaded as the program's drive map with C: current at its root. The folder is
// removed again on destruction. Also resets the open mode, the pending code and the fault rules.
#pragma once

#include <string>
#include <string_view>

namespace kolva::testing {

class TempDriveMap {
 public:
  explicit TempDriveMap(std::string_view letters = "c", std::string_view ini = "");
  ~TempDriveMap();
  TempDriveMap(const TempDriveMap&) = delete;
  TempDriveMap& operator=(const TempDriveMap&) = delete;

  const std::string& dir() const { return dir_; }
  // Host path of rel (UTF-8, '/'-separated) below drive's root.
  std::string Host(char drive, std::string_view rel = "") const;
  // Writes a host file with the given bytes (folders on the way are created).
  void Put(char drive, std::string_view rel, std::string_view bytes) const;
  // The bytes of a host file ("" when missing).
  std::string Get(char drive, std::string_view rel) const;
  // Rewrites drives.ini and loads the map again.
  void Reload(std::string_view ini);

 private:
  std::string dir_;
};

// True when the file system under dir keeps user extended attributes.
bool UserXattrsWork(const std::string& dir);

}  // namespace kolva::testing

// A drive map in a fresh temporary folder: one folder per drive letter asked for and an optional
// drives.ini, loaded as the program's drive map (C: current at its root, open mode 2, no pending
// code, no fault rules). The folder is removed again on destruction.
#pragma once

#include <string>
#include <string_view>

#include "support/host_files.h"

namespace kolva::test {

class TempDriveMap {
 public:
  explicit TempDriveMap(std::string_view letters = "c", std::string_view ini = "");
  TempDriveMap(const TempDriveMap&) = delete;
  TempDriveMap& operator=(const TempDriveMap&) = delete;

  const std::string& dir() const { return dir_.path(); }
  // Host path of rel (UTF-8, '/'-separated) below drive's root; the drive's root without rel.
  std::string Host(char drive, std::string_view rel = "") const;
  // Writes a host file with the given bytes (folders on the way are made).
  void Put(char drive, std::string_view rel, std::string_view bytes) const;
  // The bytes of a host file ("" when missing).
  std::string Get(char drive, std::string_view rel) const;
  bool Exists(char drive, std::string_view rel) const;
  // Makes a drive's root folder (a drive the map did not have until the next Reload).
  void AddDrive(char drive) const;
  // Rewrites drives.ini (removes it for "") and loads the map again.
  void Reload(std::string_view ini);

 private:
  TempDir dir_{"kolva-drives"};
};

// True when the file system under dir keeps user extended attributes.
bool UserXattrsWork(const std::string& dir);

}  // namespace kolva::test

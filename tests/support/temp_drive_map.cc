// Temporary drive maps for tests.
#include "support/temp_drive_map.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>

#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/io_result.h"

namespace kolva::test {

// Lays out one folder per drive letter and loads the result as the program's drive map. The
// folders are made before Reload, so the load finds them. Host builds the paths that the file
// methods use, and Reload also resets the process-wide open mode, I/O code and fault rules.
TempDriveMap::TempDriveMap(std::string_view letters, std::string_view ini) {
  for (char c : letters) AddDrive(c);
  Reload(ini);
}

std::string TempDriveMap::Host(char drive, std::string_view rel) const {
  // Setting bit 0x20 lower-cases the letter: 'C' (0x43) becomes 'c' (0x63), and 'c' stays.
  std::string p = dir() + "/" + static_cast<char>(drive | 0x20);
  if (!rel.empty()) p += "/" + std::string(rel);
  return p;
}

void TempDriveMap::Put(char drive, std::string_view rel, std::string_view bytes) const {
  WriteHostFile(Host(drive, rel), bytes);
}

std::string TempDriveMap::Get(char drive, std::string_view rel) const {
  return ReadHostFile(Host(drive, rel));
}

bool TempDriveMap::Exists(char drive, std::string_view rel) const {
  return HostExists(Host(drive, rel));
}

void TempDriveMap::AddDrive(char drive) const {
  mkdir(Host(drive).c_str(), 0755);
}

void TempDriveMap::Reload(std::string_view ini) {
  std::string path = dir() + "/drives.ini";
  if (ini.empty()) {
    // With no file there the removal just fails, which is fine.
    std::remove(path.c_str());
  } else {
    WriteHostFile(path, ini);
  }
  std::string error;
  EXPECT_TRUE(LoadDriveMap(dir(), &error)) << error;
  SetOpenMode(2);
  ClearIoResult();
  ClearFaults();
}

bool UserXattrsWork(const std::string& dir) {
  std::string probe = dir + "/.xattr-probe";
  WriteHostFile(probe, "");
  // Support shows only by trying to set an attribute.
  bool ok = setxattr(probe.c_str(), "user.kolva-probe", "1", 1, 0) == 0;
  std::remove(probe.c_str());
  return ok;
}

}  // namespace kolva::test

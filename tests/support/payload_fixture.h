// Fixture of the payload's tests: a drive map with a medium folder D:\SETUP and the product's tree
// on C:, archives built byte by byte, and hooks that record what the setup window was asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "payload/archive.h"
#include "support/held_lock.h"
#include "support/host_files.h"
#include "support/temp_drive_map.h"

namespace kolva::test {

// Bytes of an archive as the tools write it; tests corrupt them at will.
struct ArchiveBytes {
  std::vector<std::uint8_t> directory = std::vector<std::uint8_t>(kArchiveDirectorySize, 0);
  std::string data;

  // Appends a named entry (code page 1252) with the given chunks; the count byte goes up by one.
  void Add(std::string_view name, const std::vector<std::string>& chunks);
  // Appends an entry without a name and without chunks.
  void AddUnnamed();
  void SetCount(std::uint8_t count) { directory[0] = count; }
};

class PayloadTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Rewrites drives.ini and loads the drive map again (the current drive becomes C).
  void LoadDrives(const std::string& ini) { map_.Reload(ini); }
  // Host path of a path below the drive map folder ("c/WKOLVAD/TDB/text.txt").
  std::string Host(const std::string& rel) const { return map_.dir() + "/" + rel; }
  // Writes the archive into the medium folder d/SETUP (or the given host folder).
  void WriteArchive(const ArchiveBytes& a) const { WriteArchiveTo(a, Host("d/SETUP")); }
  static void WriteArchiveTo(const ArchiveBytes& a, const std::string& hostDir);

  // Runs the extraction with hooks that record into events_: "wait", "normal", "pause 10",
  // "status TEXT", "frame", "message TEXT" (texts in UTF-8).
  void Extract();

  // Descriptors open in this process (none may be left behind by a failed run).
  static int OpenDescriptors();

  TempDriveMap map_{"cd"};
  const std::string& root_ = map_.dir();
  std::vector<std::string> events_;
  bool frameSucceeds_ = true;
  std::string catalogueAtFrameStart_;  // text.txt as it was on disk when the frame started
};

}  // namespace kolva::test

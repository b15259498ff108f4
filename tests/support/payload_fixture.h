// A sandbox drive map with a medium on D: and the target tree on C:, archives built byte by byte,
// host-side locks held by a child process, and hooks that record what the setup window was asked.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "payload/archive.h"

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

// Deterministic content of a given size.
std::string Content(std::size_t size, unsigned seed);

// A shared flock on a host file, held by a child process until destruction: the file open in a
// viewer.
class HostLock {
 public:
  explicit HostLock(const std::string& hostPath);
  ~HostLock();
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;

 private:
  pid_t pid_ = -1;
};

class PayloadTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Rewrites drives.ini and reloads the drive map (the current drive becomes C again).
  void LoadDrives(const std::string& ini);
  // Host path of a path below the drive map folder ("c/WKOLVAD/TDB/text.txt").
  std::string Host(const std::string& rel) const { return root_ + "/" + rel; }
  // Writes the archive into the medium folder d/SETUP (or the given host folder).
  void WriteArchive(const ArchiveBytes& a) const { WriteArchiveTo(a, Host("d/SETUP")); }
  static void WriteArchiveTo(const ArchiveBytes& a, const std::string& hostDir);

  // Runs the extraction with hooks that record into events_: "wait", "normal", "pause 10",
  // "status TEXT", "frame", "message TEXT" (texts in UTF-8).
  void Extract();

  static std::string ReadHost(const std::string& hostPath);
  static void WriteHost(const std::string& hostPath, const std::string& bytes);
  static bool HostExists(const std::string& hostPath);
  static int OpenDescriptors();

  std::string root_;
  std::vector<std::string> events_;
  bool frameSucceeds_ = true;
  std::string catalogueAtFrameStart_;  // text.txt as it was on disk when the frame started
};

}  // namespace kolva::test

// Host files and folders as the tests lay them out and read them back (paths in UTF-8).
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace kolva::test {

// The bytes of a host file ("" when it is missing).
std::string ReadHostFile(const std::string& path);
// Writes a host file whole; the folders on the way are made.
void WriteHostFile(const std::string& path, std::string_view bytes);
// Writes bytes at offset at of an existing host file, in place, as another program that changes a
// file without cutting it does.
void PatchHostFile(const std::string& path, std::size_t at, std::string_view bytes);
bool HostExists(const std::string& path);

// Local time of a date and time (daylight saving as the date has it), as a file's modification
// time.
std::time_t LocalTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

// A host file's modification time, and setting it (its access time too); -1 when it is missing.
std::time_t HostTime(const std::string& path);
void SetHostTime(const std::string& path, std::time_t written);

// Deterministic bytes of a given size, different for each seed.
std::string Content(std::size_t size, unsigned seed);

// A fresh folder under $TMPDIR (else /tmp), removed with everything in it on destruction, read-only
// files and folders included.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "kolva-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + rel.
  std::string operator/(std::string_view rel) const;

 private:
  std::string path_;
};

// Removes a host folder tree whatever its permissions.
void RemoveTree(const std::string& path);

}  // namespace kolva::test

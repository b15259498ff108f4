// The floor of a first installation's restore, as one whole process for bench/whole_run.sh: the
// files of a backup set copied from the medium into a folder (as the setup copies the seed set),
// then the files the set holds written with one write() per record, nothing checked or decoded.
//
//   restore_floor SETDIR NUMBER EXTRACTED OUTDIR
//
// SETDIR holds set NUMBER (MITnnnnn.W01 and its data file); EXTRACTED the files of the set as
// `kolva-tool backup extract` writes them (made beforehand, outside the measurement). OUTDIR gets
// the copy of the set in OUTDIR/set and the files in OUTDIR. Reading each extracted file whole is
// the only work besides the copy and the writes (one read() of each file from the page cache).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "backup/backupset.h"

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "restore_floor: %s\n", what.c_str());
  return 1;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  off_t size = lseek(fd, 0, SEEK_END);
  bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  bool ok = size >= 0 && pread(fd, bytes.data(), bytes.size(), 0) == size;
  close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: restore_floor SETDIR NUMBER EXTRACTED OUTDIR");
  const std::string setDir = argv[1], extracted = argv[3], out = argv[4];
  char stem[16];
  std::snprintf(stem, sizeof stem, "MIT%05d.", std::atoi(argv[2]));

  // The copy of the set: every file of the set, whole.
  std::error_code error;
  std::filesystem::create_directories(out + "/set", error);
  std::string headerBytes;
  for (const auto& entry : std::filesystem::directory_iterator(setDir, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(stem, 0) != 0) continue;
    std::filesystem::copy_file(entry.path(), out + "/set/" + name,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) return Fail("copy " + name + ": " + error.message());
    if (name == std::string(stem) + "W01" && !ReadWhole(entry.path().string(), headerBytes))
      return Fail("read " + name);
  }
  if (headerBytes.size() < kolva::kSetHeaderSize) return Fail("no set header in " + setDir);

  // One write per record of every file the set holds.
  kolva::SetHeader header;
  kolva::DecodeSetHeader(reinterpret_cast<const std::uint8_t*>(headerBytes.data()), header);
  std::string bytes;
  for (std::size_t i = 0; i < header.UsedEntries(); ++i) {
    std::string_view name;
    if (!kolva::DataFileNameOf(header.entries[i].storedPath.view(), name))
      return Fail("stored path of entry " + std::to_string(i));
    const std::size_t size = header.entries[i].recordSize;
    if (size == 0 || !ReadWhole(extracted + "/" + std::string(name), bytes))
      return Fail("extracted file " + std::string(name));
    const std::string path = out + "/" + std::string(name);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return Fail("open " + path);
    for (std::size_t at = 0; at + size <= bytes.size(); at += size)
      if (write(fd, bytes.data() + at, size) != static_cast<ssize_t>(size))
        return Fail("write " + path);
    close(fd);
  }
  return 0;
}

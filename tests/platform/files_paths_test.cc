// The file layer's two paths: record files through a shared mapping and with plain pread/pwrite
// (file_mapping.h). Runs of random operations on one file through two handles (opens in every
// mode, reads, writes, blocks, truncations, cuts by a program outside the system) find the same
// result codes, the same bytes read, the same positions and sizes and the same file on the host on
// both paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/file_mapping.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "support/temp_drive_map.h"

namespace kolva {
namespace {

using test::TempDriveMap;

const char kPath[] = "C:\\MIT\\MITDAT.DAT";
const char kRel[] = "MIT/MITDAT.DAT";

// What a run saw: one line per operation, and the file on the host at the end.
struct Seen {
  std::vector<std::string> lines;
  std::string file;
};

// A program outside the system that cuts the host file at path when asked: a child process, made
// once for a run (a fork per cut would cost the sanitizer build seconds), that truncate(2)s it.
class OutsideCutter {
 public:
  explicit OutsideCutter(const std::string& path) {
    if (pipe(ask_) != 0 || pipe(answer_) != 0) return;
    pid_ = fork();
    if (pid_ != 0) return;
    std::int64_t size;
    while (read(ask_[0], &size, sizeof size) == sizeof size && size >= 0) {
      const char done = truncate(path.c_str(), size) == 0 ? '0' : '1';
      if (write(answer_[1], &done, 1) != 1) break;
    }
    _exit(0);
  }
  ~OutsideCutter() {
    const std::int64_t stop = -1;
    if (pid_ > 0 && write(ask_[1], &stop, sizeof stop) == sizeof stop) waitpid(pid_, nullptr, 0);
    for (int fd : {ask_[0], ask_[1], answer_[0], answer_[1]})
      if (fd >= 0) close(fd);
  }
  OutsideCutter(const OutsideCutter&) = delete;
  OutsideCutter& operator=(const OutsideCutter&) = delete;

  // Cuts the file to size bytes; '0' when the cut was made.
  char Cut(std::int64_t size) {
    char done = '?';
    if (pid_ <= 0 || write(ask_[1], &size, sizeof size) != sizeof size ||
        read(answer_[0], &done, 1) != 1)
      return '?';
    return done;
  }

 private:
  int ask_[2] = {-1, -1};
  int answer_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// count random operations on a file of records of recLen bytes, from seed, with the mapping on or
// off. The operations are drawn from the seed alone, never from an outcome, so both paths run the
// same ones.
Seen RandomRun(bool mapped, std::uint32_t recLen, int count, unsigned seed) {
  SetFileMapping(mapped);
  TempDriveMap map;
  const long page = sysconf(_SC_PAGESIZE);
  std::mt19937 rng(seed);
  auto below = [&](std::int64_t n) {
    return std::uniform_int_distribution<std::int64_t>(0, n - 1)(rng);
  };
  std::string start;
  for (std::int64_t n = 0; n < 1200 * 64; ++n) start += static_cast<char>('A' + n % 23);
  map.Put('c', kRel, start);
  const std::string host = map.Host('c', kRel);
  OutsideCutter cutter(host);
  File handles[2];
  Seen seen;
  for (int i = 0; i < count; ++i) {
    File& f = handles[below(2)];
    // The records as far as a run reaches: the start's size and some way past it.
    const std::int64_t reach = static_cast<std::int64_t>(start.size()) / recLen + 40;
    std::string line = std::to_string(i) + (&f == &handles[0] ? " a " : " b ");
    switch (below(20)) {
      case 0:
      case 1: {
        const int mode = static_cast<int>(below(3));
        SetOpenMode(mode);
        FileOpen(f, kPath, recLen);
        line += "open " + std::to_string(mode);
        break;
      }
      case 2:
        FileCreate(f, kPath, recLen);
        line += "create";
        break;
      case 3:
        FileOverwrite(f, kPath, recLen);
        line += "overwrite";
        break;
      case 4:
        FileClose(f);
        line += "close";
        break;
      case 5:
      case 6:
      case 7: {
        std::string rec(recLen, '-');
        FileSeek(f, below(reach));
        FileRead(f, rec.data());
        line += "read " + rec;
        break;
      }
      case 8: {
        const std::int64_t n = 1 + below(60);
        std::string block(n * recLen, '-');
        std::int64_t done = -1;
        const bool withDone = below(2) == 0;
        FileSeek(f, below(reach));
        FileBlockRead(f, block.data(), n, withDone ? &done : nullptr);
        line += "block read " + std::to_string(n) + " " + std::to_string(done) + " " + block;
        break;
      }
      case 9:
      case 10:
      case 11: {
        std::string rec(recLen, static_cast<char>('a' + below(26)));
        FileSeek(f, below(reach));
        FileWrite(f, rec.data());
        line += "write " + rec.substr(0, 1);
        break;
      }
      case 12: {
        const std::int64_t n = 1 + below(60);
        std::string block(n * recLen, static_cast<char>('a' + below(26)));
        std::int64_t done = -1;
        FileSeek(f, below(reach));
        FileBlockWrite(f, block.data(), n, below(2) == 0 ? &done : nullptr);
        line += "block write " + std::to_string(n) + " " + std::to_string(done);
        break;
      }
      case 13:
        FileSeek(f, below(reach));
        FileTruncate(f);
        line += "truncate";
        break;
      case 14:
      case 15:
      case 16: {
        // A program outside the system cuts the file to a whole number of pages: what a mapping
        // can see (a cut inside a page, see file_mapping.h, leaves the rest of that page readable
        // as zeros there).
        struct stat st;
        const std::int64_t size = stat(host.c_str(), &st) == 0 ? st.st_size : 0;
        const std::int64_t to = below(size / page + 1) * page;
        line +=
            "cut outside to " + std::to_string(to) + (cutter.Cut(to) == '0' ? " made" : " failed");
        break;
      }
      default: {
        const std::int64_t size = FileSize(f);
        const int sizeCode = IoResult();
        const std::int64_t pos = FilePos(f);
        const int posCode = IoResult();
        const bool eof = FileEof(f);
        line += "size " + std::to_string(size) + " " + std::to_string(sizeCode) + " pos " +
                std::to_string(pos) + " " + std::to_string(posCode) + " eof " + std::to_string(eof);
        break;
      }
    }
    line += " -> " + std::to_string(IoResult());
    struct stat st;
    seen.lines.push_back(line + ", host size " +
                         std::to_string(stat(host.c_str(), &st) == 0 ? st.st_size : -1));
  }
  for (File& f : handles)
    if (f.isOpen()) FileClose(f);
  seen.file = map.Get('c', kRel);
  ResetFileMapping();
  return seen;
}

// Whether this process maps the host file at path (its line in /proc/self/maps).
bool Mapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.size() >= path.size() &&
        line.compare(line.size() - path.size(), path.size(), path) == 0)
      return true;
  return false;
}

// The switch is what it says: a record file read is mapped with the mapping on and not with it
// off; the byte stream never is. Without the environment's KOLVA_FILE_MAPPING=off, on.
TEST(FilesPaths, TheSwitchDecidesWhetherRecordFilesAreMapped) {
  const char* env = std::getenv("KOLVA_FILE_MAPPING");
  EXPECT_EQ(FileMappingOn(), !(env && std::string(env) == "off"));
  TempDriveMap map;
  map.Put('c', kRel, std::string(64 * 100, 'x'));
  const std::string host = map.Host('c', kRel);
  for (bool on : {true, false}) {
    SetFileMapping(on);
    for (std::uint32_t recLen : {64u, 1u}) {
      SCOPED_TRACE(std::string(on ? "on" : "off") + ", records of " + std::to_string(recLen));
      File f;
      std::string rec(recLen, '-');
      FileOpenForReading(f, kPath, recLen);
      FileRead(f, rec.data());
      EXPECT_EQ(IoResult(), 0);
      EXPECT_EQ(rec, std::string(recLen, 'x'));
      EXPECT_EQ(Mapped(host), on && recLen > 1);
      FileClose(f);
      EXPECT_FALSE(Mapped(host));
    }
  }
  ResetFileMapping();
}

struct RunCase {
  std::uint32_t recLen;
  unsigned seed;
};

// Records of 64 bytes (many to a page) and of 512 (a file past one mapping's least size, so the
// mapping grows), each from two seeds.
const RunCase kRuns[] = {{64, 1}, {64, 2}, {512, 3}, {512, 4}};

TEST(FilesPaths, MappedAndPlainFindTheSameResultsAndBytes) {
  for (const RunCase& c : kRuns) {
    SCOPED_TRACE("records of " + std::to_string(c.recLen) + ", seed " + std::to_string(c.seed));
    const Seen mapped = RandomRun(true, c.recLen, 3000, c.seed);
    const Seen plain = RandomRun(false, c.recLen, 3000, c.seed);
    ASSERT_EQ(mapped.lines.size(), plain.lines.size());
    for (std::size_t i = 0; i < mapped.lines.size(); ++i)
      ASSERT_EQ(mapped.lines[i], plain.lines[i])
          << "first difference at operation " << i
          << (i > 0 ? "\nbefore: " + mapped.lines[i - 1] : "")
          << (i > 1 ? "\nbefore that: " + mapped.lines[i - 2] : "");
    EXPECT_EQ(mapped.file, plain.file);
  }
}

// The runs above are worth comparing only where they do what a run of the program does: records
// read and written, 100 past the end, a closed handle, a read-only one.
TEST(FilesPaths, TheRunsReachEveryOutcome) {
  const Seen seen = RandomRun(true, 512, 3000, 3);
  auto count = [&](const std::string& part) {
    int n = 0;
    for (const std::string& line : seen.lines) n += line.find(part) != std::string::npos;
    return n;
  };
  EXPECT_GT(count("read"), 0);
  EXPECT_GT(count("write"), 0);
  EXPECT_GT(count("-> 0"), 0);
  EXPECT_GT(count("-> 100"), 0);
  EXPECT_GT(count("-> 103"), 0);
  EXPECT_GT(count("-> 5"), 0);
  EXPECT_GT(count("made"), 0);
  EXPECT_EQ(count("failed"), 0);
}

}  // namespace
}  // namespace kolva

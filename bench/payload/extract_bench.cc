// Extraction of an archive of 30 files totalling 300 MB against `tar -xf` of a tar holding the
// same files, both into drive C of one sandbox drive map, in one run. Before each iteration the
// target files are deleted (untimed), so both sides create every file anew.
//
// Counters of the extraction: peak_rss_MB, the process's peak resident memory during the
// extractions (the high-water mark is reset before them), and rss_growth_MB, how far that peak
// lies above the resident memory before them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "payload/archive.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/globals.h"

namespace kolva {
namespace {

constexpr int kFiles = 30;
constexpr std::size_t kFileSize = 10'000'000;  // 30 files: 300 MB

std::string Target(int i) {
  return i == 0 ? "WKOLVAD/TDB/text.txt" : "WKOLVAD/PROG" + std::to_string(i) + ".BIN";
}

// The sandbox: d/ holds the archive and the tar, c/ is the target drive.
class Sandbox {
 public:
  Sandbox() {
    char dir[] = "/tmp/kolva-payload-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    root_ = dir;
    std::filesystem::create_directories(root_ + "/c");
    std::filesystem::create_directories(root_ + "/d/SETUP");
    std::filesystem::create_directories(root_ + "/src/WKOLVAD/TDB");

    ArchiveDirectory directory;
    directory.count = kFiles;
    std::ofstream data(root_ + "/d/SETUP/k_olvaD.dat", std::ios::binary);
    std::vector<char> chunk(kArchiveChunkMax);
    std::uint32_t x = 12345;
    for (int i = 0; i < kFiles; ++i) {
      std::ofstream plain(root_ + "/src/" + Target(i), std::ios::binary);
      std::string name = "\\" + Target(i);
      for (char& c : name)
        if (c == '/') c = '\\';
      directory.entries[i].name = name;
      std::size_t left = kFileSize;
      std::uint16_t chunks = 0;
      while (left > 0) {
        std::size_t n = std::min(left, kArchiveChunkMax);
        for (std::size_t k = 0; k < n; ++k) {
          x = x * 1103515245u + 12345u;
          chunk[k] = static_cast<char>(x >> 24);
        }
        char header[2] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
        data.write(header, 2);
        data.write(chunk.data(), static_cast<std::streamsize>(n));
        plain.write(chunk.data(), static_cast<std::streamsize>(n));
        left -= n;
        ++chunks;
      }
      directory.entries[i].chunkCount = chunks;
    }
    std::vector<std::uint8_t> record(kArchiveDirectorySize);
    EncodeArchiveDirectory(directory, record.data());
    std::ofstream(root_ + "/d/SETUP/k_olvaD.000", std::ios::binary)
        .write(reinterpret_cast<const char*>(record.data()), kArchiveDirectorySize);
    data.close();

    std::string tar = "tar -cf '" + root_ + "/d/SETUP/payload.tar' -C '" + root_ + "/src' WKOLVAD";
    if (std::system(tar.c_str()) != 0) std::abort();
    std::filesystem::remove_all(root_ + "/src");

    std::string error;
    if (!LoadDriveMap(root_, &error)) std::abort();
  }
  ~Sandbox() { std::filesystem::remove_all(root_); }

  // Deletes what the last iteration wrote and lays out the product's folders again, as the
  // setup does before it extracts.
  void ClearTarget() {
    std::filesystem::remove_all(root_ + "/c/WKOLVAD");
    std::filesystem::create_directories(root_ + "/c/WKOLVAD/TDB");
  }
  bool TargetComplete() const {
    for (int i = 0; i < kFiles; ++i) {
      std::error_code ec;
      if (std::filesystem::file_size(root_ + "/c/" + Target(i), ec) != kFileSize) return false;
    }
    return true;
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

Sandbox& Box() {
  static Sandbox box;
  return box;
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  std::string prefix = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return 0;
}

// Argument 0: no window, so the status line, the cursor and the pause do nothing. Argument 1: the
// pause of 10 ms per file really waits, as in the setup window without --fast.
void BM_ExtractArchive(benchmark::State& state) {
  Sandbox& box = Box();
  ExtractHooks hooks;
  if (state.range(0) == 1) hooks.pause = [](std::int32_t ms) { usleep(ms * 1000); };
  hooks.startProgramFrame = [] { RunOk = true; };
  hooks.showMessage = [&state](std::string_view text) {
    state.SkipWithError(std::string(text).c_str());
  };
  SetupSourceDir = "D:\\SETUP\\";
  std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to the current VmRSS
  long before = StatusKb("VmRSS");
  for (auto _ : state) {
    state.PauseTiming();
    box.ClearTarget();
    ChangeDir("C:\\");
    ClearIoResult();
    state.ResumeTiming();
    ExtractArchive(hooks);
    if (!RunOk) state.SkipWithError("extraction failed");
  }
  if (!box.TargetComplete()) state.SkipWithError("target incomplete");
  long peak = StatusKb("VmHWM");
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["rss_growth_MB"] = static_cast<double>(peak - before) / 1024.0;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFiles * kFileSize));
}
BENCHMARK(BM_ExtractArchive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TarExtract(benchmark::State& state) {
  Sandbox& box = Box();
  std::string command =
      "tar -xf '" + box.root() + "/d/SETUP/payload.tar' -C '" + box.root() + "/c'";
  for (auto _ : state) {
    state.PauseTiming();
    box.ClearTarget();
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("tar failed");
  }
  if (!box.TargetComplete()) state.SkipWithError("target incomplete");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFiles * kFileSize));
}
BENCHMARK(BM_TarExtract)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kolva

BENCHMARK_MAIN();

// Cost per 507-byte record of the platform layer's record files against plain pread/pwrite on the
// same host file, sequential and in random order, on a file of 60,000 records.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"

namespace {

constexpr std::uint32_t kRecLen = 507;
constexpr std::int64_t kRecords = 60000;
constexpr const char* kWinPath = "C:\\bench\\records.dat";

// Owns a temporary directory that is also the drive map: drive C is dir/c, so kWinPath and host
// name the same file, one for the layer and one for the plain calls.
struct BenchFile {
  std::string dir;
  std::string host;
  std::vector<std::int64_t> order;  // a random permutation of the record numbers

  BenchFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kolva-bench-XXXXXX";
    // mkdtemp replaces the X's inside tmpl itself, so dir is taken from it only afterwards.
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    mkdir((dir + "/c").c_str(), 0755);
    mkdir((dir + "/c/bench").c_str(), 0755);
    std::string error;
    if (!kolva::LoadDriveMap(dir, &error)) std::abort();
    host = dir + "/c/bench/records.dat";
    kolva::File f;
    kolva::FileCreate(f, kWinPath, kRecLen);
    std::vector<char> rec(kRecLen);
    for (std::int64_t i = 0; i < kRecords; ++i) {
      std::snprintf(rec.data(), rec.size(), "record %lld", static_cast<long long>(i));
      kolva::FileWrite(f, rec.data());
    }
    kolva::FileClose(f);
    // Errors of the create, the writes and the close are looked at once, here.
    if (kolva::IoResult() != 0) std::abort();
    order.resize(kRecords);
    for (std::int64_t i = 0; i < kRecords; ++i) order[i] = i;
    // The fixed seed gives the layer and the plain runs the same random order.
    std::shuffle(order.begin(), order.end(), std::mt19937_64(42));
  }
  ~BenchFile() {
    // FTW_DEPTH visits the contents before their directory, so remove() finds each directory
    // already empty; FTW_PHYS keeps the walk from following symbolic links.
    nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); },
        8, FTW_DEPTH | FTW_PHYS);
  }
};

BenchFile& Fixture() {
  static BenchFile file;
  return file;
}

// Wraps around after kRecords, so a run of any length stays inside the file: i = 60001 gives
// record 1, or order[1] when random. Layer and plain loops both pay for this call, which keeps
// their difference meaningful.
std::int64_t Next(bool random, std::int64_t i) {
  return random ? Fixture().order[i % kRecords] : i % kRecords;
}

void LayerRead(benchmark::State& state) {
  const bool random = state.range(0) != 0;
  // Builds the file and loads the drive map before FileOpen needs them, and outside the timed
  // loop; in sequential order Next() never calls Fixture().
  Fixture();
  kolva::SetOpenMode(2);
  kolva::File f;
  kolva::FileOpen(f, kWinPath, kRecLen);
  char rec[kRecLen];
  std::int64_t i = 0;
  for (auto _ : state) {
    kolva::FileSeek(f, Next(random, i++));
    kolva::FileRead(f, rec);
    benchmark::DoNotOptimize(rec);
  }
  kolva::FileClose(f);
  if (kolva::IoResult() != 0) state.SkipWithError("layer read failed");
  state.SetItemsProcessed(state.iterations());
}

void PlainRead(benchmark::State& state) {
  const bool random = state.range(0) != 0;
  int fd = open(Fixture().host.c_str(), O_RDWR | O_CLOEXEC);
  char rec[kRecLen];
  std::int64_t i = 0;
  bool ok = true;
  for (auto _ : state) {
    // The product is 64-bit; the last record starts at 59999 * 507 = 30419493. A short or failed
    // read only clears ok, which is reported after the loop.
    ok &= pread(fd, rec, kRecLen, Next(random, i++) * kRecLen) == kRecLen;
    benchmark::DoNotOptimize(rec);
  }
  close(fd);
  if (!ok) state.SkipWithError("pread failed");
  state.SetItemsProcessed(state.iterations());
}

void LayerWrite(benchmark::State& state) {
  const bool random = state.range(0) != 0;
  Fixture();
  kolva::SetOpenMode(2);
  kolva::File f;
  kolva::FileOpen(f, kWinPath, kRecLen);
  // The bytes after the text are zero. Writing replaces the fixture's record texts, which the read
  // benchmarks do not compare.
  char rec[kRecLen] = "overwritten";
  std::int64_t i = 0;
  for (auto _ : state) {
    kolva::FileSeek(f, Next(random, i++));
    kolva::FileWrite(f, rec);
  }
  kolva::FileClose(f);
  if (kolva::IoResult() != 0) state.SkipWithError("layer write failed");
  state.SetItemsProcessed(state.iterations());
}

void PlainWrite(benchmark::State& state) {
  const bool random = state.range(0) != 0;
  int fd = open(Fixture().host.c_str(), O_RDWR | O_CLOEXEC);
  char rec[kRecLen] = "overwritten";
  std::int64_t i = 0;
  bool ok = true;
  // Offsets stay below the file's end, so records are overwritten and the file never grows.
  for (auto _ : state) ok &= pwrite(fd, rec, kRecLen, Next(random, i++) * kRecLen) == kRecLen;
  close(fd);
  if (!ok) state.SkipWithError("pwrite failed");
  state.SetItemsProcessed(state.iterations());
}

// Argument 0: sequential, 1: random order.
BENCHMARK(PlainRead)->ArgName("random")->Arg(0)->Arg(1);
BENCHMARK(LayerRead)->ArgName("random")->Arg(0)->Arg(1);
BENCHMARK(PlainWrite)->ArgName("random")->Arg(0)->Arg(1);
BENCHMARK(LayerWrite)->ArgName("random")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();

// The whole conversion from data version "4.3" of 60,000 members with a bank list of 15,000
// entries (data from kolva-tool mkdata), against the floor of the same work: the same passes over
// the member records, in the same order (that of mitdat.ix2), each record read with one pread and
// written with one pwrite where the conversion writes it, and nothing else (no bank file, no index
// steps, no platform layer). Before each iteration the original files are put back (untimed).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "conversion/engine_report.h"
#include "conversion/keyed_tree.h"
#include "conversion/masterrecord.h"
#include "conversion/mitdb.h"
#include "conversion/version_steps.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/globals.h"

namespace {

constexpr int kMembers = 60000;
constexpr int kBanks = 15000;
constexpr std::size_t kRecord = 507;

void Die(const char* what) {
  std::fprintf(stderr, "convert_bench: %s\n", what);
  std::abort();
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int g_reports = 0;
void CountReport(std::int32_t, int, int, int) {
  ++g_reports;
}

struct Work {
  std::string dir;                              // the drive map; drive C is dir/c
  std::string product;                          // dir/c/WKOLVAD
  std::map<std::string, std::string> original;  // relative path below product -> bytes
  std::vector<std::int32_t> order;              // member record numbers in mitdat.ix2 order

  Work() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kolva-convert-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) Die("mkdtemp");
    dir = tmpl;
    product = dir + "/c/WKOLVAD";
    std::string command = std::string(KOLVA_TOOL) + " mkdata '" + dir + "/c' --version 4.3" +
                          " --members " + std::to_string(kMembers) + " --banks " +
                          std::to_string(kBanks) + " > /dev/null";
    if (std::system(command.c_str()) != 0) Die("kolva-tool mkdata failed");
    for (const char* name : {"MIT/stamm.dat", "MIT/mitdat.dat", "MIT/mitdat.ix1", "MIT/mitdat.ix2",
                             "MIT/mitdat.ix3", "MIT/bankdat.dat", "MIT/bankdat.ix1", "TDB/bic.txt"})
      original[name] = Slurp(product + "/" + name);
    std::string error;
    if (!kolva::LoadDriveMap(dir, &error)) Die(error.c_str());
    kolva::SetFileErrorReporter(CountReport);

    // The visit order, from the index itself.
    kolva::KeyedEngine engine(kolva::kMemberEngineConfig);
    kolva::InitPageCache(engine, 0);
    kolva::IndexFileHandle h;
    kolva::OpenIndexFile(engine, h, kolva::kMemberIndex2Path, 4, 0, false);
    std::uint8_t key[5] = {};
    std::int32_t n = 0;
    for (kolva::NextIndexEntry(engine, h, n, kolva::KeyText{key, 4}, 0); kolva::LastOpOk;
         kolva::NextIndexEntry(engine, h, n, kolva::KeyText{key, 4}, 0))
      order.push_back(n);
    kolva::FileClose(h.file);
    kolva::ClearIoResult();
    if (order.size() != static_cast<std::size_t>(kMembers)) Die("mitdat.ix2 incomplete");
  }
  ~Work() {
    nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); },
        16, FTW_DEPTH | FTW_PHYS);
  }

  // Puts the original files back, each with one write of the whole file, or with one write per
  // 4 KiB. How a file was written decides how the page cache holds it (large folios or single
  // pages), and so what a mapping of it costs in page faults and TLB misses.
  void Restore(bool inPages) const {
    for (const auto& [name, bytes] : original) {
      int fd = open((product + "/" + name).c_str(), O_WRONLY | O_TRUNC);
      if (fd < 0) Die("restore");
      std::size_t chunk = inPages ? 4096 : bytes.size();
      for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        std::size_t n = std::min(chunk, bytes.size() - at);
        if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) Die("restore write");
      }
      close(fd);
    }
  }
};

Work& W() {
  static Work work;
  return work;
}

void BM_Conversion(benchmark::State& state) {
  Work& w = W();
  std::uint64_t memberReads = 0;
  std::uint64_t memberWrites = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Restore(state.range(0) != 0);
    kolva::ChangeDir("C:\\");
    kolva::ClearIoResult();
    kolva::MemberEngine.fileReads = kolva::MemberEngine.fileWrites = 0;
    g_reports = 0;
    state.ResumeTiming();

    kolva::ConversionHooks hooks;
    hooks.showMessage = [](std::string_view) { Die("the conversion showed a message"); };
    kolva::RunConversion(hooks);

    state.PauseTiming();
    if (!kolva::RunOk || kolva::DataVersion() != kolva::kCurrentDataVersion) Die("not converted");
    memberReads = kolva::MemberEngine.fileReads;
    memberWrites = kolva::MemberEngine.fileWrites;
    state.ResumeTiming();
  }
  state.counters["member_file_reads"] = static_cast<double>(memberReads);
  state.counters["member_file_writes"] = static_cast<double>(memberWrites);
  state.counters["bank_reports"] = g_reports;
}
BENCHMARK(BM_Conversion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

std::uint8_t Length(const std::uint8_t* r, int offset, int width) {
  return r[offset] < width ? r[offset] : static_cast<std::uint8_t>(width);
}

// The member passes of steps 1, 2, 3 and 5 with one pread and one pwrite per record.
void BM_Floor(benchmark::State& state) {
  Work& w = W();
  const std::string path = w.product + "/MIT/mitdat.dat";
  std::uint64_t reads = 0;
  std::uint64_t writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Restore(state.range(0) != 0);
    reads = writes = 0;
    state.ResumeTiming();

    int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) Die("open");
    std::uint8_t r[kRecord];
    auto pass = [&](auto change) {
      for (std::int32_t n : w.order) {
        off_t at = static_cast<off_t>(n) * static_cast<off_t>(kRecord);
        if (pread(fd, r, kRecord, at) != static_cast<ssize_t>(kRecord)) Die("pread");
        ++reads;
        if (!change()) continue;
        if (pwrite(fd, r, kRecord, at) != static_cast<ssize_t>(kRecord)) Die("pwrite");
        ++writes;
      }
    };
    pass([&] {  // step 1: compose empty name texts of kind 3
      if (r[61] != 3 || r[272] != 0) return false;
      std::uint8_t name[256];
      int length = Length(r, 9, 51);
      std::memcpy(name, r + 10, static_cast<std::size_t>(length));
      if (length <= 25) name[length++] = ' ';
      int second = Length(r, 62, 189);
      std::memcpy(name + length, r + 63, static_cast<std::size_t>(second));
      length = length + second < 27 ? length + second : 27;
      r[272] = static_cast<std::uint8_t>(length);
      std::memcpy(r + 273, name, static_cast<std::size_t>(length));
      return true;
    });
    pass([&] {  // step 2
      std::memset(r + 455, 0, 9);
      return true;
    });
    pass([&] {  // step 3
      r[464] = 0;
      return true;
    });
    pass([&] {  // step 5
      int length = Length(r, 404, 50);
      if (length > 25) length = 25;
      r[465] = static_cast<std::uint8_t>(length);
      std::memmove(r + 466, r + 405, static_cast<std::size_t>(length));
      return true;
    });
    close(fd);
  }
  state.counters["member_file_reads"] = static_cast<double>(reads);
  state.counters["member_file_writes"] = static_cast<double>(writes);
}
BENCHMARK(BM_Floor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

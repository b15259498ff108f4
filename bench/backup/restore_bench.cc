// The restore of a backup set made from the product's data files of 60,000 members (kolva-tool
// mkdata, then kolva-tool backup create), against the floor of the same work: the same files,
// with the same records, each written by one plain write() of a descriptor opened with O_TRUNC,
// nothing read and nothing decoded. Both write into the same temporary drive map, in one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backup/backupdrive.h"
#include "backup/backupset.h"
#include "backup/restore.h"
#include "cpu_split.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "shared/dialogs.h"
#include "shared/globals.h"

namespace {

constexpr int kMembers = 60000;

void Die(const char* what) {
  std::fprintf(stderr, "backup_bench: %s\n", what);
  std::abort();
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

// The dialogs of a restore, answered without a word: the benchmark times the files.
void QuietTextBox(std::string_view, std::string_view, std::uint16_t) {}
void QuietError(std::uint16_t, std::uint16_t) {}
void QuietQuestion(std::uint16_t, std::uint16_t, bool, bool) {
  kolva::ExitKey = 0;
}
void QuietInfo(std::uint16_t, std::uint16_t, bool) {
  kolva::ExitKey = 13;
}
void QuietHelp() {}

struct RestoredFile {
  std::string name;
  std::size_t recordSize = 0;
  std::string bytes;  // the file as the restore writes it
};

struct Work {
  std::string dir;  // the drive map; drive C is dir/c
  std::vector<RestoredFile> files;
  std::size_t records = 0;

  Work() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kolva-restore-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) Die("mkdtemp");
    dir = tmpl;
    std::string tool = KOLVA_TOOL;
    std::string data = dir + "/data";
    std::string sets = dir + "/c/WSICH-KOLVAD";
    std::string command = tool + " mkdata '" + data + "' --version 4.71 --members " +
                          std::to_string(kMembers) + " > /dev/null && " + tool +
                          " backup create '" + data + "/WKOLVAD/MIT' '" + sets +
                          "' 0 > /dev/null && " + tool + " backup extract '" + sets + "' 0 '" +
                          dir + "/extracted' > /dev/null";
    if (std::system(command.c_str()) != 0) Die("kolva-tool failed");
    std::filesystem::create_directories(dir + "/c/WKOLVAD/MIT");
    std::filesystem::create_directories(dir + "/c/floor");

    std::string headerBytes = Slurp(sets + "/MIT00000.W01");
    kolva::SetHeader h;
    kolva::DecodeSetHeader(reinterpret_cast<const std::uint8_t*>(headerBytes.data()), h);
    for (std::size_t i = 0; i < h.UsedEntries(); ++i) {
      std::string_view name;
      if (!kolva::DataFileNameOf(h.entries[i].storedPath.view(), name)) Die("stored path");
      RestoredFile f{std::string(name), h.entries[i].recordSize,
                     Slurp(dir + "/extracted/" + std::string(name))};
      records += f.bytes.size() / f.recordSize;
      files.push_back(std::move(f));
    }

    std::string error;
    if (!kolva::LoadDriveMap(dir, &error)) Die(error.c_str());
    kolva::SetDialogProcs({QuietTextBox, QuietError, QuietQuestion, QuietInfo, QuietHelp});
    // The final progress step's one-second pause is the window's, not the restore's work.
    kolva::SetFastClock(true);
    kolva::ProgramDrive = "C:";
    kolva::RestoreFromSetup = true;
  }
  ~Work() { nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }
};

Work& TheWork() {
  static Work work;
  return work;
}

void BM_Restore(benchmark::State& state) {
  Work& w = TheWork();
  const kolva_bench::CpuSplit before = kolva_bench::CpuNow();
  for (auto _ : state) {
    kolva::BackupDrive = 'C';
    kolva::RestoreBackup();
    if (!kolva::RunOk) Die("restore failed");
  }
  kolva_bench::ReportCpuSplit(state, kolva_bench::CpuNow() - before);
  // After the timed loop: every file as the maker's tool decodes it.
  for (const RestoredFile& f : w.files)
    if (Slurp(w.dir + "/c/WKOLVAD/MIT/" + f.name) != f.bytes) Die(("differs: " + f.name).c_str());
  state.counters["records"] = static_cast<double>(w.records);
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Floor(benchmark::State& state) {
  Work& w = TheWork();
  const kolva_bench::CpuSplit before = kolva_bench::CpuNow();
  for (auto _ : state) {
    for (const RestoredFile& f : w.files) {
      std::string path = w.dir + "/c/floor/" + f.name;
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) Die("open");
      for (std::size_t at = 0; at < f.bytes.size(); at += f.recordSize)
        if (write(fd, f.bytes.data() + at, f.recordSize) != static_cast<ssize_t>(f.recordSize))
          Die("write");
      close(fd);
    }
  }
  kolva_bench::ReportCpuSplit(state, kolva_bench::CpuNow() - before);
  state.counters["records"] = static_cast<double>(w.records);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

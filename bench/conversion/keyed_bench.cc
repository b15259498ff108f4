// The keyed record engine (bank instance, K = 8, 12-page cache) against SQLite on the same work:
// 60,000 random 8-byte keys with record numbers inserted into an empty index, looked up in a
// random order, and stepped through in key order. Both files lie in the same temporary folder.
// SQLite: one table (key BLOB PRIMARY KEY, record INTEGER) WITHOUT ROWID, the B-tree of (key,
// record) that matches an index file; default settings, journal off; the inserts and the lookups
// each in one transaction (without it every lookup locks and checks the file anew). SQLite syncs
// the file at commit by default, the engine never: the insert runs once more without the sync.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "conversion/bankndb.h"
#include "conversion/keyed_store.h"
#include "conversion/keyed_tree.h"
#include "cpu_split.h"
#include "platform/drives.h"

namespace {

constexpr int kKeys = 60000;
constexpr const char* kIndexPath = "C:\\bench\\bankdat.ix1";

struct Work {
  std::string dir;
  std::string indexHost;
  std::string dbHost;
  std::vector<std::string> keys;  // in insertion order; record number = position + 1
  std::vector<int> lookupOrder;   // a random permutation of positions
  kolva::KeyedEngine engine{kolva::kBankEngineConfig};

  Work() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kolva-keyed-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    mkdir((dir + "/c").c_str(), 0755);
    mkdir((dir + "/c/bench").c_str(), 0755);
    std::string error;
    if (!kolva::LoadDriveMap(dir, &error)) std::abort();
    indexHost = dir + "/c/bench/bankdat.ix1";
    dbHost = dir + "/c/bench/keys.db";
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int> byte(0x21, 0x7E);
    std::set<std::string> seen;
    while (static_cast<int>(keys.size()) < kKeys) {
      std::string k(8, ' ');
      for (char& c : k) c = static_cast<char>(byte(rng));
      if (seen.insert(k).second) keys.push_back(k);
    }
    lookupOrder.resize(kKeys);
    for (int i = 0; i < kKeys; ++i) lookupOrder[i] = i;
    std::shuffle(lookupOrder.begin(), lookupOrder.end(), rng);
    kolva::InitPageCache(engine, 0);
  }
  ~Work() {
    nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); },
        8, FTW_DEPTH | FTW_PHYS);
  }
};

Work& W() {
  static Work work;
  return work;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "keyed_bench: %s\n", what);
    std::abort();
  }
}

// --- keyed record engine ---

void BuildIndex() {
  Work& w = W();
  kolva::IndexFileHandle h;
  kolva::CreateIndexFile(w.engine, h, kIndexPath, 8, 1, false);
  for (int i = 0; i < kKeys; ++i) {
    kolva::ShortText<8> key(w.keys[i]);
    kolva::InsertKey(w.engine, h, i + 1, key, 1);
    Check(kolva::LastOpOk, "insert failed");
  }
  kolva::CloseIndexFile(w.engine, h, 1);
  Check(w.engine.EngineResult == 0, "close failed");
}

void SetFileCounters(benchmark::State& state, const kolva::KeyedEngine& e, std::uint64_t reads0,
                     std::uint64_t writes0) {
  double ops = static_cast<double>(state.iterations()) * kKeys;
  state.counters["reads/op"] = static_cast<double>(e.fileReads - reads0) / ops;
  state.counters["writes/op"] = static_cast<double>(e.fileWrites - writes0) / ops;
  state.SetItemsProcessed(static_cast<std::int64_t>(ops));
}

// Runs build once an iteration on a fresh file (the one at host deleted before, untimed) and
// reports the CPU split of the builds.
template <class Build>
void TimeBuilds(benchmark::State& state, const std::string& host, Build build) {
  kolva_bench::CpuSplit spent;
  for (auto _ : state) {
    state.PauseTiming();
    unlink(host.c_str());
    state.ResumeTiming();
    const kolva_bench::CpuSplit before = kolva_bench::CpuNow();
    build();
    spent += kolva_bench::CpuNow() - before;
  }
  kolva_bench::ReportCpuSplit(state, spent);
}

void BM_Keyed_Insert(benchmark::State& state) {
  Work& w = W();
  std::uint64_t r0 = w.engine.fileReads, w0 = w.engine.fileWrites;
  TimeBuilds(state, w.indexHost, BuildIndex);
  SetFileCounters(state, w.engine, r0, w0);
}

void BM_Keyed_Lookup(benchmark::State& state) {
  Work& w = W();
  BuildIndex();
  std::uint64_t r0 = w.engine.fileReads, w0 = w.engine.fileWrites;
  for (auto _ : state) {
    kolva::IndexFileHandle h;
    kolva::OpenIndexFile(w.engine, h, kIndexPath, 8, 1, false);
    std::uint8_t key[9];  // stored form, as the key fields of the record buffers
    for (int i : w.lookupOrder) {
      key[0] = 8;
      std::memcpy(key + 1, w.keys[i].data(), 8);
      std::int32_t rec = 0;
      kolva::LookupKey(w.engine, h, rec, kolva::KeyText{key, 8}, 1);
      Check(kolva::LastOpOk && rec == i + 1, "lookup failed");
    }
    kolva::CloseIndexFile(w.engine, h, 1);
  }
  SetFileCounters(state, w.engine, r0, w0);
}

void BM_Keyed_Scan(benchmark::State& state) {
  Work& w = W();
  BuildIndex();
  std::uint64_t r0 = w.engine.fileReads, w0 = w.engine.fileWrites;
  for (auto _ : state) {
    kolva::IndexFileHandle h;
    kolva::OpenIndexFile(w.engine, h, kIndexPath, 8, 1, false);
    kolva::RewindIndex(h);
    std::uint8_t key[9];
    std::int32_t rec = 0;
    int n = 0;
    for (;;) {
      kolva::NextIndexEntry(w.engine, h, rec, kolva::KeyText{key, 8}, 1);
      if (!kolva::LastOpOk) break;
      ++n;
    }
    Check(n == kKeys, "scan incomplete");
    kolva::CloseIndexFile(w.engine, h, 1);
  }
  SetFileCounters(state, w.engine, r0, w0);
}

// The writes alone: as many 243-byte page writes as one insert run makes (1.2 per key), through
// the same record call, at random pages of a file of 6,000 pages. The floor of the insert run.
void BM_Keyed_PageWritesOnly(benchmark::State& state) {
  Work& w = W();
  constexpr int kWrites = 71842;
  constexpr int kPages = 6000;
  std::vector<std::int32_t> pages(kWrites);
  std::mt19937 rng(7);
  for (auto& p : pages) p = 1 + static_cast<std::int32_t>(rng() % kPages);
  std::vector<std::uint8_t> page(243, 0x5A);
  kolva::DataFileHandle h;
  kolva::CreateDataFile(w.engine, h, "C:\\bench\\pages.dat", 243, 0);  // 1000, unreported
  std::uint64_t w0 = w.engine.fileWrites;
  for (auto _ : state) {
    for (std::int32_t p : pages) kolva::WriteRecordAt(w.engine, h, p, page.data(), 1);
  }
  kolva::CloseDataFile(w.engine, h, 0);
  double keys = static_cast<double>(state.iterations()) * kKeys;
  state.counters["writes/op"] = static_cast<double>(w.engine.fileWrites - w0) / keys;
  state.SetItemsProcessed(static_cast<std::int64_t>(keys));
}

// --- SQLite ---

// synced: SQLite's default, the file synced at commit (two fdatasync calls per insert run); not
// synced (synchronous=OFF): the engine's own durability, which never syncs an index file.
sqlite3* OpenDb(bool synced = true) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(W().dbHost.c_str(), &db) == SQLITE_OK, "sqlite open failed");
  Check(sqlite3_exec(db, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr) == SQLITE_OK,
        "pragma failed");
  if (!synced)
    Check(sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK,
          "pragma failed");
  return db;
}

void Exec(sqlite3* db, const char* sql) {
  Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql);
}

void BuildDb(bool synced = true) {
  Work& w = W();
  sqlite3* db = OpenDb(synced);
  Exec(db, "CREATE TABLE t(k BLOB PRIMARY KEY, r INTEGER) WITHOUT ROWID");
  Exec(db, "BEGIN");
  sqlite3_stmt* ins = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &ins, nullptr) == SQLITE_OK,
        "prepare insert");
  for (int i = 0; i < kKeys; ++i) {
    sqlite3_bind_blob(ins, 1, w.keys[i].data(), 8, SQLITE_STATIC);
    sqlite3_bind_int(ins, 2, i + 1);
    Check(sqlite3_step(ins) == SQLITE_DONE, "insert step");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

void BM_Sqlite_Insert(benchmark::State& state) {
  Work& w = W();
  TimeBuilds(state, w.dbHost, [] { BuildDb(); });
  state.SetItemsProcessed(state.iterations() * kKeys);
}

// The same with the engine's durability: nothing synced.
void BM_Sqlite_InsertUnsynced(benchmark::State& state) {
  Work& w = W();
  TimeBuilds(state, w.dbHost, [] { BuildDb(false); });
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_Sqlite_Lookup(benchmark::State& state) {
  Work& w = W();
  unlink(w.dbHost.c_str());
  BuildDb();
  for (auto _ : state) {
    sqlite3* db = OpenDb();
    sqlite3_stmt* sel = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT r FROM t WHERE k = ?", -1, &sel, nullptr) == SQLITE_OK,
          "prepare select");
    Exec(db, "BEGIN");
    for (int i : w.lookupOrder) {
      sqlite3_bind_blob(sel, 1, w.keys[i].data(), 8, SQLITE_STATIC);
      Check(sqlite3_step(sel) == SQLITE_ROW && sqlite3_column_int(sel, 0) == i + 1, "lookup");
      sqlite3_reset(sel);
    }
    sqlite3_finalize(sel);
    Exec(db, "COMMIT");
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_Sqlite_Scan(benchmark::State& state) {
  Work& w = W();
  unlink(w.dbHost.c_str());
  BuildDb();
  for (auto _ : state) {
    sqlite3* db = OpenDb();
    sqlite3_stmt* sel = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT k, r FROM t ORDER BY k", -1, &sel, nullptr) == SQLITE_OK,
          "prepare scan");
    int n = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(sel, 0));
      benchmark::DoNotOptimize(sqlite3_column_int(sel, 1));
      ++n;
    }
    Check(n == kKeys, "sqlite scan incomplete");
    sqlite3_finalize(sel);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

BENCHMARK(BM_Keyed_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keyed_PageWritesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_InsertUnsynced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keyed_Lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keyed_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Scan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

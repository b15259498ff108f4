// Time from starting a process to its first window shown, read from the first "window" line the
// process writes on standard output: the program on the window layer and kolva-setup (their
// transcripts) against minimal Qt programs with one empty dialog or a dialog with one edit field.
// All on Qt's offscreen platform.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string TempDir() {
  static std::string dir = [] {
    char pattern[] = "/tmp/ui_bench_XXXXXX";
    std::string d = mkdtemp(pattern);
    std::string drives = d + "/drives";
    mkdir(drives.c_str(), 0755);
    mkdir((drives + "/c").c_str(), 0755);
    mkdir((d + "/mutex").c_str(), 0755);
    std::FILE* f = std::fopen((d + "/close.txt").c_str(), "w");
    std::fputs("Tbenchfrm close\n", f);
    std::fclose(f);
    f = std::fopen((d + "/cancel.txt").c_str(), "w");
    std::fputs("Tsetupfrm click k_esc\n", f);
    std::fclose(f);
    return d;
  }();
  return dir;
}

// Seconds from spawn to the first window line; -1 on failure. The child starts in cwd when given.
double TimeToFirstWindow(std::vector<std::string> args, const std::string& cwd = "") {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  double seconds = -1;
  std::string seen;
  char buf[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buf, sizeof buf)) > 0) {
    seen.append(buf, static_cast<std::size_t>(n));
    if (seconds < 0 && seen.find("\"event\":\"window\"") != std::string::npos)
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds;
}

void Run(benchmark::State& state, std::vector<std::string> args, const std::string& cwd = "") {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (auto _ : state) {
    double s = TimeToFirstWindow(args, cwd);
    if (s < 0) {
      state.SkipWithError("the program showed no window");
      return;
    }
    state.SetIterationTime(s);
  }
}

void BM_FirstWindow_MinimalQt(benchmark::State& state) {
  Run(state, {UI_BENCH_MINIMAL});
}

std::vector<std::string> LayerArgs(const char* program) {
  std::string dir = TempDir();
  return {program,    "--drives",         dir + "/drives", "--sound",    "none",
          "--script", dir + "/close.txt", "--transcript",  "/dev/stdout"};
}

// The same empty window on the layer: the layer's own cost.
void BM_FirstWindow_Layer(benchmark::State& state) {
  Run(state, LayerArgs(UI_BENCH_WINDOW));
}

// A window with labels, an edit and buttons: what a setup window costs, fonts included.
void BM_FirstWindow_LayerSetupWindow(benchmark::State& state) {
  Run(state, LayerArgs(UI_BENCH_SETUPWINDOW));
}

// The baseline of the setup window: a dialog with one edit field.
void BM_FirstWindow_MinimalQtEdit(benchmark::State& state) {
  Run(state, {UI_BENCH_MINIMAL_EDIT});
}

// kolva-setup itself, started in drive C of an empty drive map, to its setup window shown (its
// search of the drives for installations included); the scripted user cancels.
void BM_FirstWindow_Setup(benchmark::State& state) {
  std::string dir = TempDir();
  Run(state,
      {KOLVA_SETUP, "--drives", dir + "/drives", "--mutex-dir", dir + "/mutex", "--sound", "none",
       "--script", dir + "/cancel.txt", "--transcript", "/dev/stdout"},
      dir + "/drives/c");
}

BENCHMARK(BM_FirstWindow_MinimalQt)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindow_MinimalQtEdit)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindow_Setup)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindow_Layer)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindow_LayerSetupWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The sandbox of the end-to-end runs.
#include "setup_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace kolva::test {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::vector<std::string> RunResult::Messages() const {
  std::vector<std::string> out;
  for (const auto& e : Events("message")) out.push_back(e["text"].toString().toStdString());
  return out;
}

std::vector<QJsonObject> RunResult::Events(const char* kind, const char* cls) const {
  std::vector<QJsonObject> out;
  for (const auto& e : events)
    if (e["event"].toString() == kind && (!cls || e["class"].toString() == cls)) out.push_back(e);
  return out;
}

bool RunResult::AllStepsTaken() const {
  return static_cast<int>(Events("step").size()) == scriptSteps;
}

QJsonObject RunResult::LastControl(const char* cls, const char* control) const {
  QJsonObject found;
  for (const auto& e : events) {
    if (e["class"].toString() != cls) continue;
    for (const auto& c : e["controls"].toArray())
      if (c.toObject()["name"].toString() == control) found = c.toObject();
  }
  return found;
}

Sandbox::Sandbox() {
  std::string tmpl = (fs::temp_directory_path() / "kolva-e2e-XXXXXX").string();
  root_ = mkdtemp(tmpl.data());
  drives_ = root_ + "/drives";
  mutexDir_ = root_ + "/mutex";
  fs::create_directories(drives_ + "/c");
  fs::create_directories(mutexDir_);
  medium_ = drives_ + "/m/SETUP";
  fs::create_directories(medium_);
  for (const auto& entry : fs::directory_iterator(KOLVA_BINARY_DIR "/test-medium"))
    fs::copy(entry.path(), medium_ / entry.path().filename());
}

Sandbox::~Sandbox() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::string Sandbox::DriveRoot(char letter) {
  std::string path = drives_ + "/" + static_cast<char>(std::tolower(letter));
  fs::create_directories(path);
  return path;
}

void Sandbox::PlaceMediumAt(const std::string& folderUnderM) {
  std::string target = drives_ + "/m" + (folderUnderM.empty() ? "" : "/" + folderUnderM);
  fs::create_directories(target);
  for (const auto& entry : fs::directory_iterator(medium_))
    fs::rename(entry.path(), target / entry.path().filename());
  fs::remove(medium_);
  medium_ = target;
}

void Sandbox::WriteDrivesIni(const std::string& text) {
  WriteFile(drives_ + "/drives.ini", text);
}

void Sandbox::WriteFile(const std::string& hostPath, const std::string& bytes) {
  fs::create_directories(fs::path(hostPath).parent_path());
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Sandbox::ReadFile(const std::string& hostPath) const {
  return Slurp(hostPath);
}

bool Sandbox::Exists(const std::string& hostPath) const {
  return fs::exists(hostPath);
}

RunResult Sandbox::Run(const std::string& script, const std::vector<std::string>& extraArgs) {
  static int runNumber = 0;
  ++runNumber;
  std::string scriptPath = root_ + "/script" + std::to_string(runNumber) + ".txt";
  std::string transcriptPath = root_ + "/transcript" + std::to_string(runNumber) + ".jsonl";
  std::string errPath = root_ + "/stderr" + std::to_string(runNumber) + ".txt";
  WriteFile(scriptPath, script);

  std::vector<std::string> args = {KOLVA_SETUP_BIN, "--drives", drives_,    "--mutex-dir",
                                   mutexDir_,       "--script", scriptPath, "--transcript",
                                   transcriptPath,  "--fast",   "--sound",  "none"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(medium_.c_str()) != 0) _exit(120);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    setenv("QT_QPA_PLATFORM", platform_.c_str(), 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(121);
  }
  RunResult result;
  {
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
      auto first = line.find_first_not_of(" \t\r");
      if (first != std::string::npos && line[first] != '#') ++result.scriptSteps;
    }
  }
  int wstatus = 0;
  // A run on the virtual clock takes moments; a hung run is ended after a minute.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.stderrText = Slurp(errPath);
  std::istringstream lines(Slurp(transcriptPath));
  std::string line;
  while (std::getline(lines, line)) {
    auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(line));
    if (doc.isObject()) result.events.push_back(doc.object());
  }
  return result;
}

HeldLock::HeldLock(const std::string& path, bool shared) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 || flock(fd, shared ? LOCK_SH : LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c;
  if (read(ready[0], &c, 1) != 1) pid_ = -1;
  close(ready[0]);
}

HeldLock::~HeldLock() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace kolva::test

// Running programs for the tests: fork, exec, both output streams read through pipes.
#include "support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace kolva::test {
namespace {

// Reads what is there on fd into text; false at the end of the stream.
bool Drain(int fd, std::string& text) {
  char buf[65536];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) text.append(buf, static_cast<std::size_t>(n));
  // An interrupted read counts as "still open", so the caller polls again; end of stream and any
  // other error both end the stream. One call makes one read, so a caller that waited for input is
  // not held until the stream ends.
  return n > 0 || (n < 0 && errno == EINTR);
}

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// In a child: becomes the unprivileged user (nothing to do for a test that is not root).
bool BecomeUnprivileged() {
  if (geteuid() != 0) return true;
  // Groups go first and the user id last: once setuid has given up root, the process may no longer
  // change its groups.
  if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) return false;
  return getuid() == kNobody && geteuid() == kNobody && getegid() == kNogroup;
}

}  // namespace

std::string WhyNoUnprivilegedUser() {
  // The probe forks a child only on the first call; later calls return the stored answer.
  static const std::string why = [] {
    if (geteuid() != 0) return std::string();
    if (RunUnprivileged([] { return 0; }) == 0) return std::string();
    return std::string(
        "the tests run as root and cannot become nobody (uid 65534) in a child: setuid refused");
  }();
  return why;
}

int RunUnprivileged(const std::function<int()>& body) {
  int ready[2];
  // The pipe tells a failed change of user apart from the body's own result: both can end in exit
  // status 255, but only a child that became the user sends a 1.
  if (pipe2(ready, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    char ok = BecomeUnprivileged() ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1 || !ok) _exit(255);
    close(ready[1]);
    // _exit skips the exit handlers and stdio buffers copied from the parent. The mask keeps the
    // low byte, so a body returning -1 gives 255.
    _exit(body() & 0xff);
  }
  // Without this close the read below would never see the end of the pipe if the child died before
  // writing its byte.
  close(ready[1]);
  char ok = 0;
  bool became = pid > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
  close(ready[0]);
  if (pid < 0) return -1;
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (!became) return -1;
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

void GiveToUnprivilegedUser(const std::string& path) {
  if (geteuid() != 0) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  if (lchown(path.c_str(), kNobody, kNogroup) != 0) return;
  // The link itself is examined, so a symlink to a folder changes owner but its target is not
  // walked.
  if (!fs::is_directory(fs::symlink_status(path, ec))) return;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it);
       it.increment(ec))
    lchown(it->path().c_str(), kNobody, kNogroup);
}

ProgramResult RunProgram(const ProgramCall& call) {
  ProgramResult result;
  if (call.args.empty()) return result;
  int out[2], err[2];
  // Close-on-exec drops the pipe ends in the new program; the copies dup2 makes on 0, 1 and 2 lack
  // the flag and survive.
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  std::vector<char*> argv;
  for (const std::string& a : call.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
    // Rights are dropped before chdir, so the working folder must be reachable for the
    // unprivileged user. Setup failures exit with 126, a failed execv with 127.
    if (call.unprivileged && !BecomeUnprivileged()) _exit(126);
    if (!call.workDir.empty() && chdir(call.workDir.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : call.env) setenv(name.c_str(), value.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent's write ends must go, or neither stream would ever report its end.
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return result;
  }

  auto deadline = std::chrono::steady_clock::now() + call.limit;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  int streams = 2;
  bool killed = false;
  // The loop waits for both streams to end, not for the program to exit: a descendant still
  // holding one keeps it going until the limit.
  while (streams > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A remainder below one millisecond truncates to 0 and counts as expired; poll would take a
    // negative timeout as "wait forever".
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      if (!Drain(fds[i].fd, *texts[i])) {
        close(fds[i].fd);
        // poll skips negative descriptors and clears their revents, so the other stream can go on
        // alone.
        fds[i].fd = -1;
        --streams;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
  // After a kill at the limit the status is normally 137 (128 + 9), and this note tells it from a
  // SIGKILL sent by someone else.
  if (killed) result.err += "\n[killed after " + std::to_string(call.limit.count()) + " s]\n";
  return result;
}

ProgramResult RunTool(std::vector<std::string> args) {
  args.insert(args.begin(), ToolPath());
  ProgramCall call;
  call.args = std::move(args);
  return RunProgram(call);
}

const std::string& ToolPath() {
  static const std::string path = KOLVA_TOOL_BIN;
  return path;
}

std::string SourcePath(const std::string& rel) {
  return rel.empty() ? KOLVA_SOURCE_DIR : KOLVA_SOURCE_DIR "/" + rel;
}

std::string BuildPath(const std::string& rel) {
  return rel.empty() ? KOLVA_BINARY_DIR : KOLVA_BINARY_DIR "/" + rel;
}

}  // namespace kolva::test

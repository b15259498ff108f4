// timed OUTFILE COMMAND [ARGUMENT...]: runs the command and writes "wall kB user sys" to OUTFILE
// (seconds to the microsecond; the command's peak resident set in kB), as /usr/bin/time -f
// '%e %M %U %S' does to the hundredth of a second. Exits with the command's status (127: it could
// not be started). A small program, so that what the child held before its exec stays below the
// peak of any program measured.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: timed OUTFILE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage use {};
  if (wait4(pid, &status, 0, &use) != pid) return 127;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  if (FILE* out = std::fopen(argv[1], "w")) {
    std::fprintf(out, "%.4f %ld %.4f %.4f\n", wall, use.ru_maxrss, seconds(use.ru_utime),
                 seconds(use.ru_stime));
    std::fclose(out);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

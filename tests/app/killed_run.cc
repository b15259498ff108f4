// Runs killed at the N-th call of a function: the program stops at its exec, a breakpoint (int3)
// goes on the function's first instruction, and each hit is counted, stepped over and set again
// until the N-th, where the run is killed.
#include "killed_run.h"

#include <elf.h>
#include <fcntl.h>
#include <linux/ptrace.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/host_files.h"

namespace kolva::test {
namespace {

// The system call itself, with the kernel's requests (the C library's header defines them again,
// differently); PTRACE_PEEKTEXT stores the word at data.
long Trace(int request, pid_t pid, std::uint64_t addr, void* data) {
  return syscall(SYS_ptrace, request, pid, addr, data);
}

void* Word(std::uint64_t value) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

// The symbol's value in the ELF file's symbol table: its address relative to the load base of a
// position-independent program. 0 when the file or the symbol is not there.
std::uint64_t SymbolValue(const std::string& program, const std::string& symbol) {
  std::string elf = ReadHostFile(program);
  if (elf.size() < sizeof(Elf64_Ehdr)) return 0;
  Elf64_Ehdr header;
  std::memcpy(&header, elf.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return 0;
  auto section = [&](std::size_t i, Elf64_Shdr& out) {
    std::size_t at = header.e_shoff + i * sizeof(Elf64_Shdr);
    if (at + sizeof out > elf.size()) return false;
    std::memcpy(&out, elf.data() + at, sizeof out);
    return true;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr symtab, strtab;
    if (!section(i, symtab) || symtab.sh_type != SHT_SYMTAB || !section(symtab.sh_link, strtab))
      continue;
    for (std::size_t at = symtab.sh_offset;
         at + sizeof(Elf64_Sym) <= symtab.sh_offset + symtab.sh_size &&
         at + sizeof(Elf64_Sym) <= elf.size();
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      std::memcpy(&sym, elf.data() + at, sizeof sym);
      std::size_t name = strtab.sh_offset + sym.st_name;
      if (name < elf.size() && std::strcmp(elf.c_str() + name, symbol.c_str()) == 0)
        return sym.st_value;
    }
  }
  return 0;
}

// Where the program's file is mapped from its start, from /proc/PID/maps.
std::uint64_t LoadBase(pid_t pid, const std::string& program) {
  char real[PATH_MAX];
  if (!realpath(program.c_str(), real)) return 0;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::string range, perms, offset, dev, inode, path;
    in >> range >> perms >> offset >> dev >> inode >> path;
    if (path == real && std::stoull(offset, nullptr, 16) == 0)
      return std::stoull(range.substr(0, range.find('-')), nullptr, 16);
  }
  return 0;
}

std::string PeekText(pid_t pid, std::uint64_t address, std::size_t length) {
  std::string s;
  while (s.size() < length && s.size() < PATH_MAX) {
    long word = 0;
    if (Trace(PTRACE_PEEKTEXT, pid, address + s.size(), &word) != 0) break;
    s.append(reinterpret_cast<const char*>(&word), sizeof word);
  }
  return s.substr(0, length);
}

// Kills the run when it outlives its limit (a hung run; the tracer waits on it otherwise).
class Watchdog {
 public:
  Watchdog(pid_t pid, std::chrono::seconds limit)
      : thread_([this, pid, limit] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) kill(pid, SIGKILL);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

[[noreturn]] void ExecTraced(const ProgramCall& call, std::vector<char*>& argv) {
  int null = open("/dev/null", O_RDWR);
  if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(126);
  if (!call.workDir.empty() && chdir(call.workDir.c_str()) != 0) _exit(126);
  for (const auto& [name, value] : call.env) setenv(name.c_str(), value.c_str(), 1);
  const char* asan = getenv("ASAN_OPTIONS");
  std::string options = std::string(asan ? asan : "") + ":detect_leaks=0";
  setenv("ASAN_OPTIONS", options.c_str(), 1);
  if (Trace(PTRACE_TRACEME, 0, 0, nullptr) != 0) _exit(126);
  execv(argv[0], argv.data());
  _exit(127);
}

int StatusOf(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

bool Ended(int wstatus) {
  return WIFEXITED(wstatus) || WIFSIGNALED(wstatus);
}

}  // namespace

KilledRun RunKilledAtCall(const ProgramCall& call, const std::string& symbol, long long n) {
  KilledRun run;
#if !defined(__x86_64__)
  run.supported = false;
  return run;
#else
  if (call.args.empty()) return run;
  const std::uint64_t offset = SymbolValue(call.args[0], symbol);
  if (offset == 0) return run;
  std::vector<char*> argv;
  for (const std::string& a : call.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) ExecTraced(call, argv);

  // A traced child stops with SIGTRAP once its exec is done.
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid || !WIFSTOPPED(wstatus)) {
    run.status = StatusOf(wstatus);
    return run;
  }
  Trace(PTRACE_SETOPTIONS, pid, 0, Word(PTRACE_O_EXITKILL));
  Watchdog watchdog(pid, call.limit);
  const std::uint64_t at = LoadBase(pid, call.args[0]) + offset;
  long original = 0;
  if (Trace(PTRACE_PEEKTEXT, pid, at, &original) != 0) {
    run.supported = false;
    kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
    return run;
  }
  const std::uint64_t trap =
      (static_cast<std::uint64_t>(original) & ~std::uint64_t{0xff}) | std::uint64_t{0xcc};
  Trace(PTRACE_POKETEXT, pid, at, Word(trap));

  int deliver = 0;
  for (;;) {
    Trace(PTRACE_CONT, pid, 0, Word(static_cast<std::uint64_t>(deliver)));
    deliver = 0;
    if (waitpid(pid, &wstatus, 0) != pid || Ended(wstatus)) break;
    if (!WIFSTOPPED(wstatus)) continue;
    if (WSTOPSIG(wstatus) != SIGTRAP) {
      deliver = WSTOPSIG(wstatus);  // the program's own signals go on to it
      continue;
    }
    user_regs_struct regs{};
    Trace(PTRACE_GETREGS, pid, 0, &regs);
    if (regs.rip != at + 1) continue;
    if (++run.calls == n) {
      // System V calling convention: the integer in rdi, a string_view's length in rsi and its
      // address in rdx.
      run.firstArgument = static_cast<long long>(regs.rdi);
      run.text = PeekText(pid, regs.rdx, regs.rsi);
      run.killed = true;
      kill(pid, SIGKILL);
      while (waitpid(pid, &wstatus, 0) == pid && !Ended(wstatus)) {
      }
      break;
    }
    // Over the breakpoint: the original instruction runs once, then the trap is set again.
    regs.rip = at;
    Trace(PTRACE_SETREGS, pid, 0, &regs);
    Trace(PTRACE_POKETEXT, pid, at, Word(static_cast<std::uint64_t>(original)));
    Trace(PTRACE_SINGLESTEP, pid, 0, nullptr);
    if (waitpid(pid, &wstatus, 0) != pid || Ended(wstatus)) break;
    Trace(PTRACE_POKETEXT, pid, at, Word(trap));
  }
  run.status = StatusOf(wstatus);
  return run;
#endif
}

}  // namespace kolva::test

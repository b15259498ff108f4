// Fault rules and their counters.
#include "platform/faults.h"

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/names.h"
#include "platform/parse.h"

namespace kolva {
namespace faults_detail {
// Keeps the fault rules in one process-wide list: AddFault parses and appends a rule, Count runs a
// file operation past the whole list, and ClearFaults drops rules and counts together. This flag
// is set and cleared with the list, so the inline InjectedFault skips Count while there are no
// rules. Nothing here locks, so rules and operations belong on one thread.
bool g_anyRule = false;
}  // namespace faults_detail

namespace {

struct Rule {
  bool any = false;  // KIND `any`
  FileOp op = FileOp::Open;
  std::string pattern;  // empty: every path
  long long n = 0;      // fires at the n-th match
  bool onward = false;  // `N+`: and at every later one
  long long seen = 0;
  int code = 0;  // kKill: SIGKILL instead of a result code
};

// Negative, so it cannot collide with a numeric CODE, which AddFault limits to 1..65535.
constexpr int kKill = -1;

std::vector<Rule> g_rules;

constexpr struct {
  const char* name;
  FileOp op;
} kKinds[] = {{"open", FileOp::Open},   {"create", FileOp::Create}, {"read", FileOp::Read},
              {"write", FileOp::Write}, {"seek", FileOp::Seek},     {"close", FileOp::Close},
              {"mkdir", FileOp::Mkdir}, {"delete", FileOp::Delete}, {"rename", FileOp::Rename},
              {"find", FileOp::Find}};

bool ParseKind(std::string_view k, Rule& r) {
  if (k == "any") return r.any = true, true;
  for (const auto& e : kKinds)
    if (k == e.name) return r.op = e.op, true;
  return false;
}

const char* KindName(FileOp op) {
  for (const auto& e : kKinds)
    if (e.op == op) return e.name;
  return "?";
}

// Only async-signal-safe calls: the line must reach standard error even from a damaged state.
[[noreturn]] void KillNow(FileOp op, std::string_view winPath) {
  std::string line = "kolva: fault kill at ";
  line += KindName(op);
  line += ' ';
  line += winPath;
  line += '\n';
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached: SIGKILL cannot be caught
}

}  // namespace

bool AddFault(std::string_view rule, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = "--fault " + std::string(rule) + ": " + what;
    return false;
  };
  // The pattern may itself hold ':' (a drive letter), so N and CODE are taken from the right.
  std::size_t c2 = rule.rfind(':');
  // A colon at index 0 is refused here because c2 - 1 below would wrap to npos and find the same
  // colon again.
  if (c2 == std::string_view::npos || c2 == 0) return fail("expected KIND[@PATTERN]:N:CODE");
  std::size_t c1 = rule.rfind(':', c2 - 1);
  if (c1 == std::string_view::npos) return fail("expected KIND[@PATTERN]:N:CODE");
  // For `write@C:\A.DAT:3:101` the head is `write@C:\A.DAT`, N is 3 and CODE is 101.
  std::string_view head = rule.substr(0, c1);
  Rule r;
  std::size_t at = head.find('@');
  if (!ParseKind(head.substr(0, at), r)) return fail("unknown kind");
  if (at != std::string_view::npos) r.pattern = std::string(head.substr(at + 1));
  std::string_view n = rule.substr(c1 + 1, c2 - c1 - 1);
  if (!n.empty() && n.back() == '+') {
    r.onward = true;
    n.remove_suffix(1);
  }
  if (!ParseDecimal(n, r.n) || r.n < 1) return fail("N must be a number from 1, or N+");
  std::string_view codeText = rule.substr(c2 + 1);
  long long code = 0;
  if (codeText == "kill") {
    r.code = kKill;
  } else if (!ParseDecimal(codeText, code) || code < 1 || code > 65535) {
    return fail("CODE must be a number from 1 to 65535, or kill");
  } else {
    r.code = static_cast<int>(code);
  }
  // Added only after every check has passed, so a malformed rule leaves the list as it was.
  g_rules.push_back(std::move(r));
  faults_detail::g_anyRule = true;
  return true;
}

void ClearFaults() {
  g_rules.clear();
  faults_detail::g_anyRule = false;
}

std::vector<long long> FaultMatchCounts() {
  std::vector<long long> counts;
  for (const Rule& r : g_rules) counts.push_back(r.seen);
  return counts;
}

int faults_detail::Count(FileOp op, std::string_view winPath, std::string_view otherPath) {
  int code = 0;
  for (Rule& r : g_rules) {
    if (!r.any && r.op != op) continue;
    if (!r.pattern.empty() && !WildcardMatch(r.pattern, winPath) &&
        (otherPath.empty() || !WildcardMatch(r.pattern, otherPath)))
      continue;
    // Counts matches, not firings: it rises past n and also when another rule supplies the code.
    ++r.seen;
    // With n = 3, `3` fires only when seen is 3, while `3+` fires at 3, 4, 5 and so on.
    bool fires = r.seen == r.n || (r.onward && r.seen > r.n);
    if (fires && r.code == kKill) KillNow(op, winPath);
    // The first firing rule in the given order supplies the code. The loop still runs on, so later
    // rules count this operation too, and a later kill rule can still end the process.
    if (fires && code == 0) code = r.code;
  }
  return code;
}

}  // namespace kolva

// Fault rules and their counters.
#include "platform/faults.h"

#include <string>
#include <vector>

#include "platform/names.h"
#include "platform/parse.h"

namespace kolva {
namespace faults_detail {
bool g_anyRule = false;
}  // namespace faults_detail

namespace {

struct Rule {
  bool any = false;  // KIND `any`
  FileOp op = FileOp::Open;
  std::string pattern;  // empty: every path
  long long n = 0;      // fires at the n-th match
  long long seen = 0;
  int code = 0;
};

std::vector<Rule> g_rules;

bool ParseKind(std::string_view k, Rule& r) {
  static constexpr struct {
    const char* name;
    FileOp op;
  } kKinds[] = {{"open", FileOp::Open},   {"create", FileOp::Create}, {"read", FileOp::Read},
                {"write", FileOp::Write}, {"seek", FileOp::Seek},     {"close", FileOp::Close},
                {"mkdir", FileOp::Mkdir}, {"delete", FileOp::Delete}, {"find", FileOp::Find}};
  if (k == "any") return r.any = true, true;
  for (const auto& e : kKinds)
    if (k == e.name) return r.op = e.op, true;
  return false;
}

}  // namespace

bool AddFault(std::string_view rule, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = "--fault " + std::string(rule) + ": " + what;
    return false;
  };
  // The pattern may itself hold ':' (a drive letter), so N and CODE are taken from the right.
  std::size_t c2 = rule.rfind(':');
  if (c2 == std::string_view::npos || c2 == 0) return fail("expected KIND[@PATTERN]:N:CODE");
  std::size_t c1 = rule.rfind(':', c2 - 1);
  if (c1 == std::string_view::npos) return fail("expected KIND[@PATTERN]:N:CODE");
  std::string_view head = rule.substr(0, c1);
  Rule r;
  std::size_t at = head.find('@');
  if (!ParseKind(head.substr(0, at), r)) return fail("unknown kind");
  if (at != std::string_view::npos) r.pattern = std::string(head.substr(at + 1));
  long long code = 0;
  if (!ParseDecimal(rule.substr(c1 + 1, c2 - c1 - 1), r.n) || r.n < 1)
    return fail("N must be a number from 1");
  if (!ParseDecimal(rule.substr(c2 + 1), code) || code < 1 || code > 65535)
    return fail("CODE must be a number from 1 to 65535");
  r.code = static_cast<int>(code);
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

int faults_detail::Count(FileOp op, std::string_view winPath) {
  int code = 0;
  for (Rule& r : g_rules) {
    if (!r.any && r.op != op) continue;
    if (!r.pattern.empty() && !WildcardMatch(r.pattern, winPath)) continue;
    if (++r.seen == r.n && code == 0) code = r.code;
  }
  return code;
}

}  // namespace kolva

// Other programs at work while the test runs: a child process that sets something up (takes a lock,
// creates a named mutex) and holds it until it is ended.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace kolva::test {

// Forks a child that runs setUp and, when setUp returns true, holds what it made until End() or
// destruction (the child is killed, so the kernel releases its locks as for a killed program).
// The constructor returns once the child has set up.
class HoldingChild {
 public:
  explicit HoldingChild(const std::function<bool()>& setUp);
  ~HoldingChild() { End(); }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  // setUp returned true in the child, which now holds.
  bool holding() const { return holding_; }
  void End();

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

enum class LockKind { kShared, kExclusive };

// A flock held by another process on a host file (made empty when missing), taken without waiting:
// kShared stands for a document open in a viewer (flock -s), kExclusive for a running program or a
// holder that keeps every open out.
class HeldLock {
 public:
  HeldLock(const std::string& hostPath, LockKind kind);
  bool held() const { return child_.holding(); }
  void Release() { child_.End(); }

 private:
  HoldingChild child_;
};

}  // namespace kolva::test

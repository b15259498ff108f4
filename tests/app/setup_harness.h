// A sandbox for whole runs of kolva-setup: a drive map in a temporary folder, the demo medium on
// drive M, a mutex folder, and the run's transcript read back as JSON objects.
#pragma once

#include <QJsonObject>
#include <string>
#include <vector>

namespace kolva::test {

struct RunResult {
  int status = -1;
  std::vector<QJsonObject> events;
  std::string stderrText;
  int scriptSteps = 0;  // steps in the script

  // Every step of the script was taken.
  bool AllStepsTaken() const;

  // Texts of the plain message boxes, in order (UTF-8).
  std::vector<std::string> Messages() const;
  // The events of one kind ("window", "closed", "message", ...), optionally of one class.
  std::vector<QJsonObject> Events(const char* kind, const char* cls = nullptr) const;
  // The control named in the last snapshot (window or closed event) of class cls.
  QJsonObject LastControl(const char* cls, const char* control) const;
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();

  const std::string& Root() const { return root_; }
  // Host path of a drive's root (the folder is created).
  std::string DriveRoot(char letter);
  // Host path of the medium folder; the medium lies on drive M in folder SETUP unless moved.
  const std::string& Medium() const { return medium_; }
  // Moves the medium to another folder under drive M ("" = the drive's root).
  void PlaceMediumAt(const std::string& folderUnderM);
  void WriteDrivesIni(const std::string& text);
  void WriteFile(const std::string& hostPath, const std::string& bytes);
  std::string ReadFile(const std::string& hostPath) const;
  bool Exists(const std::string& hostPath) const;
  const std::string& MutexDir() const { return mutexDir_; }

  // Later runs show real windows on the X display of the environment (with --show) instead of
  // running on the offscreen platform.
  void ShowOnDisplay() { platform_ = "xcb"; }

  // Runs kolva-setup from the medium folder with the script, on the virtual clock and silent.
  RunResult Run(const std::string& script, const std::vector<std::string>& extraArgs = {});

 private:
  std::string root_;
  std::string drives_;
  std::string medium_;
  std::string mutexDir_;
  std::string platform_ = "offscreen";
};

// Holds a flock on a file in a child process until destroyed (a running program, a document open
// in a viewer). shared: flock -s.
class HeldLock {
 public:
  HeldLock(const std::string& path, bool shared);
  ~HeldLock();

 private:
  int pid_ = -1;
};

}  // namespace kolva::test

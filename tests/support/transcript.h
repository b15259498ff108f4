// A run's transcript read back: one JSON object per line, as the window layer writes it.
#pragma once

#include <QJsonObject>
#include <string>
#include <string_view>
#include <vector>

namespace kolva::test {

class Transcript {
 public:
  Transcript() = default;
  // Reads the file (none: no events); a line that is no JSON object is a test failure.
  static Transcript Read(const std::string& path);

  const std::vector<QJsonObject>& events() const { return events_; }
  bool empty() const { return events_.empty(); }
  const QJsonObject& Last() const { return events_.back(); }

  // The events of one kind ("window", "closed", "message", "step", ...), of one window class when
  // given, in order.
  std::vector<QJsonObject> Of(std::string_view kind, std::string_view windowClass = {}) const;
  // Index in events() of the n-th (from 0) event of a kind, of one window class when given, or -1.
  int IndexOf(std::string_view kind, int n = 0) const;
  int IndexOf(std::string_view kind, std::string_view windowClass, int n = 0) const;
  // Texts of the plain message boxes, in order (UTF-8).
  std::vector<std::string> Messages() const;
  // The control of that name in the last snapshot (window or closed event) of the window class; a
  // test failure and an empty object when no snapshot holds it.
  QJsonObject LastControl(std::string_view windowClass, std::string_view control) const;

 private:
  std::vector<QJsonObject> events_;
};

// The control of a window or closed event by name; a test failure and an empty object when the
// snapshot has none of that name.
QJsonObject ControlOf(const QJsonObject& snapshot, std::string_view name);
// Its text (UTF-8) and whether it is enabled.
std::string TextOf(const QJsonObject& snapshot, std::string_view name);
bool EnabledOf(const QJsonObject& snapshot, std::string_view name);

}  // namespace kolva::test

// Reading transcripts back.
#include "support/transcript.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <fstream>
#include <optional>

namespace kolva::test {
namespace {

// Loads a transcript into a list of JSON objects and answers questions about it by comparing their
// fields. Of and IndexOf filter on the event kind and, unless it is empty, the window class;
// control lookups go through FindControl. Qt gives an empty value for a missing key, so an event
// without the field asked for simply fails to match a non-empty text.
bool Is(const QJsonValue& value, std::string_view text) {
  return value.toString() == QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<QJsonObject> FindControl(const QJsonObject& snapshot, std::string_view name) {
  for (const auto& c : snapshot["controls"].toArray())
    if (Is(c.toObject()["name"], name)) return c.toObject();
  return std::nullopt;
}

}  // namespace

Transcript Transcript::Read(const std::string& path) {
  Transcript t;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // A file that cannot be opened ends the loop at once and leaves no events.
  while (std::getline(in, line)) {
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line));
    EXPECT_TRUE(doc.isObject()) << path << ": " << line;
    // A bad line fails the test but reading goes on without it, so later events move up by one
    // against the file's lines.
    if (doc.isObject()) t.events_.push_back(doc.object());
  }
  return t;
}

std::vector<QJsonObject> Transcript::Of(std::string_view kind, std::string_view windowClass) const {
  std::vector<QJsonObject> found;
  for (const auto& e : events_)
    if (Is(e["event"], kind) && (windowClass.empty() || Is(e["class"], windowClass)))
      found.push_back(e);
  return found;
}

int Transcript::IndexOf(std::string_view kind, int n) const {
  return IndexOf(kind, {}, n);
}

int Transcript::IndexOf(std::string_view kind, std::string_view windowClass, int n) const {
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const QJsonObject& e = events_[i];
    // The countdown must stay last: short-circuiting lets only matching events lower n. With n = 1
    // the first match makes it 0 and the second returns; a negative n ends in -1.
    if (Is(e["event"], kind) && (windowClass.empty() || Is(e["class"], windowClass)) && n-- == 0)
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> Transcript::Messages() const {
  std::vector<std::string> texts;
  for (const auto& e : Of("message")) texts.push_back(e["text"].toString().toStdString());
  return texts;
}

QJsonObject Transcript::LastControl(std::string_view windowClass, std::string_view control) const {
  QJsonObject last;
  bool seen = false;
  for (const auto& e : events_) {
    if (!Is(e["class"], windowClass)) continue;
    if (auto c = FindControl(e, control)) {
      // Later finds overwrite earlier ones, while a later snapshot lacking the control leaves the
      // last find in place.
      last = *c;
      seen = true;
    }
  }
  EXPECT_TRUE(seen) << "no snapshot of " << windowClass << " holds " << control;
  return last;
}

QJsonObject ControlOf(const QJsonObject& snapshot, std::string_view name) {
  auto c = FindControl(snapshot, name);
  EXPECT_TRUE(c.has_value()) << snapshot["class"].toString().toStdString() << " has no control "
                             << name;
  // After the failure, the empty object makes TextOf give "" and EnabledOf false.
  return c.value_or(QJsonObject());
}

std::string TextOf(const QJsonObject& snapshot, std::string_view name) {
  return ControlOf(snapshot, name)["text"].toString().toStdString();
}

bool EnabledOf(const QJsonObject& snapshot, std::string_view name) {
  return ControlOf(snapshot, name)["enabled"].toBool();
}

}  // namespace kolva::test

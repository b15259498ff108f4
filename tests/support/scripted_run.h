// Runs ui_testwindow with a script and reads back its transcript.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kolva::uitest {

struct ProgramRun {
  int status = -1;
  std::vector<QJsonObject> events;
  std::string stderrText;
  QString dir;

  // The events of one kind, in order.
  std::vector<QJsonObject> Of(const char* kind) const {
    std::vector<QJsonObject> out;
    for (const auto& e : events)
      if (e["event"].toString() == QLatin1String(kind)) out.push_back(e);
    return out;
  }
  const QJsonObject& Last() const { return events.back(); }
};

// The control of a window event by name (an empty object when missing).
inline QJsonObject ControlOf(const QJsonObject& window, const char* name) {
  for (const auto& c : window["controls"].toArray())
    if (c.toObject()["name"].toString() == QLatin1String(name)) return c.toObject();
  return {};
}

inline ProgramRun RunScript(const std::string& script, QStringList extra = {}) {
  static QTemporaryDir* keep = nullptr;  // one folder per test process, kept for the PNGs
  if (!keep) keep = new QTemporaryDir;
  static int counter = 0;
  ProgramRun run;
  run.dir = keep->path() + "/run" + QString::number(++counter);
  QDir().mkpath(run.dir + "/drives");
  {
    std::ofstream out((run.dir + "/script.txt").toStdString(), std::ios::binary);
    out << script;
  }
  QStringList args = {
      "--drives", run.dir + "/drives",     "--fast",       "--sound",           "none",
      "--script", run.dir + "/script.txt", "--transcript", run.dir + "/t.jsonl"};
  args += extra;
  QProcess p;
  p.setWorkingDirectory(run.dir);
  p.start(QStringLiteral(UI_TESTWINDOW), args);
  p.waitForFinished(60000);
  run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.stderrText = p.readAllStandardError().toStdString();
  std::ifstream in((run.dir + "/t.jsonl").toStdString(), std::ios::binary);
  std::string line;
  while (std::getline(in, line))
    run.events.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
  return run;
}

}  // namespace kolva::uitest

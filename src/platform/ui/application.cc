// Program start-up on the window layer.
#include "platform/ui/application.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "platform/sound/sound.h"
#include "platform/ui/dispatcher.h"
#include "platform/ui/fonts.h"
#include "platform/ui/form.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/qtext.h"
#include "platform/ui/screen.h"
#include "platform/ui/script.h"
#include "platform/ui/transcript.h"

namespace kolva::ui {
namespace {

PlatformOptions g_options;
int g_shotNumber = 0;
std::string g_program;
// While the application object is made: Qt's notes are held back, and a fatal one (no display, no
// usable platform) ends the program with one line of its own.
bool g_starting = false;
std::vector<std::string> g_startNotes;

[[noreturn]] void NoDisplay() {
  std::fprintf(
      stderr,
      "%s: no display found (DISPLAY is not set or cannot be reached); to run without one, "
      "give a script: %s --script FILE\n",
      g_program.c_str(), g_program.c_str());
  ExitProgram(kBadOptions);
}

// --shots: the window as the user last saw it, numbered in the order the windows closed.
void SaveShot(Form& f) {
  if (g_options.shots.empty()) return;
  QDir().mkpath(QString::fromStdString(g_options.shots));
  QString name = QString::asprintf("%02d-%s.png", ++g_shotNumber, f.ClassName().c_str());
  f.Shot().save(QDir(QString::fromStdString(g_options.shots)).filePath(name));
}

// The offscreen platform has no real window system; its notes about that are no news.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  if (g_starting) {
    if (type == QtFatalMsg) NoDisplay();
    g_startNotes.push_back(qFormatLogMessage(type, context, msg).toStdString());
    return;
  }
  if (type != QtFatalMsg && QGuiApplication::platformName() == QStringLiteral("offscreen") &&
      (msg.contains(QStringLiteral("does not support raise()")) ||
       msg.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR"))))
    return;
  std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, msg)));
}

// At the end of the process the windows still shown close with it: innermost first, each with its
// last state in the transcript (and its picture).
void CloseRemainingWindows() {
  std::vector<Form*> shown = ShownForms();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if ((*it)->ClassName() != kMessageClass) transcript::WindowClosed(**it);
    SaveShot(**it);
  }
}

[[noreturn]] void BadOptions(const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", g_program.c_str(), reason.c_str());
  ExitProgram(kBadOptions);
}

// --help and --version: the answer on standard output, nothing else done.
[[noreturn]] void Answer(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  ExitProgram(0);
}

void WireTranscript() {
  FormHooks hooks;
  hooks.shown = [](Form& f) {
    if (f.ClassName() == kMessageClass) {
      Control* text = f.FindControl("text");
      transcript::Message(ToUtf8(f.windowTitle()), text ? text->TextUtf8() : std::string());
    } else {
      transcript::WindowShown(f);
    }
  };
  hooks.closed = [](Form& f) {
    if (f.ClassName() != kMessageClass) transcript::WindowClosed(f);
    SaveShot(f);
  };
  if (!g_options.script.empty()) hooks.waiting = [](Form& f) { return TakeScriptStep(f); };
  SetFormHooks(std::move(hooks));
  sound::SetToneListener([](unsigned hz, unsigned ms) { transcript::Tone(hz, ms); });
}

}  // namespace

void ChooseEventDispatcher() {
  setenv("QT_NO_GLIB", "1", 0);
  InstallWakeAwareDispatcher();
}

const PlatformOptions& StartApplication(int& argc, char** argv) {
  std::string error;
  const std::string_view argv0 = argc > 0 ? argv[0] : "";
  g_program = std::string(argv0.substr(argv0.rfind('/') + 1));
  if (!ParsePlatformOptions(argc, argv, g_options, &error)) BadOptions(error);
  if (g_options.help) Answer(PlatformUsage(argv0));
  if (g_options.version) Answer(PlatformVersion(argv0));
  if (!ApplyPlatformOptions(g_options, &error)) BadOptions(error);
  if (!sound::Configure(g_options.sound, g_options.family, &error)) BadOptions(error);
  AddExitHook([](int) { CloseRemainingWindows(); });
  if (!g_options.transcript.empty()) {
    if (!transcript::Open(g_options.transcript, &error)) BadOptions(error);
    AddExitHook([](int status) { transcript::Exit(status); });
  }
  if (!g_options.script.empty() && !g_options.show) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt's own options are not ours: the application object sees the program name only.
  static int qtArgc = 1;
  static char* qtArgv[] = {argv[0], nullptr};
  qInstallMessageHandler(QuietOffscreenNotes);
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool namedPlatform = platform && *platform && std::string_view(platform).substr(0, 3) != "xcb";
  if (!namedPlatform && (!display || !*display) && (!wayland || !*wayland)) NoDisplay();
  ChooseEventDispatcher();
  g_starting = true;
  new QApplication(qtArgc, qtArgv);  // lives until the process ends
  g_starting = false;
  for (const std::string& note : g_startNotes) std::fprintf(stderr, "%s\n", note.c_str());
  g_startNotes.clear();
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(MakeFont("MS Sans Serif", 11));
  SetWorkArea(g_options.screenWidth, g_options.screenHeight);
  WireTranscript();
  if (!g_options.script.empty()) StartScriptedUser(g_options.script);
  return g_options;
}

void RunApplication(Form& mainForm) {
  mainForm.RunAsMainWindow();
  ExitProgram(0);
}

}  // namespace kolva::ui

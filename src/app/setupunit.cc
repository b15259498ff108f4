// Tsetupfrm: the main window. Activation proposes the target drive; OK runs the whole installation.
#include "app/setupunit.h"

#include <memory>
#include <string>

#include "app/discovery.h"
#include "app/frame.h"
#include "app/pictures.h"
#include "app/setupzeiglws.h"
#include "app/target_hold.h"
#include "backup/datensicher.h"
#include "conversion/masterrecord.h"
#include "conversion/umsetzrout.h"
#include "payload/archive.h"
#include "platform/cp1252_literal.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/mutex.h"
#include "platform/process.h"
#include "platform/ui/colors.h"
#include "platform/ui/messagebox.h"
#include "shared/dialogs.h"
#include "shared/fatal.h"
#include "shared/globals.h"
#include "shared/signals.h"
#include "shared/utils.h"

namespace kolva {
namespace {

// The guard's handle slot: the handle of the last mutex created.
int g_guardHandle = 0;

constexpr std::uint16_t kRestoreWindowTitle = 2300;
constexpr std::uint16_t kClosingInfo = 32;

// The folders below the product folder, created after it in this order.
constexpr std::string_view kProductSubfolders[] = {"MIT",  "TDB",    "EXPORT",
                                                   "SEPA", "BILDER", "SPOOL"};

}  // namespace

// Ends the setup with status 0 when one of the three mutex names already exists. The handles are
// not closed here, so the names created stay taken while the setup runs.
void SetupUnitInitialization() {
  struct Guard {
    std::string_view mutex;
    std::string_view message;
  };
  static constexpr Guard kGuards[] = {
      {"KOLVA.EXE", "KOLVA läuft bereits!"_cp},
      {"SELDRIN.EXE", "SELDRIN läuft bereits!"_cp},
      {"PAXUM.EXE", "PAXUM läuft bereits!"_cp},
  };
  for (const Guard& g : kGuards) {
    g_guardHandle = CreateNamedMutex(g.mutex);
    // The error must be read directly after the mutex call, before another call can replace it.
    if (LastError() == kErrorAlreadyExists) {
      ui::ShowMessage(g.message);
      ExitProgram(0);
    }
  }
}

Tsetupfrm::Tsetupfrm() : ui::Form("Tsetupfrm") {
  SetClientSize(556, 380);
  SetPosition(ui::FormPosition::kScreenCenter);
  SetFont("MS Sans Serif", 11);
  SetCaption("Installationsprogramm für KOLVA Das Mitgliederverwaltungsprogramm für Vereine"_cp);

  Label2 = new ui::Label(this, "Label2", QRect(24, 176, 508, 36));
  Label2->SetAutoSize(false);
  Label2->SetWordWrap(true);
  Label2->SetText(
      "Bitte geben Sie das Festplattenlaufwerk an, auf dem KOLVA installiert werden soll; "
      "i.a. \"c\""_cp);
  Edit1 = new ui::Edit(this, "Edit1", QRect(24, 220, 41, 24));
  // k_okClick compares the entry with "C" to "Z", so a lower-case letter would be refused without
  // this.
  Edit1->SetUpperCase(true);
  Edit1->SetText("C");
  k_ok = new ui::Button(this, "k_ok", ui::ButtonKind::kOk, QRect(320, 300, 100, 32));
  k_ok->SetCaption("OK");
  // With no modal result the button does not decide about closing; k_okClick can leave the window
  // open after a wrong letter.
  k_ok->SetModalResult(ui::kMrNone);
  k_ok->OnClick([this] { k_okClick(); });
  k_esc = new ui::Button(this, "k_esc", ui::ButtonKind::kCancel, QRect(432, 300, 100, 32));
  k_esc->SetCaption("Abbrechen");
  k_esc->SetModalResult(ui::kMrNone);
  k_esc->OnClick([this] { k_escClick(); });
  Label5 = new ui::Label(this, "Label5", QRect(24, 256, 508, 20));
  Label5->SetFontColor(ui::color::kNavy);
  Label5->SetBold(true);
  Label3 = new ui::Label(this, "Label3", QRect(200, 24, 200, 24));
  Label3->SetBold(true);
  Label3->SetFont("MS Sans Serif", 19);
  Label3->SetText("Demo-Version");
  Label3->SetVisible(false);
  Label3a = new ui::Label(this, "Label3a", QRect(200, 56, 332, 100));
  Label3a->SetAutoSize(false);
  Label3a->SetWordWrap(true);
  Label3a->SetText(
      "Das Mitgliederverwaltungsprogramm KOLVA steht allen Mitgliedern Ihres Vereines zur "
      "Verfügung. Es ist in seinen Eingaben begrenzt, da es nicht für den Echteinsatz gedacht "
      "ist."_cp);
  Label3a->SetVisible(false);
  Label1 = new ui::Label(this, "Label1", QRect(24, 348, 280, 16));
  Label1->SetText("Ihr Installationsassistent von TARVIK-Software");
  Image1 = new ui::Picture(this, "Image1", QRect(24, 24, 160, 136));
  Image1->SetImage(SetupDecoration(160, 136));
}

void Tsetupfrm::FormActivate() {
  // Taken before k_okClick moves the current directory to the target drive; afterwards the source
  // folder could no longer be derived from it.
  SetupSourceDir = CurrentDir();
  SetupSourceDir += "\\";
  SearchInstallations();
  // With no installation found, the "C" set in the constructor stays as the proposal. One hit
  // replaces it, and several open the choice dialog.
  if (FoundDriveCount == 1) {
    Edit1->SetText(FoundDrives[1].view());
  } else if (FoundDriveCount > 1) {
    Edit1->SetText("");
    {
      auto dialog = std::make_unique<Tsetupzeiglwsfrm>(this);
      dialog->ShowModal();
    }
    // If nothing was chosen the index is 0, a slot that SearchInstallations never fills.
    Edit1->SetText(FoundDrives[ChosenDriveIndex].view());
  }
  Edit1->SetFocus();
  Label3->SetVisible(true);
  Label3a->SetVisible(true);
}

void Tsetupfrm::RejectDriveLetter() {
  // The window stays open for a new entry.
  ui::ShowMessage("Ungültige Laufwerkbezeichnung"_cp);
  Edit1->SetText("");
  Edit1->SetFocus();
}

void Tsetupfrm::k_okClick() {
  // Keeps only the first character, so "D:\" counts as "D".
  ShortText<1> letter = Edit1->Text();
  if (letter < "C" || letter > "Z") {
    RejectDriveLetter();
    return;
  }
  // Tests that the drive can be reached and also makes it current. RunInstallation relies on this:
  // its free-space query and folder names carry no drive letter.
  ChangeDir(letter.str() + ":\\");
  if (IoResult() != 0) {
    RejectDriveLetter();
    return;
  }
  HoldTargetDriveOrEnd(letter);
  RunInstallation(letter);
}

// k_okClick made the accepted letter the current drive: from here on every path without a drive
// letter (\WKOLVAD, the data folder, the master record) lies on the target drive.
void Tsetupfrm::RunInstallation(const ShortText<1>& letter) {
  RunOk = false;
  if (EnoughSpaceFree()) {
    k_esc->SetEnabled(false);
    k_ok->SetEnabled(false);
    MakeProductFolders();
    HoldTargetFoldersOrEnd(letter);
    if (!ExtractProgramFiles()) {
      Close();
      return;
    }
    Label5->SetText("Sie finden die Programme im Ordner \\WKOLVAD auf Laufwerk " + letter.str());
    if (DataThereOrRestored()) ReadMasterRecordAndConvert();
  }

  if (RunOk)
    ShowInfo(kClosingInfo, 0, false);
  else
    ui::ShowMessage("Installation abgebrochen");
  EndProgram(Caption());
}

bool Tsetupfrm::EnoughSpaceFree() {
  std::int64_t free = DiskFree(0);
  if (free / kBytesPerMegabyte >= kRequiredMegabytes) return true;
  std::string message("Auf dem Laufwerk ist nicht genügend Speicherplatz frei. "_cp);
  message += ProductName;
  message += " benötigt mind. "_cp;
  message += NumberText(kRequiredMegabytes, 0);
  message += " MB";
  ui::ShowMessage(message);
  return false;
}

void Tsetupfrm::MakeProductFolders() {
  MakeDir(kProductFolder);
  ClearIoResult();
  for (std::string_view folder : kProductSubfolders) {
    MakeDir(std::string(kProductFolder) + "\\" + std::string(folder));
    ClearIoResult();
  }
}

// The archive's files; the program frame starts right after the first. False when the extraction
// did not complete (it has told the user).
bool Tsetupfrm::ExtractProgramFiles() {
  ExtractHooks hooks;
  hooks.showStatus = [this](std::string_view text) { Label5->SetText(text); };
  hooks.pause = [](std::int32_t ms) { Pause(ms); };
  hooks.showWaitCursor = ShowWaitCursor;
  hooks.showNormalCursor = ShowNormalCursor;
  hooks.startProgramFrame = [] { StartProgramFrame(NoOpProcedure); };
  hooks.showMessage = [](std::string_view text) { ui::ShowMessage(text); };
  ExtractArchive(hooks);
  return RunOk;
}

// Only data that are not there are restored: a master record that exists but cannot be opened now
// (in use, refused, a passing fault) is opened again by ReadMasterRecordAndConvert, where a lasting
// failure is reported, so that a restore never replaces the data the product has. False when the
// restore did not complete.
bool Tsetupfrm::DataThereOrRestored() {
  File master;
  FileOpen(master, kMasterFilePath, kMasterRecordSize);
  IoStatus = IoResult();
  FileClose(master);
  ClearIoResult();
  if (IoStatus != kIoFileNotFound && IoStatus != kIoPathNotFound) return true;
  RestoreFromSetup = true;
  OpenBackupWindow(kRestoreWindowTitle, 'C');
  return RunOk;
}

void Tsetupfrm::ReadMasterRecordAndConvert() {
  File master;
  FileOpen(master, kMasterFilePath, kMasterRecordSize);
  CheckIo(kMasterOpenLocation);
  FileSeek(master, 0);
  ReadMasterRecord(master);
  FileClose(master);
  ClearIoResult();

  RunOk = true;
  if (DataVersion() < kCurrentDataVersion) RunConversionWindow(this);
}

void Tsetupfrm::k_escClick() {
  Close();
}

}  // namespace kolva

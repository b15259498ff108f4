// The setup window and the installation run; the unit's start-up guard.
#pragma once

#include "platform/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kolva {

// The unit's initialisation: claims the named mutexes "KOLVA.EXE", "SELDRIN.EXE" and "PAXUM.EXE"
// in this order; when one is held already, shows "<NAME> läuft bereits!" and ends the process with
// status 0. The mutexes claimed stay owned until the process ends.
void SetupUnitInitialization();

class Tsetupfrm : public ui::Form {
 public:
  Tsetupfrm();

  ui::Label* Label2;
  ui::Edit* Edit1;
  ui::Button* k_ok;
  ui::Button* k_esc;
  ui::Label* Label5;
  ui::Label* Label3;
  ui::Label* Label3a;
  ui::Label* Label1;
  ui::Picture* Image1;

  void FormActivate() override;
  void k_okClick();
  void k_escClick();

 private:
  // The steps of the OK run after the drive has been accepted; each ends the process.
  void RunInstallation(const ShortText<1>& letter);
  void RejectDriveLetter();
  // The steps of RunInstallation, in order.
  bool EnoughSpaceFree();
  void MakeProductFolders();
  bool ExtractProgramFiles();
  bool DataThereOrRestored();
  void ReadMasterRecordAndConvert();
};

}  // namespace kolva

// Unit datensicherlw: the drive-letter dialog Tdatensicherlwfrm, in which the user gives the
// backup drive. It looks for the backup folder on drives C to Z when it opens and proposes the
// drive found, or lets the user choose among several (Tinputzeiglwsfrm).
//
// Tdatensicherlwfrm (form datensicherlwfrm): client 366 x 214, single border, no border icons,
// centred, MS Sans Serif 11 px, caption "Sicherungslaufwerk".
//   PART       KIND    PLACE, SIZE        DESIGN
//   Label1     label   209,56   48 x 20   right-aligned, vertically centred, black MS Sans Serif
//                                         16 px; T 9907
//   Edit1      edit    264,56   25 x 25   upper case, at most 1 character, Arial 15 px
//   ok         OK      40,128   113 x 33  "&OK"
//   abbrechen  Cancel  208,128  113 x 33  "&" + T 9603
// Leaving it any other way than through an accepted letter counts as cancel (ExitKey 27).
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kolva {

class Tdatensicherlwfrm : public ui::Form {
 public:
  Tdatensicherlwfrm();

  ui::Label* Label1;
  ui::Edit* Edit1;
  ui::Button* ok;
  ui::Button* abbrechen;

  void FormCreate();
  void FormActivate() override;
  void okClick();
  void abbrechenClick();

  // A letter was accepted and stored in BackupDrive.
  bool Accepted() const { return accepted_; }

 private:
  bool accepted_ = false;
};

// Creates the dialog, shows it modally and releases it. ExitKey afterwards: 0 when a letter was
// accepted (it is BackupDrive now), 27 otherwise.
void RunBackupDriveDialog();

}  // namespace kolva

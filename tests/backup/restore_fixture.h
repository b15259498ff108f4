// A restore as the user meets it, without windows: a drive map with the real catalogue, sets put
// into backup folders with the times their data files were written, and the dialogs, the table
// viewer and the drive-letter dialog replaced by a scripted user that notes what it was shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "backup/backupdrive.h"
#include "shared/dialogs.h"
#include "support/host_files.h"
#include "support/set_fixture.h"
#include "support/temp_drive_map.h"
#include "viewer/listfacility.h"

namespace kolva::test {

// What the user is shown at the end of a restore, as `shown` notes it.
inline const std::string kRestored0C =
    "I 9415 Die Sicherung 0 von Laufwerk C wurde erfolgreich zurückgespielt.";
inline const std::string kCancelled =
    "I 9408 Die Rücksicherung wurde abgebrochen. Ihre Daten sind unverändert.";
inline const std::string kFailed =
    "I 9409 (help 942) Die Rücksicherung ist fehlgeschlagen. Bitte lesen Sie die Hilfe.";

// What the table viewer was given.
struct ViewerShown {
  std::string title;               // UTF-8
  std::vector<std::string> texts;  // row texts as stored (code page 1252)
  std::vector<std::int32_t> keys;
  std::uint16_t currentRow = 0;
  std::uint16_t help = 0;
  bool choose = false;
};

class RestoreRun : public ::testing::Test {
 protected:
  void SetUp() override;

  // Writes set number's two files into WSICH-KOLVAD of drive; the data file's time is written.
  void PutSet(char drive, std::uint32_t number, const SetBytes& set, std::time_t written);
  // Any file of the backup folder of drive, written at that time.
  void PutBackupFile(char drive, const std::string& name, const std::string& bytes,
                     std::time_t written);
  // Host bytes of a file of the data folder \WKOLVAD\MIT on drive C ("" when missing).
  std::string DataFile(const std::string& name) const;
  bool DataFileExists(const std::string& name) const;
  // One restore with the fault rules in force ("" is none), cleared after it; what the user saw
  // is cleared before it. False, with no restore, when a rule is not understood.
  bool RestoreWithFaults(std::initializer_list<const char*> rules);

  // What the user answers, in order: "ok" (confirm), "cancel", "yes", "no", "row N" (choose row N
  // in the viewer), "enter" (choose the current row), "esc" (leave the viewer), "drive X" (the
  // drive-letter dialog accepts X). When none is left, dialogs are confirmed, questions take their
  // preset, the viewer takes the current row and the drive-letter dialog cancels.
  std::deque<std::string> answers;
  // What the user saw, in order (UTF-8): "I 9415 text", "I 9409 (help 942) text", "F 9910 text",
  // "box text", "viewer", "drive dialog".
  std::vector<std::string> shown;
  std::vector<ViewerShown> viewers;
  // Descriptors the process has open, and how many it had when the catalogue was loaded: a
  // restore that returns leaves no file of its own open.
  static int OpenDescriptors();
  int descriptorsAtStart = 0;

  TempDriveMap drives{"cdef"};
};

}  // namespace kolva::test

// RestoreBackup: the counter file, the set chooser, the checks of the chosen set, the decoding of
// its blocks into the data files, and the report.
#include "backup/restore.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "backup/backupdrive.h"
#include "backup/backupset.h"
#include "backup/progress.h"
#include "backup/setaside.h"
#include "backup/setblock.h"
#include "backup/setcheck.h"
#include "backup/setchooser.h"
#include "conversion/data_files.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/names.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/globals.h"
#include "shared/utils.h"

namespace kolva {
namespace {

constexpr std::uint16_t kCounterMissingInfo = 9407;
constexpr std::uint16_t kCancelledInfo = 9408;
constexpr std::uint16_t kFailedInfo = 9409;
constexpr std::uint16_t kRestoredInfo = 9415;
constexpr int kOpenReadOnly = 0;
constexpr int kOpenReadWrite = 2;
// The plain box that names the folder of a club's files a failed restore could not put back.
constexpr std::string_view kKeptDataTitle = "KOLVA-Setup";
constexpr std::string_view kKeptDataText = "Ihre bisherigen Daten liegen im Ordner ";

// kRefused: the set was found unfit before anything was written, and nothing was.
enum class Outcome { kRestored, kCancelled, kRefused, kFailed };

Procedure showWaitCursor = NoOpProcedure;
Procedure showNormalCursor = NoOpProcedure;

// Static buffers: one block of the set data file, read by copy, and one record rebuilt from it.
std::uint8_t blockBuffer[kBlockSize];
std::uint8_t recordBuffer[kMaxRestoredRecordSize];

// What the whole-set check saw of each block (its fingerprints, in order): a block decoded later
// must be that block, so that what the restore writes is what the check judged, whatever another
// program does to the set in between.
std::vector<std::uint64_t> checkedBlocks;

// The set the user chose (setchooser.h), from the chooser to the report.
ChosenSet chosen;
// The file being restored; closed between files.
File target;
// The files this restore created, by the path they have now.
std::vector<std::string> written;
// The files of the data folder this restore moved out of its way (setaside.h).
KeptData kept;

// The master record is restored under this name and renamed to its stored path when every other
// file is complete: STAMM.DAT is there only over complete data, so that a restore cut short by a
// crash is restored again by the next setup run instead of being taken for the product's data.
const std::string kMasterBeingRestored = DataFilePath(kMasterRestoringName);

bool NamesFile(std::string_view storedPath, std::string_view fileName) {
  std::string_view name;
  return DataFileNameOf(storedPath, name) && NameKey(name) == NameKey(fileName);
}

// The counter file, read or made anew: false when the user cancelled at I 9407.
bool CounterFileReady() {
  File counter;
  FileOpen(counter, kBackupCounterFile, kCounterRecordSize);
  bool readable = IoResult() == kIoOk;
  if (readable) {
    std::uint8_t record[kCounterRecordSize];
    FileRead(counter, record);
    readable = IoResult() == kIoOk;
    FileClose(counter);
    ClearIoResult();
  }
  if (readable) return true;
  if (!RestoreFromSetup) {
    InfoInsert = std::string_view(&BackupDrive, 1);
    ShowInfo(kCounterMissingInfo, 0, true);
    if (ExitKey == kExitKeyCancelled) return false;
  }
  const std::uint8_t zeros[kCounterRecordSize] = {};
  FileCreate(counter, kBackupCounterFile, kCounterRecordSize);
  FileWrite(counter, zeros);
  FileClose(counter);
  ClearIoResult();
  return true;
}

// The whole chosen set passes the set checker (setcheck.h), the one `kolva-tool backup verify`
// uses, before a file is written: a set damaged anywhere, even in its last block, replaces
// nothing. The set data file is read through once and is then positioned at its start again.
bool SetIsSound() {
  SetChecker checker(chosen.headerRecord.data(), chosen.headerFileSize, chosen.dataFile.size);
  checkedBlocks.clear();
  for (std::uint64_t b = 0; b < checker.BlocksWanted(); ++b) {
    FileRead(chosen.dataFile, blockBuffer);
    if (IoResult() != kIoOk) return false;
    checker.Block(blockBuffer);
  }
  FileSeek(chosen.dataFile, 0);
  if (IoResult() != kIoOk) return false;
  SetCheck check = checker.Finish();
  checkedBlocks = std::move(check.blockPrints);
  return check.Sound();
}

// One entry of the set: its file created and its records written from its blocks, block numbering
// the set's blocks. False on any failure (the target may be left open).
bool RestoreFile(const SetEntry& entry, std::size_t& block) {
  bool master = NamesFile(entry.storedPath.view(), kMasterFileName);
  std::string_view path = master ? std::string_view(kMasterBeingRestored) : entry.storedPath.view();
  // Every name of the set was moved out of the way: a file there now came since, and is not
  // written over.
  if (!NameIsFree(path)) return false;
  FileCreate(target, path, entry.recordSize);
  if (IoResult() != kIoOk) return false;
  written.emplace_back(path);
  for (std::uint16_t b = 0; b < entry.blockCount; ++b, ++block) {
    FileRead(chosen.dataFile, blockBuffer);
    if (IoResult() != kIoOk) return false;
    if (block >= checkedBlocks.size() || BlockFingerprint(blockBuffer) != checkedBlocks[block])
      return false;
    BlockDecoder decoder(blockBuffer, entry.recordSize);
    while (decoder.Next(recordBuffer)) {
      FileWrite(target, recordBuffer);
      if (IoResult() != kIoOk) return false;
      ProgressStep(false);
    }
    if (decoder.Fault() != BlockFault::kNone) return false;
  }
  FileClose(target);
  return IoResult() == kIoOk;
}

// The master record the set holds, if any, takes its place; the last entry naming it wins, as
// when each was written in turn.
bool PlaceMasterRecord() {
  for (std::size_t i = chosen.header.UsedEntries(); i-- > 0;) {
    std::string_view path = chosen.header.entries[i].storedPath.view();
    if (!NamesFile(path, kMasterFileName)) continue;
    RenameFile(kMasterBeingRestored, path);
    if (IoResult() != kIoOk) return false;
    for (std::string& name : written)
      if (name == kMasterBeingRestored) name = path;
    return true;
  }
  return true;
}

Outcome RestoreChosenSet() {
  showWaitCursor();
  if (!SetIsSound()) return Outcome::kRefused;
  // The setup restores to give the installation its master record: a set without one would end
  // the run on a missing file right after its success message.
  if (RestoreFromSetup && !NamesMasterRecord(chosen.header)) return Outcome::kRefused;
  ProgressDivisor = chosen.header.progressDivisor;
  if (!SetAsideReplacedFiles(chosen.header, kept)) return Outcome::kRefused;
  std::size_t block = 0;
  for (std::size_t i = 0; i < chosen.header.UsedEntries(); ++i)
    if (!RestoreFile(chosen.header.entries[i], block)) return Outcome::kFailed;
  if (!PlaceMasterRecord()) return Outcome::kFailed;
  FileClose(chosen.dataFile);
  ClearIoResult();
  return Outcome::kRestored;
}

Outcome Restore() {
  if (!CounterFileReady()) return Outcome::kCancelled;
  // Data in the data folder are asked for even with a single set (setaside.h).
  if (!ChooseBackupSet(chosen, DataFolderHoldsData())) return Outcome::kCancelled;
  return RestoreChosenSet();
}

// The files of a failed restore are closed first. Over a data folder that held none of the set's
// files the master record goes, so that the product does not start on half-restored data. Where
// the club's files were moved aside, everything the restore wrote goes and they are put back, so
// that the data folder is as it was. All this before the message, whatever happens while it is
// shown.
void DiscardFailedRestore() {
  if (target.isOpen()) FileClose(target);
  if (chosen.dataFile.isOpen()) FileClose(chosen.dataFile);
  ClearIoResult();
  if (kept.Empty()) {
    EraseFile(DataFilePath(kMasterFileName));
    EraseFile(kMasterBeingRestored);
  } else {
    for (const std::string& path : written) EraseFile(path);
  }
  ClearIoResult();
  PutBackKeptData(kept);
}

// After a failure, files that could not be put back stay where they are; the user is told in which
// folder. (After a success the club's files stay aside as the restore's own record of them.)
void ReportKeptData() {
  if (kept.Empty()) return;
  std::string folder = kept.moves.front().to;
  folder.resize(folder.rfind('\\'));
  std::string message(kKeptDataText);
  message += CurrentDrive();
  message += ':';
  message += folder + ".";
  ShowTextBox(kKeptDataTitle, message, 0);
}

}  // namespace

void SetRestoreCursorProcs(Procedure showWait, Procedure showNormal) {
  showWaitCursor = showWait ? showWait : NoOpProcedure;
  showNormalCursor = showNormal ? showNormal : NoOpProcedure;
}

void RestoreBackup() {
  SetOpenMode(kOpenReadOnly);
  ProgressDivisor = 0;
  ProgressCounter = 0;
  RunOk = false;
  ClearIoResult();
  kept = {};
  written.clear();

  Outcome outcome = Restore();
  RunOk = outcome == Outcome::kRestored;

  showNormalCursor();
  switch (outcome) {
    case Outcome::kRestored:
      ProgressStep(true);
      InfoInsert = NumberText(chosen.number, 0).str() + " von Laufwerk " + BackupDrive;
      ShowInfo(kRestoredInfo, 0, false);
      break;
    case Outcome::kCancelled:
      ShowInfo(kCancelledInfo, 0, false);
      break;
    case Outcome::kRefused:
      FileClose(chosen.dataFile);
      ClearIoResult();
      ShowInfo(kFailedInfo, kRestoreFailedHelp, false);
      break;
    case Outcome::kFailed:
      DiscardFailedRestore();
      ShowInfo(kFailedInfo, kRestoreFailedHelp, false);
      break;
  }
  if (!RunOk) ReportKeptData();
  kept = {};
  written.clear();
  chosen = ChosenSet{};
  SetOpenMode(kOpenReadWrite);
}

}  // namespace kolva

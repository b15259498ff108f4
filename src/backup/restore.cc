// RestoreBackup: the counter file, the set chooser, the checks of the chosen set, the decoding of
// its blocks into the data files, and the report.
#include "backup/restore.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "backup/backupdrive.h"
#include "backup/backupset.h"
#include "backup/progress.h"
#include "backup/setaside.h"
#include "backup/setblock.h"
#include "backup/setcheck.h"
#include "backup/setchooser.h"
#include "conversion/data_files.h"
#include "platform/files.h"
#include "platform/guarded_copy.h"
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

// kRefused: the set was found unfit before anything was written, and nothing was.
enum class Outcome { kRestored, kCancelled, kRefused, kFailed };

Procedure showWaitCursor = NoOpProcedure;
Procedure showNormalCursor = NoOpProcedure;

// The blocks of the set data file are read in place (FileReadInPlace): checked and decoded where
// they lie in the file's mapping, every load from them inside GuardedRead, so that a set file cut
// by a program outside the system fails the restore instead of ending the process. blockBuffer
// holds a block only where the file is not mapped. The stage holds records as rebuilt from one
// block, at least one of any size (none is larger than a block) and commonly all the block holds.
constexpr std::size_t kStageSize = 2 * kBlockSize;
std::uint8_t blockBuffer[kBlockSize];
std::uint8_t stage[kStageSize];

// The file being restored; closed between files.
File target;

// The master record is restored under this name and renamed to its stored path when every other
// file is complete: STAMM.DAT is there only over complete data, so that a restore cut short by a
// crash is restored again by the next setup run instead of being taken for the product's data.
const std::string kMasterBeingRestored = DataFilePath(kMasterRestoringName);

bool NamesFile(std::string_view storedPath, std::string_view fileName) {
  std::string_view name;
  return DataFileNameOf(storedPath, name) && NameKey(name) == NameKey(fileName);
}

// Step 2: false when the user cancelled at I 9407.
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
  SetChecker checker(ChosenSetHeaderRecord.data(), ChosenSetHeaderFileSize, SetDataFile.size);
  for (std::uint64_t b = 0; b < checker.BlocksWanted(); ++b) {
    const std::uint8_t* block = FileReadInPlace(SetDataFile, blockBuffer);
    if (IoResult() != kIoOk) return false;
    // A set cut under the check reads zeros past the cut, and is refused whatever the checker
    // made of them.
    auto check = [&] { checker.Block(block); };
    if (!GuardedRead(check)) return false;
  }
  FileSeek(SetDataFile, 0);
  if (IoResult() != kIoOk) return false;
  return checker.Finish().Sound();
}

// Every count and length of the block lies inside it, so that no record of a damaged block is
// written.
bool BlockIsSound(const std::uint8_t* block, std::size_t recordSize) {
  BlockDecoder decoder(block, recordSize);
  std::span<const std::uint8_t> stored;
  while (decoder.NextStored(stored)) {
  }
  return decoder.Fault() == BlockFault::kNone;
}

// Step 5 for one entry: false on any failure (the target may be left open).
bool RestoreFile(const SetEntry& entry) {
  bool master = NamesFile(entry.storedPath.view(), kMasterFileName);
  FileCreate(target, master ? std::string_view(kMasterBeingRestored) : entry.storedPath.view(),
             entry.recordSize);
  if (IoResult() != kIoOk) return false;
  const std::size_t size = entry.recordSize;
  for (std::uint16_t b = 0; b < entry.blockCount; ++b) {
    // A block that is not there whole holds nothing to decode.
    const std::uint8_t* block = FileReadInPlace(SetDataFile, blockBuffer);
    if (IoResult() != kIoOk) return false;
    // The block is checked whole, then its records are rebuilt into the stage under the guard,
    // as many as it holds, and written outside it, until the block ends.
    std::optional<BlockDecoder> decoder;
    bool sound = true;
    bool ended = false;
    while (!ended) {
      std::size_t staged = 0;
      auto rebuild = [&] {
        if (!decoder) {
          sound = BlockIsSound(block, size);
          if (!sound) return;
          decoder.emplace(block, size);
        }
        // A record the decoder gives fits in a block, so one always fits in the empty stage.
        std::span<const std::uint8_t> stored;
        do {
          if (!decoder->NextStored(stored)) {
            ended = true;
            return;
          }
          std::memcpy(stage + staged, stored.data(), stored.size());
          std::memset(stage + staged + stored.size(), 0, size - stored.size());
          staged += size;
        } while (staged + size <= kStageSize);
      };
      if (!GuardedRead(rebuild) || !sound) return false;
      for (std::size_t at = 0; at < staged; at += size) {
        FileWrite(target, stage + at);
        if (IoResult() != kIoOk) return false;
        ProgressStep(false);
      }
    }
  }
  FileClose(target);
  return IoResult() == kIoOk;
}

// The master record the set holds, if any, takes its place; the last entry naming it wins, as
// when each was written in turn.
bool PlaceMasterRecord() {
  for (std::size_t i = ChosenSetHeader.UsedEntries(); i-- > 0;) {
    std::string_view path = ChosenSetHeader.entries[i].storedPath.view();
    if (!NamesFile(path, kMasterFileName)) continue;
    RenameFile(kMasterBeingRestored, path);
    return IoResult() == kIoOk;
  }
  return true;
}

// Data the set replaces lose their master record before the first file is written.
bool RemoveMasterRecord() {
  EraseFile(DataFilePath(kMasterFileName));
  int code = IoResult();
  return code == kIoOk || code == kIoFileNotFound;
}

Outcome RestoreChosenSet(bool keepData) {
  showWaitCursor();
  if (!SetIsSound()) return Outcome::kRefused;
  // The setup restores to give the installation its master record: a set without one would end
  // the run on a missing file right after its success message.
  if (RestoreFromSetup && !NamesMasterRecord(ChosenSetHeader)) return Outcome::kRefused;
  ProgressDivisor = ChosenSetHeader.progressDivisor;
  std::string keptIn;
  if (keepData && !SetAsideReplacedFiles(ChosenSetHeader, keptIn)) return Outcome::kRefused;
  if (!RemoveMasterRecord()) return Outcome::kFailed;
  for (std::size_t i = 0; i < ChosenSetHeader.UsedEntries(); ++i)
    if (!RestoreFile(ChosenSetHeader.entries[i])) return Outcome::kFailed;
  if (!PlaceMasterRecord()) return Outcome::kFailed;
  FileClose(SetDataFile);
  ClearIoResult();
  return Outcome::kRestored;
}

Outcome Restore() {
  if (!CounterFileReady()) return Outcome::kCancelled;
  // Data in the data folder are asked for even with a single set, and kept (setaside.h).
  const bool keepData = DataFolderHoldsData();
  ChooseBackupSet(keepData);
  if (ExitKey == kExitKeyCancelled) return Outcome::kCancelled;
  return RestoreChosenSet(keepData);
}

// The files of a failed restore are closed and the master record file deleted before the message,
// so that no half-restored data outlive the run whatever happens while it is shown.
void DiscardFailedRestore() {
  if (target.isOpen()) FileClose(target);
  if (SetDataFile.isOpen()) FileClose(SetDataFile);
  ClearIoResult();
  EraseFile(DataFilePath(kMasterFileName));
  EraseFile(kMasterBeingRestored);
  ClearIoResult();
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

  Outcome outcome = Restore();
  RunOk = outcome == Outcome::kRestored;

  showNormalCursor();
  switch (outcome) {
    case Outcome::kRestored:
      ProgressStep(true);
      InfoInsert = NumberText(ChosenSetNumber, 0).str() + " von Laufwerk " + BackupDrive;
      ShowInfo(kRestoredInfo, 0, false);
      break;
    case Outcome::kCancelled:
      ShowInfo(kCancelledInfo, 0, false);
      break;
    case Outcome::kRefused:
      FileClose(SetDataFile);
      ClearIoResult();
      ShowInfo(kFailedInfo, kRestoreFailedHelp, false);
      break;
    case Outcome::kFailed:
      DiscardFailedRestore();
      ShowInfo(kFailedInfo, kRestoreFailedHelp, false);
      break;
  }
  SetOpenMode(kOpenReadWrite);
}

}  // namespace kolva

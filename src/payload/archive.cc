// The installation archive and its extraction onto the target drive.
#include "payload/archive.h"

#include <cstring>

#include "payload/filecopy.h"
#include "platform/cp1252_literal.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/little_endian.h"
#include "shared/globals.h"
#include "shared/utils.h"

namespace kolva {

void DecodeArchiveDirectory(const std::uint8_t* record, ArchiveDirectory& out) {
  out.count = record[0];
  for (std::size_t i = 0; i < kArchiveMaxEntries; ++i) {
    const std::uint8_t* e = record + ArchiveEntryOffset(i + 1);
    ArchiveEntry& entry = out.entries[i];
    entry.rawNameLength = e[0];
    entry.name.load(e);
    entry.chunkCount = GetU16Le(e + kArchiveEntryChunksOffset);
  }
}

void EncodeArchiveDirectory(const ArchiveDirectory& dir, std::uint8_t* record) {
  std::memset(record, 0, kArchiveDirectorySize);
  record[0] = dir.count;
  for (std::size_t i = 0; i < kArchiveMaxEntries; ++i) {
    std::uint8_t* e = record + ArchiveEntryOffset(i + 1);
    const ArchiveEntry& entry = dir.entries[i];
    entry.name.store(e);
    PutU16Le(e + kArchiveEntryChunksOffset, entry.chunkCount);
  }
}

namespace {

// One run of the extraction: the working storage and the two archive files.
class Extraction {
 public:
  explicit Extraction(const ExtractHooks& hooks) : hooks_(hooks) {}

  void Run();

 private:
  bool OpenArchive();
  bool ReadDirectory();
  // Writes (or, with write false, passes over) the current entry's chunks into target_.
  bool CopyChunks(bool write);
  bool Fail(int step, int code);
  void CloseAll();

  template <typename Hook, typename... Args>
  static void Call(const Hook& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
  }

  const ExtractHooks& hooks_;
  File data_;
  File directoryFile_;
  File target_;
  ArchiveDirectory directory_;     // empty until a sound directory was read
  std::uint16_t entryNumber_ = 1;  // current entry, 1-based
  std::uint8_t record_[kArchiveDirectorySize];
  std::uint8_t chunk_[kArchiveChunkMax];
};

bool Extraction::OpenArchive() {
  SetOpenMode(0);
  Text path = SetupSourceDir;
  path += kArchiveDataFile;
  FileOpen(data_, path, 1);
  IoStatus = IoResult();
  if (IoStatus != 0) return Fail(kStepOpenData, IoStatus);

  path = SetupSourceDir;
  path += kArchiveDirectoryFile;
  FileOpen(directoryFile_, path, kArchiveDirectorySize);
  IoStatus = IoResult();
  if (IoStatus != 0) return Fail(kStepOpenDirectory, IoStatus);
  return true;
}

bool Extraction::ReadDirectory() {
  FileRead(directoryFile_, record_);
  IoStatus = IoResult();
  if (IoStatus != 0) return Fail(kStepReadDirectory, IoStatus);
  ArchiveDirectory read;
  DecodeArchiveDirectory(record_, read);
  // Without a named entry 1 the program frame would never start; above 30 the count runs past
  // the record.
  if (read.count == 0 || read.count > kArchiveMaxEntries || read.entries[0].name.empty()) {
    IoStatus = kArchiveDamaged;
    return Fail(kStepReadDirectory, IoStatus);
  }
  // Entries name paths on the target drive; a drive in a name would write wherever it says, so
  // the archive is damaged before anything is written.
  for (std::size_t i = 0; i < read.count; ++i)
    if (read.entries[i].name.view().find(':') != std::string_view::npos) {
      IoStatus = kArchiveDamaged;
      return Fail(kStepReadDirectory, IoStatus);
    }
  directory_ = read;
  return true;
}

bool Extraction::CopyChunks(bool write) {
  const ArchiveEntry& entry = directory_.entries[entryNumber_ - 1];
  for (std::uint32_t c = 0; c < entry.chunkCount; ++c) {
    std::uint8_t header[kArchiveChunkHeaderSize];
    FileBlockRead(data_, header, kArchiveChunkHeaderSize);
    IoStatus = IoResult();
    if (IoStatus != 0) return Fail(kStepReadData, IoStatus);
    std::size_t n = GetU16Le(header);
    if (n > kArchiveChunkMax) {
      IoStatus = kArchiveDamaged;
      return Fail(kStepReadData, IoStatus);
    }
    if (n == 0) continue;
    FileBlockRead(data_, chunk_, static_cast<std::int64_t>(n));
    IoStatus = IoResult();
    if (IoStatus != 0) return Fail(kStepReadData, IoStatus);
    if (!write) continue;
    FileBlockWrite(target_, chunk_, static_cast<std::int64_t>(n));
    IoStatus = IoResult();
    if (IoStatus != 0) return Fail(kStepWriteTarget, IoStatus);
  }
  return true;
}

bool Extraction::Fail(int step, int code) {
  CloseAll();
  Text message = "Probleme bei der Installation;Fehler :";
  message += NumberText(step, 0);
  message += "/";
  message += NumberText(code, 0);
  message += directory_.entries[entryNumber_ - 1].name;
  message += " Bitte wenden Sie sich an TARVIK";
  Call(hooks_.showMessage, message.view());
  Call(hooks_.showNormalCursor);
  RunOk = false;
  return false;
}

void Extraction::CloseAll() {
  for (File* f : {&target_, &data_, &directoryFile_})
    if (f->isOpen()) FileClose(*f);
  ClearIoResult();
}

void Extraction::Run() {
  Call(hooks_.showWaitCursor);
  entryNumber_ = 1;
  RunOk = false;
  if (!OpenArchive() || !ReadDirectory()) return;

  for (std::size_t i = 1; i <= directory_.count; ++i) {
    entryNumber_ = static_cast<std::uint16_t>(i);
    const ArchiveEntry& entry = directory_.entries[i - 1];
    if (entry.name.empty()) continue;

    Text status = entry.name;
    status += " wird kopiert";
    Call(hooks_.showStatus, status.view());
    Call(hooks_.pause, 10);

    // Written over in place: a program file replaced by one of its own length keeps its blocks.
    FileOverwrite(target_, entry.name, 1);
    IoStatus = IoResult();
    if (IoStatus == 0) {
      if (!CopyChunks(true)) return;
    } else if (IoStatus == kIoSharingViolation &&
               entry.name.view().find(".pdf") != std::string_view::npos) {
      // A document open in a viewer: the old copy stays, the archive reads on past its chunks.
      IoStatus = 0;
      if (!CopyChunks(false)) return;
    } else {
      Fail(kStepCreateTarget, IoStatus);
      return;
    }
    if (target_.isOpen()) FileClose(target_);
    ClearIoResult();

    if (i == 1) {
      Call(hooks_.startProgramFrame);
      if (!RunOk) {
        CloseAll();
        Call(hooks_.showNormalCursor);
        return;
      }
      RunOk = false;
    }
  }

  CloseAll();
  RunOk = true;
  Call(hooks_.showStatus, "Alle Programmdateien erfolgreich kopiert"_cp);
  CopyDocumentsAndSeedBackup();
  Call(hooks_.showNormalCursor);
}

}  // namespace

void ExtractArchive(const ExtractHooks& hooks) {
  Extraction extraction(hooks);
  extraction.Run();
}

}  // namespace kolva

// Copying single files, and the installation's documents and seed backup step.
#include "payload/filecopy.h"

#include <cstdint>

#include "platform/cp1252_literal.h"
#include "platform/files.h"
#include "platform/filetimes.h"
#include "platform/io_result.h"
#include "platform/text.h"
#include "shared/globals.h"

namespace kolva {
namespace {

void CloseQuietly(File& f) {
  if (f.isOpen()) FileClose(f);
  ClearIoResult();
}

}  // namespace

bool CopyOneFile(std::string_view sourcePath, std::string_view targetPath) {
  ShortText<kCopyPathMax> sourceName = sourcePath;
  ShortText<kCopyPathMax> targetName = targetPath;
  File source;
  File target;

  FileOpenForReading(source, sourceName, 1);
  IoStatus = IoResult();
  if (IoStatus != 0) return false;

  std::int64_t needed = FileSize(source) + static_cast<std::int64_t>(kCopyBufferSize);
  if (DiskFree(0) < needed) {
    CloseQuietly(source);
    return false;
  }

  FileCreate(target, targetName, 1);
  IoStatus = IoResult();
  if (IoStatus != 0) {
    CloseQuietly(source);
    return false;
  }

  std::uint8_t buffer[kCopyBufferSize];
  bool whole = true;
  while (!FileEof(source)) {
    std::int64_t read = 0;
    std::int64_t written = 0;
    FileBlockRead(source, buffer, kCopyBufferSize, &read);
    // A read that fails or brings nothing before the end would otherwise repeat forever.
    if (IoResult() != 0 || read == 0) {
      whole = false;
      break;
    }
    FileBlockWrite(target, buffer, read, &written);
    if (written != read) {
      whole = false;
      break;
    }
  }
  // A whole copy carries the source's modification time, as a file copy of the system does: the
  // set chooser orders backup sets by the time of their data files, so a copied seed set keeps
  // its own date instead of becoming the newest set. A time that cannot be set is no failure.
  if (whole) {
    std::int64_t date = FileGetDate(source);
    if (IoResult() == 0) FileSetDate(target, date);
    ClearIoResult();
  }
  CloseQuietly(target);
  CloseQuietly(source);
  return whole;
}

void CopyDocumentsAndSeedBackup() {
  Text documents[4];
  documents[0] = ProductName;
  documents[0] += "-Handbuch.pdf";
  documents[1] = "Informationen zu ";
  documents[1] += ProductName;
  documents[1] += "-Demo.pdf";
  documents[2] = "Ratgeber für Vereinsbuchführung.pdf"_cp;
  documents[3] = "Struktur des Kontenrahmens.pdf";
  for (const Text& name : documents) {
    Text source = SetupSourceDir;
    source += name;
    Text target = kProductFolder;
    target += "\\";
    target += name;
    CopyOneFile(source, target);
  }
  ClearIoResult();

  Text seedHeader = SetupSourceDir;
  seedHeader += kSeedBackupPrefix;
  seedHeader += kSeedHeaderName;
  if (!FileExists(seedHeader)) return;

  // "c:\" followed by the folder's own leading backslash: the doubled separator counts as one.
  Text folder = "c:\\";
  folder += kBackupFolder;
  MakeDir(folder);
  ClearIoResult();

  for (std::string_view name : {kSeedHeaderName, kSeedDataName}) {
    Text source = SetupSourceDir;
    source += kSeedBackupPrefix;
    source += name;
    Text target = "C:\\";
    target += kBackupFolder;
    target += "\\";
    target += kSeedBackupPrefix;
    target += name;
    CopyOneFile(source, target);
  }
  ClearIoResult();
}

}  // namespace kolva

// Fuzz target: a backup set through the set checker and the restore. The input's first 2408 bytes
// are the set header file MIT00001.W01's first record (all of the input when shorter); when the
// input holds the whole record, its reserved byte 5 (which the restore never reads) gives r more
// bytes of the header file past the record, 0x1A when r >= 128, else zeros, as a copy in 128- or
// 512-byte pieces leaves it. The rest of the input gives the set data file MIT00001.001 in pieces,
// so that short inputs reach whole 12288-byte blocks: a two-byte little-endian length L (taken
// modulo 12289) and L bytes, filled up with zeros to a block, for at most 8 blocks; what is left
// over when no whole piece remains, or after the eighth block, is appended as it stands, a partial
// last block.
//
// The set is the only one in \WSICH-KOLVAD of drive C, the counter file is there, the data folder
// \WKOLVAD\MIT holds STAMM.DAT and ALT.DAT of an earlier installation, and the restore runs as the
// setup starts it, the dialogs noted instead of shown. Since the data folder holds data, the set is
// shown in the viewer, where the user chooses it.
//
// Checked: the checker names every fault and note with a text, and finds the set damaged exactly
// when the decoding, done as the restore's steps say and by nothing else (GoesWrong below), would
// write wrong data or lose records. The restore ends with exactly one dialog, I 9415 (RunOk),
// I 9408 or I 9409 with help 942; every file it opened is closed again. A header that cannot be
// read whole cancels the restore, and a set the checker finds damaged, or one without a master
// record, fails it: both leave every file as it was but the set chooser's list file
// \WKOLVAD\bbb1 (a scratch file the program's orderly end deletes). A sound set with a master
// record is restored, whatever notes the checker has for it: every file it names holds exactly the
// records of its blocks, each the stored bytes followed by zeros up to the record size; the old
// STAMM.DAT, and ALT.DAT when the set names it, are kept with their bytes in \WKOLVAD\MITALT.001;
// nothing else is written, and the restore's own STAMM.$$$ is gone again at the end.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backup/backupdrive.h"
#include "backup/backupset.h"
#include "backup/progress.h"
#include "backup/restore.h"
#include "backup/setblock.h"
#include "backup/setcheck.h"
#include "backup/setchooser.h"
#include "fuzz_target.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/names.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/globals.h"
#include "support/temp_drive_map.h"
#include "viewer/listfacility.h"

namespace {

using namespace kolva;
using fuzz::Require;

const std::string kOldMaster(3024, '\x5a');
const std::string kOldOther = "earlier data";
const std::string kDataRel = "c/WKOLVAD/MIT/";
const std::string kListFileRel = "c/WKOLVAD/bbb1";
const std::string kKeptRel = "c/WKOLVAD/MITALT.001/";
// Blocks made of pieces: enough for sets of several files, few enough to keep a run short.
constexpr std::size_t kMaxPieces = 8;

std::vector<std::string> dialogs;
int viewers = 0;

void Info(std::uint16_t number, std::uint16_t help, bool) {
  dialogs.push_back("I " + std::to_string(number) + " help " + std::to_string(help));
  ExitKey = 13;
}
void Question(std::uint16_t number, std::uint16_t, bool, bool) {
  dialogs.push_back("F " + std::to_string(number));
  ExitKey = 27;
  AnswerYes = 0;
}
void TextBox(std::string_view, std::string_view, std::uint16_t) {
  dialogs.push_back("box");
  ExitKey = 13;
}
void Error(std::uint16_t number, std::uint16_t) {
  dialogs.push_back("E " + std::to_string(number));
  ExitKey = 13;
}
void Help() {
  dialogs.push_back("help");
}
// The row of the only set is current and in RowBuffer: it is chosen.
void Viewer() {
  ++viewers;
  ExitKey = 13;
}
void ListMessage(std::string_view) {
  dialogs.push_back("list message");
}
void DriveDialog() {
  Require(false, "the drive dialog was shown for drive C");
}

std::string DataFileOf(std::string_view pieces) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t made = 0; made < kMaxPieces && pieces.size() - at >= 2; ++made) {
    std::size_t length =
        (static_cast<std::uint8_t>(pieces[at]) |
         static_cast<std::size_t>(static_cast<std::uint8_t>(pieces[at + 1])) << 8) %
        (kBlockSize + 1);
    if (pieces.size() - at - 2 < length) break;
    out.append(pieces.substr(at + 2, length));
    out.append(kBlockSize - length, '\0');
    at += 2 + length;
  }
  out.append(pieces.substr(at));
  return out;
}

// Every file below root, by its path relative to root, with its bytes (files of the data folder
// that only appeared: their size as text, so that a large restored file is not read).
std::map<std::string, std::string> Tree(const std::string& root,
                                        const std::map<std::string, std::string>* before) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(entry.path(), root).generic_string();
    if (entry.is_directory()) {
      tree[rel + "/"] = "";
    } else if (before != nullptr && !before->contains(rel)) {
      tree[rel] = std::to_string(entry.file_size());
    } else {
      tree[rel] = fuzz::HostBytes(entry.path().string());
    }
  }
  return tree;
}

// The host paths, relative to the drive map, of the files the used entries name.
std::set<std::string> NamedFiles(const SetHeader& header, const std::string& root) {
  std::set<std::string> named;
  for (std::size_t i = 0; i < header.UsedEntries(); ++i) {
    ResolvedPath resolved;
    if (ResolvePath(header.entries[i].storedPath.view(), resolved) != 0) continue;
    named.insert(std::filesystem::relative(resolved.hostPath, root).generic_string());
  }
  return named;
}

// The header file of an input: the record, and the bytes its reserved byte 5 asks for.
std::string HeaderFileOf(std::string_view input) {
  std::string header(input.substr(0, std::min(input.size(), kSetHeaderSize)));
  if (header.size() < kSetHeaderSize) return header;
  const auto more = static_cast<std::uint8_t>(header[5]);
  header.append(more, more >= 128 ? '\x1A' : '\0');
  return header;
}

std::uint16_t Be16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes.at(at)) << 8 |
                                    static_cast<std::uint8_t>(bytes.at(at + 1)));
}

// The records of an entry whose blocks start at block first, rebuilt as the set format says.
std::string Decoded(const std::string& setData, std::size_t first, const SetEntry& entry) {
  std::string out;
  for (std::size_t b = 0; b < entry.blockCount; ++b) {
    const std::string block = setData.substr((first + b) * kBlockSize, kBlockSize);
    std::size_t at = kBlockCountSize;
    for (std::uint16_t r = Be16(block, 0); r > 0; --r) {
      const std::size_t n = Be16(block, at);
      std::string record = block.substr(at + kStoredLengthSize, n);
      record.resize(entry.recordSize, '\0');
      out += record;
      at += kStoredLengthSize + n;
    }
  }
  return out;
}

std::uint16_t Le16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes.at(at)) |
                                    static_cast<std::uint8_t>(bytes.at(at + 1)) << 8);
}

// Why the restore's steps, decoding this set as they are written down (the header file's first
// 2408-byte record; per used entry its file created under its stored path with records of its
// record size, and its BlockCount blocks read in turn; per block the record count, and per record
// n and the n bytes that follow, padded with zeros to the record size), would write wrong data or
// lose records: "" when they write every file exactly as its blocks hold it. Apart from the set
// checker, on purpose: only the drive map's comparison of names is shared.
std::string GoesWrong(const std::string& headerFile, const std::string& setData) {
  if (headerFile.size() < kSetHeaderSize) return "the header record cannot be read";
  const std::size_t count = static_cast<std::uint8_t>(headerFile[0]);
  if (count > kMaxSetFiles) return "entries past the 50 of the header record";
  std::set<std::string> names;
  std::size_t block = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = 8 + 48 * i;
    const std::size_t length = static_cast<std::uint8_t>(headerFile[e + 1]);
    if (length > 40) return "a path longer than its 40 characters";
    const std::string path = headerFile.substr(e + 2, length);
    const std::string folder = "\\WKOLVAD\\MIT\\";
    if (path.size() <= folder.size() || NameKey(path.substr(0, folder.size())) != folder)
      return "a file written outside the data folder";
    const std::string name = path.substr(folder.size());
    if (name == "." || name == "..") return "a file written outside the data folder";
    for (char c : name)
      if (static_cast<std::uint8_t>(c) < 0x20 ||
          std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
        return "a file written outside the data folder, or under no name";
    if (NameKey(name) == "STAMM.$$$") return "a file the restore writes the master record as";
    if (!names.insert(NameKey(name)).second) return "a file written twice: the first is lost";
    const std::size_t size = Le16(headerFile, e + 44);
    const std::size_t blocks = Le16(headerFile, e + 46);
    for (std::size_t b = 0; b < blocks; ++b, ++block) {
      if ((block + 1) * kBlockSize > setData.size()) return "a block read past the data file";
      const std::string data = setData.substr(block * kBlockSize, kBlockSize);
      const std::size_t records = Be16(data, 0);
      if (records == 0) return "a block without records: what it held is lost";
      if (size == 0) return "records of 0 bytes, written as records of 128";
      if (size > kBlockSize) return "records larger than the record buffer";
      std::size_t at = 2;
      for (std::size_t r = 0; r < records; ++r) {
        if (at + 2 > kBlockSize) return "a record length read past the block";
        const std::size_t n = Be16(data, at);
        if (at + 2 + n > kBlockSize) return "record bytes read past the block";
        if (n > size) return "a record longer than its file's records";
        at += 2 + n;
      }
    }
  }
  return "";
}

void Prepare() {
  SetFastClock(true);
  ReportMissingTexts = false;
  SetDialogProcs({TextBox, Error, Question, Info, Help});
  SetListWindowProcs({Viewer, ListMessage});
  SetBackupDriveDialog(DriveDialog);
  ProgramDrive = "C:";
  ListLevel = 0;
  LevelDescriptors = {};
  RowBuffer = {};
  BackupDrive = 'C';
  RestoreFromSetup = true;
  RunOk = true;
  ExitKey = 0;
  SetOpenMode(2);
  ClearIoResult();
  dialogs.clear();
  viewers = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(size, kSetHeaderSize);
  const std::string headerFile = HeaderFileOf(input);
  const std::string setData = DataFileOf(std::string_view(input).substr(split));

  const SetCheck check = CheckSet(headerFile, setData);
  for (const SetFault& fault : check.faults) Require(!fault.what.empty(), "a fault without text");
  for (const SetFault& note : check.notes) Require(!note.what.empty(), "a note without text");
  const std::string wrong = GoesWrong(headerFile, setData);
  Require(check.Sound() == wrong.empty(),
          check.Sound() ? "the checker accepts a set the decoding gets wrong: " + wrong
                        : "the checker refuses a set the decoding restores exactly: " +
                              check.faults.front().what);

  test::TempDriveMap drives("c");
  drives.Put('c', "WSICH-KOLVAD/MIT00001.W01", headerFile);
  drives.Put('c', "WSICH-KOLVAD/MIT00001.001", setData);
  drives.Put('c', "WKOLVAD/ss.dat", std::string(kCounterRecordSize, '\0'));
  drives.Put('c', "WKOLVAD/MIT/STAMM.DAT", kOldMaster);
  drives.Put('c', "WKOLVAD/MIT/ALT.DAT", kOldOther);
  const auto before = Tree(drives.dir(), nullptr);
  Prepare();

  const int descriptors = fuzz::OpenDescriptors();
  RestoreBackup();
  ClearIoResult();
  Require(fuzz::OpenDescriptors() == descriptors, "the restore left a file open");

  Require(dialogs.size() == 1, std::to_string(dialogs.size()) + " dialogs in one restore");
  const std::string& shown = dialogs[0];
  const bool cancelled = shown == "I 9408 help 0";
  const bool failed = shown == "I 9409 help 942";
  Require(RunOk == (shown == "I 9415 help 0"), "RunOk " + std::to_string(RunOk) + " with " + shown);
  Require(RunOk || cancelled || failed, "unexpected dialog " + shown);

  Require(viewers == 1, std::to_string(viewers) + " viewers for a single set over data");
  const bool restorable = check.Sound() && NamesMasterRecord(check.header);
  const auto after = Tree(drives.dir(), &before);
  if (cancelled || !restorable) {
    Require(cancelled || failed, "a set that cannot be restored was not refused: " + shown);
    for (const auto& [rel, bytes] : after) {
      auto was = before.find(rel);
      Require(rel == kListFileRel || (was != before.end() && was->second == bytes),
              "a refused restore wrote " + rel);
    }
    for (const auto& [rel, bytes] : before)
      Require(after.contains(rel), "a refused restore removed " + rel);
    if (headerFile.size() < kSetHeaderSize) Require(cancelled, "a short header was not refused");
    return 0;
  }

  Require(RunOk, "a sound set was not restored: " + shown);
  Require(ProgressPercent == 100, "progress " + std::to_string(ProgressPercent) + " at the end");
  // What changed on the drives: the files the set names, and the old ones it replaced, kept.
  const std::set<std::string> named = NamedFiles(check.header, drives.dir());
  for (const auto& [rel, bytes] : after) {
    auto was = before.find(rel);
    if (was != before.end() && was->second == bytes) continue;
    Require(rel == kListFileRel || rel == kKeptRel || rel.starts_with(kKeptRel) ||
                (rel.starts_with(kDataRel) && named.contains(rel)),
            "the restore wrote " + rel);
  }
  // Names compare in any case, as the drive map resolves them.
  auto bytesOf = [](const std::string& winPath) {
    ResolvedPath resolved;
    if (ResolvePath(winPath, resolved) != 0 || !resolved.exists) return std::string("(missing)");
    return fuzz::HostBytes(resolved.hostPath);
  };
  for (const auto& [name, bytes] : {std::pair{std::string("STAMM.DAT"), kOldMaster},
                                    std::pair{std::string("ALT.DAT"), kOldOther}}) {
    bool replaced = name == "STAMM.DAT";
    for (std::size_t i = 0; i < check.header.UsedEntries(); ++i) {
      std::string_view stored;
      if (DataFileNameOf(check.header.entries[i].storedPath.view(), stored) &&
          NameKey(stored) == name)
        replaced = true;
    }
    if (replaced) {
      Require(bytesOf("C:\\WKOLVAD\\MITALT.001\\" + name) == bytes, name + " was not kept");
    } else {
      Require(bytesOf("C:\\WKOLVAD\\MIT\\" + name) == bytes, name + " was touched");
    }
  }
  Require(!after.contains(kDataRel + "STAMM.$$$"), "STAMM.$$$ left behind");
  std::size_t block = 0;
  for (std::size_t i = 0; i < check.header.UsedEntries(); ++i) {
    const SetEntry& entry = check.header.entries[i];
    ResolvedPath resolved;
    Require(ResolvePath(entry.storedPath.view(), resolved) == 0 && resolved.exists,
            "a file of the set was not restored");
    Require(fuzz::HostBytes(resolved.hostPath) == Decoded(setData, block, entry),
            "entry " + std::to_string(i + 1) + " was not restored as its blocks hold it");
    block += entry.blockCount;
  }
  return 0;
}

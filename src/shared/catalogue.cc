// The message catalogue: loading the index and looking texts up in the open file.
#include "shared/catalogue.h"

#include <string>

#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/little_endian.h"
#include "shared/catalogue_file.h"
#include "shared/dialogs.h"
#include "shared/globals.h"
#include "shared/utils.h"

namespace kolva {

std::array<TextIndexEntry, kTextIndexMax + 1> TextIndex{};
std::array<CategoryEntry, 7> CategoryTable{};
bool CatalogueOk = false;
bool ReportMissingTexts = false;

ShortText<50> ErrorInsert;
Text QuestionInsert;
Text HelpInsert;
ShortText<50> InfoInsert;
Text LabelInsert;

namespace {

constexpr std::size_t kInsertionMax = 80;
constexpr std::size_t kTailMax = 99;

File catalogueFile;
// Set while the catalogue's own error box is up: texts missing for that box (its button labels)
// are not reported again, which would open box after box.
bool reportingMissingText = false;
// Set by a lookup whose read of the file failed.
bool lookupReadFailed = false;
// Set when a failed read has been reported, cleared by the next read that succeeds: a catalogue on
// a disk that stays broken is reported once, not with every text the run looks up, and each
// failure after a good read is reported again. A failure inside the catalogue's own box is not
// reported (no box is opened from that box) and leaves the flag as it was, so the next failure
// outside the box is reported.
bool readFailureReported = false;

void ClearIndex() {
  TextIndex.fill({});
  CategoryTable.fill({});
}

void ReportMissing(char letter, std::uint16_t number) {
  if (!ReportMissingTexts || reportingMissingText) return;
  reportingMissingText = true;
  ShortText<80> message = "TEXTDAT not ok.:";
  message += std::string_view(&letter, 1);
  message += NumberText(number, 4);
  ShowTextBox("TEXTDAT-Fehler", message, 0);
  reportingMissingText = false;
}

}  // namespace

void LoadCatalogue(std::string_view folder) {
  std::string name(folder.substr(0, 20));
  name += "\\";
  name += kCatalogueFileName;
  name.resize(std::min<std::size_t>(name.size(), 29));

  ClearIndex();
  readFailureReported = false;
  if (catalogueFile.isOpen()) {
    FileClose(catalogueFile);
    ClearIoResult();
  }
  // The catalogue is only read.
  FileOpenForReading(catalogueFile, name, kCatalogueRecordSize);
  if (catalogueFile.isOpen()) FileSeek(catalogueFile, 0);
  IoStatus = IoResult();
  CatalogueOk = IoStatus == 0;
  if (!CatalogueOk) return;

  int categories = 0;  // categories met so far; the current one is categories - 1 in the table
  unsigned char lastLetter = 'A';
  std::size_t indexCount = 0;
  std::uint16_t running = 0;  // records of the current category
  bool readFailed = false;
  bool tooMany = false;
  std::uint8_t buf[kCatalogueRecordSize];
  while (!FileEof(catalogueFile)) {
    FileRead(catalogueFile, buf);
    if (IoResult() != 0) {
      readFailed = true;
      break;
    }
    if (indexCount == kTextIndexMax) {
      tooMany = true;
      break;
    }
    auto letter = buf[kCatalogueLetterOffset];
    if (letter > lastLetter) {
      ++categories;
      if (categories >= 2 && categories <= 8) CategoryTable[categories - 2].count = running;
      if (categories <= 7)
        CategoryTable[categories - 1].start = static_cast<std::uint16_t>(indexCount);
      lastLetter = letter;
      running = 0;
    }
    ++indexCount;
    ++running;
    TextIndex[indexCount].number = GetU16Le(buf + kCatalogueNumberOffset);
    TextIndex[indexCount].position = static_cast<std::uint16_t>(indexCount - 1);
  }
  ClearIoResult();
  if (tooMany) {
    ClearIndex();
    CatalogueOk = false;
    return;
  }
  if (readFailed) {
    CatalogueOk = false;
    return;
  }
  if (categories >= 1 && categories <= 7) CategoryTable[categories - 1].count = running;
  CatalogueOk = categories == 7;
}

void UnloadCatalogue() {
  if (catalogueFile.isOpen()) FileClose(catalogueFile);
  ClearIoResult();
  ClearIndex();
  CatalogueOk = false;
  readFailureReported = false;
}

bool FindText(char letter, std::uint16_t number, ShortText<164>& text) {
  ClearIoResult();
  text = "";
  lookupReadFailed = false;
  int category = CategoryOf(letter);
  if (category == 0) return false;
  const CategoryEntry& entry = CategoryTable[category - 1];
  std::size_t first = entry.start + 1u;
  std::size_t last = std::min<std::size_t>(entry.start + entry.count, kTextIndexMax);
  for (std::size_t i = first; i <= last; ++i) {
    if (TextIndex[i].number != number) continue;
    std::uint8_t buf[kCatalogueRecordSize];
    FileSeek(catalogueFile, TextIndex[i].position);
    FileRead(catalogueFile, buf);
    if (IoResult() != 0) {
      lookupReadFailed = true;
      return false;
    }
    readFailureReported = false;
    CatalogueRecord rec;
    DecodeCatalogueRecord(buf, rec);
    // The file may have changed since it was indexed.
    if (rec.letter != letter || rec.number != number) return false;
    text = rec.text;
    return true;
  }
  return false;
}

ShortText<164> InsertAtMarker(std::string_view text, std::string_view insertion) {
  auto marker = text.find("$$$");
  if (marker == std::string_view::npos) return ShortText<164>(text);
  ShortText<164> result(text.substr(0, marker));
  result += insertion.substr(0, kInsertionMax);
  result += text.substr(marker + 3).substr(0, kTailMax);
  return result;
}

ShortText<164> GetText(char letter, std::uint16_t number, std::string_view insertion) {
  // A copy: the slot behind insertion may be emptied by a box shown during the lookup.
  ShortText<kInsertionMax> kept(insertion);
  ShortText<164> text;
  if (!FindText(letter, number, text)) {
    // A missing help line is simply an empty line.
    if (letter == 'H') return {};
    if (lookupReadFailed) {
      if (readFailureReported || reportingMissingText || !ReportMissingTexts) return {};
      readFailureReported = true;
    }
    ReportMissing(letter, number);
    return {};
  }
  return InsertAtMarker(text, kept);
}

ShortText<80> ErrorText(std::uint16_t number) {
  ShortText<80> text = GetText('E', number, ErrorInsert);
  ErrorInsert = "";
  return text;
}

ShortText<164> QuestionText(std::uint16_t number) {
  ShortText<164> text = GetText('F', number, QuestionInsert);
  QuestionInsert = "";
  return text;
}

ShortText<164> InfoText(std::uint16_t number) {
  ShortText<164> text = GetText('I', number, InfoInsert);
  InfoInsert = "";
  return text;
}

ShortText<80> LabelText(std::uint16_t number) {
  ShortText<80> text = GetText('T', number, LabelInsert);
  LabelInsert = "";
  return text;
}

ShortText<80> TitleText(std::uint16_t number) {
  return GetText('U', number, "");
}

}  // namespace kolva

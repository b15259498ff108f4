// Fuzz target: the message catalogue text.txt, through the program's loader and lookups and
// through the tool's decompiler and compiler. The input is the whole file.
//
// Checked: the decompiled source of a file the decompiler accepts compiles and decompiles back to
// the same source; when that file holds all seven categories and at most 5000 records, the loader
// accepts it and every record is found by its letter and number with its own text. The catalogue's
// check agrees with the loader on every file, and on a file it finds sound every text the program
// asks for is found.
#include <string>

#include "fuzz_target.h"
#include "platform/io_result.h"
#include "shared/catalogue.h"
#include "shared/catalogue_check.h"
#include "shared/catalogue_file.h"
#include "shared/globals.h"
#include "support/temp_drive_map.h"

namespace {

using namespace kolva;
using fuzz::Require;

constexpr std::uint16_t kProbeNumbers[] = {0, 1, 32, 55, 9939, 65535};

// Whether the decompiled file holds all seven categories (the decompiler has checked the order).
bool HasAllCategories(std::string_view bytes) {
  std::string seen;
  for (std::size_t at = 0; at + kCatalogueRecordSize <= bytes.size(); at += kCatalogueRecordSize)
    if (seen.empty() || seen.back() != bytes[at]) seen += bytes[at];
  return seen == kCatalogueCategories;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string source;
  std::size_t offset = 0;
  std::string reason;
  const bool decompiled = DecompileCatalogue(input, source, &offset, &reason);
  if (decompiled) {
    std::string compiled;
    std::size_t line = 0;
    Require(CompileCatalogueSource(source, compiled, &line, &reason),
            "decompiled source does not compile: line " + std::to_string(line) + ": " + reason);
    std::string again;
    Require(DecompileCatalogue(compiled, again, &offset, &reason),
            "compiled source does not decompile: " + reason);
    Require(again == source, "source changed through compile and decompile");
  } else {
    Require(!reason.empty(), "decompiler refused the file without a reason");
  }

  test::TempDriveMap drives("c");
  drives.Put('c', "WKOLVAD/TDB/text.txt", input);
  LoadCatalogue("\\WKOLVAD\\TDB");
  Require(IoStatus == 0, "open of text.txt failed with " + std::to_string(IoStatus));
  // The check follows the load and the lookups: what it calls sound loads and gives every text the
  // program asks for.
  const CatalogueCheck check = CheckCatalogue(input);
  Require(check.loads == CatalogueOk, "the check and the load disagree on loading the file");
  if (check.faults.empty())
    for (const TextRef& t : RequiredCatalogueTexts()) {
      ShortText<164> text;
      Require(FindText(t.letter, t.number, text), "a text the check found is not found");
    }

  const bool sound =
      decompiled && HasAllCategories(input) && size / kCatalogueRecordSize <= kTextIndexMax;
  if (sound) {
    Require(CatalogueOk, "a sound catalogue was not accepted");
    for (std::size_t at = 0; at < size; at += kCatalogueRecordSize) {
      CatalogueRecord rec;
      DecodeCatalogueRecord(data + at, rec);
      ShortText<164> text;
      Require(FindText(rec.letter, rec.number, text),
              "record at offset " + std::to_string(at) + " not found");
      Require(text == rec.text,
              "record at offset " + std::to_string(at) + " found with a different text");
    }
  }

  // Lookups of every kind on whatever was loaded; none may fail the process.
  for (char letter : std::string("EFHIKTUZ"))
    for (std::uint16_t number : kProbeNumbers) {
      ShortText<164> text;
      FindText(letter, number, text);
      GetText(letter, number, "$$$ eingesetzt $$$");
    }
  ErrorInsert = "Fehler";
  InfoInsert = "Info";
  (void)ErrorText(1);
  (void)InfoText(32);
  (void)QuestionText(1);
  (void)LabelText(55);
  (void)TitleText(1);
  UnloadCatalogue();
  ClearIoResult();
  return 0;
}

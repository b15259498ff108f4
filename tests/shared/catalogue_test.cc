// Loading the message catalogue and looking texts up, with insertions and missing-text reports.
#include "shared/catalogue.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/faults.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/catalogue_check.h"
#include "shared/catalogue_file.h"
#include "shared/dialogs.h"
#include "shared/globals.h"
#include "support/host_files.h"
#include "support/program_run.h"
#include "support/shared_fixture.h"

namespace kolva {
namespace {

using test::ShownBoxes;

// Tests of the catalogue: loading it, finding texts by letter and number, filling in insertions
// and reporting missing texts. Source text is compiled into 94-byte records, or Record builds them
// singly where a test needs a layout of its own; the bytes become text.txt, which LoadCatalogue
// indexes. Results pass through globals: CatalogueOk and IoStatus tell how the load went,
// CategoryTable and TextIndex hold what it found, and the insertion slots and ReportMissingTexts
// steer the wrappers. A catalogue must therefore be in place before the load, and loaded before a
// lookup can succeed. Reports are read back from ShownBoxes.
std::string Record(char letter, std::uint16_t number, std::string_view text) {
  CatalogueRecord rec;
  rec.letter = letter;
  rec.number = number;
  rec.text = text;
  std::uint8_t buf[kCatalogueRecordSize];
  EncodeCatalogueRecord(rec, buf);
  // The length is given explicitly because a record may hold zero bytes, in the number's high byte
  // for instance, where a C string would end.
  return std::string(reinterpret_cast<const char*>(buf), sizeof buf);
}

// Turns a failed lookup into a marker string, so that a missing text and an empty one compare
// differently.
std::string Find(char letter, std::uint16_t number) {
  ShortText<164> text;
  if (!FindText(letter, number, text)) return "<none>";
  return text.str();
}

class CatalogueTest : public test::SharedTest {};

TEST_F(CatalogueTest, LoadsSevenCategoriesIntoIndexAndTable) {
  LoadSource(
      "E 9603 Dateifehler\nE 9602 Stopp\n"
      "F 9910 Anderes Laufwerk\n"
      "H 9650 Hilfe 0\nH 9651 Hilfe 1\n"
      "I 32 Fertig\n"
      "K 1 k\n"
      "T 9603 Abbrechen\nT 9608 Hilfe\nT 55  Mitglieder\n"
      "U 2300 Titel\n");
  const CategoryEntry want[7] = {{0, 2}, {2, 1}, {3, 2}, {5, 1}, {6, 1}, {7, 3}, {10, 1}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(CategoryTable[i].start, want[i].start) << i;
    EXPECT_EQ(CategoryTable[i].count, want[i].count) << i;
  }
  EXPECT_EQ(TextIndex[1].number, 9603);
  EXPECT_EQ(TextIndex[1].position, 0);
  EXPECT_EQ(TextIndex[11].number, 2300);
  EXPECT_EQ(TextIndex[11].position, 10);
  EXPECT_EQ(Find('E', 9602), "Stopp");
  // One blank ends the number in the source line; the second belongs to the text and must survive.
  EXPECT_EQ(Find('T', 55), " Mitglieder");
  EXPECT_EQ(Find('U', 2300), "Titel");
  EXPECT_EQ(Find('K', 1), "k");
  EXPECT_EQ(Find('H', 9651), "Hilfe 1");
  // 9604 lies between numbers that T does hold, so a near match must not be taken.
  EXPECT_EQ(Find('T', 9604), "<none>");
  EXPECT_EQ(Find('A', 1), "<none>");
}

TEST_F(CatalogueTest, LoadResultsForMissingEmptyAndIncompleteFiles) {
  LoadCatalogue("\\WKOLVAD\\TDB");  // no text.txt
  EXPECT_FALSE(CatalogueOk);
  // The two failures differ in IoStatus: 2 when the folder is there but the file is not, 3 when
  // the folder itself is missing.
  EXPECT_EQ(IoStatus, 2);
  LoadCatalogue("\\WKOLVAD\\NIX");
  EXPECT_FALSE(CatalogueOk);
  EXPECT_EQ(IoStatus, 3);

  PutCatalogue("");
  LoadCatalogue("\\WKOLVAD\\TDB");
  EXPECT_FALSE(CatalogueOk);
  // An empty file opens and reads without an error, so CatalogueOk alone shows that there is
  // nothing to use.
  EXPECT_EQ(IoStatus, 0);

  PutCatalogueSource("E 1 e\nF 1 f\nH 10 h\nI 1 i\nT 1 t\nU 1 u\n");  // no K
  LoadCatalogue("\\WKOLVAD\\TDB");
  // Six categories are as unacceptable as none: with K left out the load must fail although each
  // record is well formed.
  EXPECT_FALSE(CatalogueOk);

  // A short last record lies past the end of the file of records: the catalogue is the whole
  // records before it.
  std::string bytes;
  std::size_t line;
  std::string reason;
  ASSERT_TRUE(CompileCatalogueSource(test::kMinimalSource, bytes, &line, &reason));
  // Two bytes of a 94-byte record: the letter and half of the number.
  PutCatalogue(bytes + "U\x02");
  LoadCatalogue("\\WKOLVAD\\TDB");
  EXPECT_TRUE(CatalogueOk);
  // The partial record must not leave a pending I/O error behind for the next caller to trip over.
  EXPECT_EQ(PeekIoResult(), 0);
}

// Catalogues, sound and damaged, in one table, each loaded and checked. A sound one loads and gives
// every text the program asks for, whatever else it holds (the check notes that); a damaged one
// is refused by the load or lacks a text the program asks for. The check says which, as the load
// and the lookups find it.
TEST_F(CatalogueTest, CatalogueVariantsLoadOrAreRefusedAsTheCheckSays) {
  // The real catalogue, compiled once; the cases below are altered copies of it, so each differs
  // from a working file in one respect.
  std::string product;
  {
    std::size_t line = 0;
    std::string reason;
    ASSERT_TRUE(CompileCatalogueSource(test::ReadHostFile(test::SourcePath("media/catalogue.txt")),
                                       product, &line, &reason))
        << line << ": " << reason;
  }
  // The offset of the first record of that letter and number (there is one).
  auto at = [&](char letter, std::uint16_t number) {
    // Steps by whole records and compares the number low byte first, as it is stored: 9603 is
    // 0x2583, so the bytes are 0x83 and 0x25.
    for (std::size_t o = 0; o < product.size(); o += kCatalogueRecordSize)
      if (product[o] == letter && static_cast<std::uint8_t>(product[o + 1]) == (number & 0xFF) &&
          static_cast<std::uint8_t>(product[o + 2]) == (number >> 8))
        return o;
    // Offset 0 is returned only to let the test run on; the failure has been recorded by then.
    ADD_FAILURE() << letter << number;
    return std::size_t{0};
  };
  // Gives the size of the catalogue when the letter does not occur.
  auto firstOf = [&](char letter) {
    std::size_t o = 0;
    while (o < product.size() && product[o] != letter) o += kCatalogueRecordSize;
    return o;
  };
  // Cuts out exactly one record, so those behind it stay aligned to the record size.
  auto without = [&](std::size_t o) {
    return product.substr(0, o) + product.substr(o + kCatalogueRecordSize);
  };
  // The offset must be a multiple of the record size, otherwise all the records behind it would be
  // read shifted.
  auto insertAt = [&](std::size_t o, const std::string& rec) {
    return product.substr(0, o) + rec + product.substr(o);
  };
  // A text the program asks for that is not the first of its category: a record inserted before
  // it stays in the category.
  const std::uint16_t hidden = at('T', 9603) != firstOf('T') ? 9603 : 9608;
  // Kept so that one case can put it back behind the last U record. T is lower than U there, so it
  // opens no category, and a search among the T records does not reach it.
  const std::string t9603 = product.substr(at('T', 9603), kCatalogueRecordSize);
  std::string overlong = product;
  // Byte 3 of a record, after the letter and the two number bytes, is the text length; a text
  // field has only 90 bytes.
  overlong[at('I', 32) + 3] = static_cast<char>(200);
  // Grows until the record count is one above kTextIndexMax, the smallest catalogue that is too
  // large.
  std::string many = product;
  while (many.size() / kCatalogueRecordSize <= kTextIndexMax) many += Record('U', 60000, "u");
  struct Case {
    const char* what;
    std::string bytes;
    // True when the catalogue loads and gives all required texts. False covers both a refused load
    // and one that succeeds but leaves a required text out of reach.
    bool sound;
  } cases[] = {
      {"as compiled", product, true},
      {"a record before the first category", Record('A', 1, "a") + product, true},
      {"a later record of a number already given, after the first",
       insertAt(at('E', 9604), Record('E', 9603, "zweites")), true},
      {"a length byte above 90", overlong, true},
      {"a record of a lower letter inside a category", insertAt(at('I', 32), Record('B', 7, "b")),
       true},
      {"a record out of its category's place", product + Record('K', 3, "k"), true},
      {"a partial record at the end (an end-of-file mark)", product + "\x1A", true},
      {"no category U", product.substr(0, at('U', 2300)), false},
      {"an eighth category after U", product + Record('V', 1, "v"), false},
      {"an unknown letter opening a category", insertAt(firstOf('H'), Record('G', 1, "g")), false},
      {"more than 5000 records", many, false},
      {"a text the program asks for missing", without(at('T', 9603)), false},
      {"a text the program asks for hidden by a foreign record of its number",
       insertAt(at('T', hidden), Record('B', hidden, "b")), false},
      {"a text the program asks for out of its category's place", without(at('T', 9603)) + t9603,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The check works on the bytes alone; the real load and lookups that follow must agree with
    // its verdict.
    const CatalogueCheck check = CheckCatalogue(c.bytes);
    EXPECT_EQ(check.faults.empty(), c.sound) << ::testing::PrintToString(check.faults.size());
    PutCatalogue(c.bytes);
    LoadCatalogue("\\WKOLVAD\\TDB");
    // Compared with check.loads, not with sound: a catalogue lacking one text may load and still
    // be unsound.
    EXPECT_EQ(CatalogueOk, check.loads);
    // Starting from CatalogueOk makes a refused load count as texts not found, and the && then
    // skips the lookups.
    bool allFound = CatalogueOk;
    for (const TextRef& t : RequiredCatalogueTexts()) {
      ShortText<164> text;
      allFound = allFound && FindText(t.letter, t.number, text);
    }
    EXPECT_EQ(allFound, c.sound);
    // An altered catalogue that still works must at least draw a note; the unaltered one is not
    // held to this.
    if (c.sound && c.bytes != product) {
      EXPECT_FALSE(check.notes.empty());
    }
  }
}

// The backslash counts towards the twenty: it and the letters A to S remain of the 27 characters
// given. Only the folder with the shortened name is created, so the load succeeds only if the cut
// falls exactly there.
TEST_F(CatalogueTest, FolderIsCutToTwentyCharacters) {
  std::filesystem::create_directories(HostC("ABCDEFGHIJKLMNOPQRS"));
  PutCatalogueSource(test::kMinimalSource);
  std::filesystem::copy_file(HostC("WKOLVAD/TDB/text.txt"), HostC("ABCDEFGHIJKLMNOPQRS/text.txt"));
  LoadCatalogue("\\ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_TRUE(CatalogueOk);
  EXPECT_EQ(IoStatus, 0);
}

TEST_F(CatalogueTest, OpensReadOnlyWhateverTheOpenMode) {
  PutCatalogueSource(test::kMinimalSource);
  // Without write permission an ordinary user cannot open the file for reading and writing, which
  // is what open mode 2 asks for.
  ASSERT_EQ(chmod(HostC("WKOLVAD/TDB/text.txt").c_str(), 0444), 0);
  SetOpenMode(2);
  LoadCatalogue("\\WKOLVAD\\TDB");
  EXPECT_TRUE(CatalogueOk);
  EXPECT_EQ(IoStatus, 0);
  // The load may use another mode for its own open, but the caller's setting has to be as before.
  EXPECT_EQ(GetOpenMode(), 2);
}

TEST_F(CatalogueTest, FileStaysOpenForLookups) {
  LoadSource(test::kMinimalSource);
  // On POSIX systems a removed file stays readable through a descriptor that is still open, so the
  // lookup works only if the load kept its file open and does not open it by name again.
  std::filesystem::remove(HostC("WKOLVAD/TDB/text.txt"));
  EXPECT_EQ(Find('U', 1), "u");
}

TEST_F(CatalogueTest, DuplicateNumberGivesTheFirstInFileOrder) {
  // Built from single records to fix the order in the file: both texts carry I 7, and the search
  // has to stop at the first.
  std::string bytes = Record('E', 1, "e") + Record('F', 1, "f") + Record('H', 10, "h") +
                      Record('I', 7, "erste") + Record('I', 7, "zweite") + Record('K', 1, "k") +
                      Record('T', 1, "t") + Record('U', 1, "u");
  PutCatalogue(bytes);
  LoadCatalogue("\\WKOLVAD\\TDB");
  ASSERT_TRUE(CatalogueOk);
  EXPECT_EQ(Find('I', 7), "erste");
}

// The search is confined to the records of the letter's own category: 9608 is in the index, but
// under T.
TEST_F(CatalogueTest, NumberOfAnotherCategoryOnlyIsNotFound) {
  LoadSource("E 1 e\nF 1 f\nH 10 h\nI 1 i\nK 1 k\nT 9608 Hilfe\nU 1 u\n");
  EXPECT_EQ(Find('E', 9608), "<none>");
  EXPECT_EQ(Find('T', 9608), "Hilfe");
}

TEST_F(CatalogueTest, LowerLetterStaysInTheCurrentCategoryAndLettersBeforeEBelongNowhere) {
  std::string bytes = Record('A', 5, "a") + Record('E', 1, "e") + Record('F', 1, "f") +
                      Record('H', 10, "h") + Record('I', 1, "i") + Record('K', 1, "k") +
                      Record('T', 1, "t") + Record('E', 2, "e2 unter T") + Record('U', 1, "u");
  PutCatalogue(bytes);
  LoadCatalogue("\\WKOLVAD\\TDB");
  ASSERT_TRUE(CatalogueOk);
  // Positions count the A record too, although it belongs to no category.
  EXPECT_EQ(CategoryTable[0].start, 1);  // the A record precedes E
  // Only a higher letter opens a new category. The E behind T is lower, so it is counted with T,
  // and U then opens the seventh.
  EXPECT_EQ(CategoryTable[5].count, 2);  // T and the E behind it
  // Indexed under T, the E record's letter does not match either lookup.
  EXPECT_EQ(Find('E', 2), "<none>");
  EXPECT_EQ(Find('T', 2), "<none>");
  EXPECT_EQ(Find('A', 5), "<none>");
  EXPECT_EQ(Find('U', 1), "u");
}

TEST_F(CatalogueTest, MoreThanSevenCategoriesIsNotOk) {
  std::string bytes;
  std::size_t line;
  std::string reason;
  ASSERT_TRUE(CompileCatalogueSource(test::kMinimalSource, bytes, &line, &reason));
  PutCatalogue(bytes + Record('V', 1, "v") + Record('W', 1, "w"));
  LoadCatalogue("\\WKOLVAD\\TDB");
  EXPECT_FALSE(CatalogueOk);
  // The surplus letters must not spill into the last entry: U keeps its single record.
  EXPECT_EQ(CategoryTable[6].count, 1);
  // A lookup goes by the tables, not by CatalogueOk, so what was indexed before the surplus can
  // still be found.
  EXPECT_EQ(Find('U', 1), "u");
}

TEST_F(CatalogueTest, MoreThan5000RecordsIsNotLoaded) {
  std::string bytes = Record('E', 1, "e") + Record('F', 1, "f") + Record('H', 10, "h") +
                      Record('I', 1, "i") + Record('K', 1, "k") + Record('T', 1, "t");
  // Six records stand before these, and 6 + 4994 = 5000. The numbers run from 0 to 4993, so the
  // last one found proves that the index is filled to its end.
  for (int n = 0; n < 4994; ++n) bytes += Record('U', static_cast<std::uint16_t>(n), "u");
  PutCatalogue(bytes);
  LoadCatalogue("\\WKOLVAD\\TDB");
  ASSERT_TRUE(CatalogueOk);  // exactly 5000
  EXPECT_EQ(Find('U', 4993), "u");

  PutCatalogue(bytes + Record('U', 5000, "u"));
  LoadCatalogue("\\WKOLVAD\\TDB");
  EXPECT_FALSE(CatalogueOk);
  // Too many records is not an I/O error, so IoStatus stays 0 and CatalogueOk alone reports the
  // refusal.
  EXPECT_EQ(IoStatus, 0);
  // Nothing of the oversized file may be found, not even its first record.
  EXPECT_EQ(Find('E', 1), "<none>");
}

TEST_F(CatalogueTest, LengthByteAboveNinetyIsReadAsNinety) {
  std::string bytes;
  std::size_t line;
  std::string reason;
  ASSERT_TRUE(CompileCatalogueSource(test::kMinimalSource, bytes, &line, &reason));
  bytes[3 * 94 + 3] = static_cast<char>(200);  // I 1
  PutCatalogue(bytes);
  LoadCatalogue("\\WKOLVAD\\TDB");
  ASSERT_TRUE(CatalogueOk);
  std::string want("i");
  // The text is read as the full 90 bytes: the one letter and the 89 zero bytes that fill up the
  // field.
  want.append(89, '\0');
  EXPECT_EQ(Find('I', 1), want);
}

// The index still says that I 1 is at position 3, but the record there is now I 2. A lookup must
// compare the record it reads with what was asked for, or it would return the wrong text. U 1 has
// not changed and is still found.
TEST_F(CatalogueTest, FileChangedSinceLoadingFindsNothing) {
  LoadSource(test::kMinimalSource);
  std::string bytes;
  std::size_t line;
  std::string reason;
  ASSERT_TRUE(CompileCatalogueSource("E 1 e\nF 1 f\nH 10 h\nI 2 i\nK 1 k\nT 1 t\nU 1 u\n", bytes,
                                     &line, &reason));
  // Rewrites the same host file in place: the open descriptor sees the new bytes.
  std::FILE* f = std::fopen(HostC("WKOLVAD/TDB/text.txt").c_str(), "r+b");
  // Opening with "r+b" keeps the file itself; replacing it with a new one would leave the loaded
  // catalogue reading the old bytes.
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_EQ(Find('I', 1), "<none>");
  EXPECT_EQ(Find('U', 1), "u");
}

TEST_F(CatalogueTest, MarkerIsReplacedByTheInsertion) {
  LoadSource(
      "E 1 e\nF 1 f\nH 10 h\n"
      "I 9403 Das Laufwerk $$$: ist nicht bereit.\n"
      "I 9404 Zwei $$$ und $$$ Marken\n"
      "I 9405 Ohne Marke\n"
      "I 9406 $$$\n"
      "K 1 k\nT 1 t\nU 1 u\n");
  EXPECT_EQ(GetText('I', 9403, "E").str(), "Das Laufwerk E: ist nicht bereit.");
  // Only the first marker is filled; the second stays in the text as it is.
  EXPECT_EQ(GetText('I', 9404, "A").str(), "Zwei A und $$$ Marken");
  EXPECT_EQ(GetText('I', 9405, "A").str(), "Ohne Marke");
  // An empty insertion still removes the marker.
  EXPECT_EQ(GetText('I', 9403, "").str(), "Das Laufwerk : ist nicht bereit.");
  std::string hundred(100, 'x');
  ShortText<164> text = GetText('I', 9406, hundred);
  // An insertion is cut to 80 characters before it goes in, whatever the length of the text around
  // it.
  EXPECT_EQ(text.str(), std::string(80, 'x'));
  EXPECT_EQ(GetText('I', 9403, hundred).str(),
            "Das Laufwerk " + std::string(80, 'x') + ": ist nicht bereit.");
}

TEST_F(CatalogueTest, TextAfterTheMarkerIsCutTo99AndTheWholeTo164) {
  std::string tail(120, 't');
  // The 120 characters behind the marker are cut to 99, although the result, 101 long, is well
  // below 164.
  EXPECT_EQ(InsertAtMarker("A$$$" + tail, "i").str(), "Ai" + std::string(99, 't'));
  std::string head(70, 'h');
  ShortText<164> text = InsertAtMarker(head + "$$$" + std::string(20, 't'), std::string(90, 'i'));
  EXPECT_EQ(text.size(), 164u);
  // The insertion shrinks from 90 to 80 first; 70 + 80 leaves room for 14 of the 20 characters
  // behind the marker.
  EXPECT_EQ(text.str(), head + std::string(80, 'i') + std::string(14, 't'));
}

TEST_F(CatalogueTest, WrappersUseAndEmptyTheirSlots) {
  LoadSource(
      "E 5 Fehler $$$\nF 5 Frage $$$\nH 50 Hilfe $$$\nI 5 Info $$$\nK 1 k\n"
      "T 5 Text $$$\nU 5 Titel $$$\n");
  ErrorInsert = "a";
  QuestionInsert = "b";
  InfoInsert = "c";
  LabelInsert = "d";
  EXPECT_EQ(ErrorText(5).str(), "Fehler a");
  EXPECT_EQ(QuestionText(5).str(), "Frage b");
  EXPECT_EQ(InfoText(5).str(), "Info c");
  EXPECT_EQ(LabelText(5).str(), "Text d");
  // Titles have no slot of their own, so their marker is replaced by nothing.
  EXPECT_EQ(TitleText(5).str(), "Titel ");
  EXPECT_TRUE(ErrorInsert.empty());
  EXPECT_TRUE(QuestionInsert.empty());
  EXPECT_TRUE(InfoInsert.empty());
  EXPECT_TRUE(LabelInsert.empty());
  // A second lookup without refilling the slot inserts nothing.
  EXPECT_EQ(InfoText(5).str(), "Info ");
  // A 100-character question insertion reaches the text with 80.
  QuestionInsert = std::string(100, 'q');
  EXPECT_EQ(QuestionText(5).str(), "Frage " + std::string(80, 'q'));
}

// Error, label and title texts of 90 characters come back with 80. A question is not held to that
// limit: its one letter and 80 inserted characters give 81.
TEST_F(CatalogueTest, WrappersCutToTheirMaximum) {
  std::string ninety(90, 'x');
  LoadSource("E 5 " + ninety + "\nF 5 f$$$\nH 10 h\nI 5 i\nK 1 k\nT 5 " + ninety + "\nU 5 " +
             ninety + "\n");
  EXPECT_EQ(ErrorText(5).size(), 80u);
  EXPECT_EQ(LabelText(5).size(), 80u);
  EXPECT_EQ(TitleText(5).size(), 80u);
  QuestionInsert = std::string(80, 'q');
  EXPECT_EQ(QuestionText(5).size(), 81u);
}

TEST_F(CatalogueTest, MissingTextIsReportedWhileReportingIsOn) {
  LoadSource(test::kMinimalSource);
  ReportMissingTexts = true;
  EXPECT_TRUE(LabelText(55).empty());
  EXPECT_TRUE(ErrorText(9603).empty());
  ASSERT_EQ(ShownBoxes().size(), 2u);
  EXPECT_EQ(ShownBoxes()[0].title, "TEXTDAT-Fehler");
  // The number is padded with blanks to four places, so 55 has two in front and 9603 has none.
  EXPECT_EQ(ShownBoxes()[0].message, "TEXTDAT not ok.:T  55");
  EXPECT_EQ(ShownBoxes()[0].helpTopic, 0);
  EXPECT_EQ(ShownBoxes()[1].message, "TEXTDAT not ok.:E9603");
}

// A catalogue whose reads keep failing (a disk that stays broken) is reported with the first text
// it cannot give, not with every later one; a text that is simply missing is still reported.
TEST_F(CatalogueTest, LastingReadFaultIsReportedOnce) {
  LoadSource(test::kMinimalSource);
  ReportMissingTexts = true;
  std::string error;
  // The rule makes reads of the catalogue file fail from the first one on; it is set after loading
  // so that the load itself succeeds.
  ASSERT_TRUE(AddFault("read@*\\TEXT.TXT:1+:30", &error)) << error;
  EXPECT_TRUE(LabelText(1).empty());
  EXPECT_TRUE(ErrorText(1).empty());
  EXPECT_TRUE(InfoText(1).empty());
  // A number that is not in the index needs no read, so this is a missing text and not the same
  // fault again; it gets its own box.
  EXPECT_TRUE(LabelText(9603).empty());  // not in the catalogue at all
  ClearFaults();
  // Once the fault is gone the same catalogue works again without being reloaded.
  EXPECT_EQ(InfoText(1).str(), "i");
  ASSERT_EQ(ShownBoxes().size(), 2u);
  EXPECT_EQ(ShownBoxes()[0].message, "TEXTDAT not ok.:T   1");
  EXPECT_EQ(ShownBoxes()[1].message, "TEXTDAT not ok.:T9603");
}

// The catalogue's box asks for its own button labels as the information window does.
void BoxAskingItsLabels(std::string_view title, std::string_view message, std::uint16_t) {
  ShownBoxes().push_back({std::string(title), std::string(message), 0});
  LabelText(9603);
  LabelText(9608);
}

// Each failed read after a good one is reported; a failure that lasts once; one inside the
// catalogue's own box (its labels) is not, and silences nothing after it.
TEST_F(CatalogueTest, ReadFaultsAreReportedOncePerFailure) {
  struct Case {
    const char* what;
    std::uint16_t first;  // the label asked for first: T 1, or T 55, which is not there
    // Fault rules picking reads by their count: "1" is that read alone, "1+" that read and those
    // after it.
    std::vector<const char*> rules;
    std::vector<std::string> boxes;
  } cases[] = {
      // Reads: T 1 (1), the labels of its box (2, 3), I 1 (4), E 1 (5), the labels again (6, 7).
      {"two separate one-off faults",
       1,
       {"read@*\\TEXT.TXT:1:30", "read@*\\TEXT.TXT:5:30"},
       {"TEXTDAT not ok.:T   1", "TEXTDAT not ok.:E   1"}},
      {"one fault that lasts", 1, {"read@*\\TEXT.TXT:1+:30"}, {"TEXTDAT not ok.:T   1"}},
      // Reads: the labels of T 55's box (1, 2), I 1 (3), its box's labels (4, 5), E 1 (6).
      {"a one-off fault of the box's own label, then another",
       55,
       {"read@*\\TEXT.TXT:1:30", "read@*\\TEXT.TXT:3:30"},
       {"TEXTDAT not ok.:T  55", "TEXTDAT not ok.:I   1"}},
      {"a fault that lasts from the box's own label on",
       55,
       {"read@*\\TEXT.TXT:1+:30"},
       {"TEXTDAT not ok.:T  55", "TEXTDAT not ok.:I   1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so boxes of the case before would otherwise be counted again.
    ShownBoxes().clear();
    LoadSource(
        "E 1 e\nF 1 f\nH 10 h\nI 1 i\nK 1 k\nT 1 t\nT 9603 Abbrechen\nT 9608 Hilfe\nU 1 u\n");
    ReportMissingTexts = true;
    DialogProcs procs = HeadlessDialogProcs();
    procs.textBox = BoxAskingItsLabels;
    DialogProcs before = SetDialogProcs(procs);
    std::string error;
    // Added after the load, so that the reads are counted from the first label asked for, as the
    // cases list them.
    for (const char* rule : c.rules) ASSERT_TRUE(AddFault(rule, &error)) << error;
    LabelText(c.first);
    InfoText(1);
    ErrorText(1);
    // Faults and dialog procedures are put back before the next case, whose load would otherwise
    // meet the old rules.
    ClearFaults();
    SetDialogProcs(before);
    std::vector<std::string> shown;
    for (const auto& b : ShownBoxes()) shown.push_back(b.message);
    EXPECT_EQ(shown, c.boxes);
  }
}

// Letter H is exempt from reporting: an absent help line comes back empty even with reporting on.
TEST_F(CatalogueTest, MissingHelpLineIsEmptyAndNeverReported) {
  LoadSource(test::kMinimalSource);
  ReportMissingTexts = true;
  EXPECT_TRUE(GetText('H', 9999, "x").empty());
  EXPECT_TRUE(GetText('H', 11, "").empty());
  EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(CatalogueTest, SilentWithReportingOffAndBeforeLoading) {
  EXPECT_TRUE(LabelText(9603).empty());  // nothing loaded yet
  LoadSource(test::kMinimalSource);
  EXPECT_TRUE(LabelText(9603).empty());
  EXPECT_TRUE(ShownBoxes().empty());
  UnloadCatalogue();
  ReportMissingTexts = true;
  // After unloading, a text that the catalogue did hold counts as missing too.
  EXPECT_TRUE(InfoText(1).empty());  // the catalogue is gone: reported
  EXPECT_EQ(ShownBoxes().size(), 1u);
}

TEST_F(CatalogueTest, MissingLabelsOfTheErrorBoxAreReportedOnceNotAgainFromTheBox) {
  LoadSource(test::kMinimalSource);
  ReportMissingTexts = true;
  DialogProcs procs = HeadlessDialogProcs();
  procs.textBox = BoxAskingItsLabels;
  DialogProcs before = SetDialogProcs(procs);
  LabelText(9603);
  LabelText(9608);
  SetDialogProcs(before);
  // Each box asks for both missing labels again. Reported from there, they would open boxes
  // without end; only the two direct requests may show one.
  ASSERT_EQ(ShownBoxes().size(), 2u);
  EXPECT_EQ(ShownBoxes()[0].message, "TEXTDAT not ok.:T9603");
  EXPECT_EQ(ShownBoxes()[1].message, "TEXTDAT not ok.:T9608");
}

}  // namespace
}  // namespace kolva

// kolva-tool mkdata: synthetic product data of a given data version and size, for demos, tests and
// benchmarks. The keyed record files are written with the engine itself, through a drive map whose
// drive C is OUTDIR. The same arguments give the same bytes.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "conversion/bank_list.h"
#include "conversion/bankndb.h"
#include "conversion/keyed_build.h"
#include "conversion/masterrecord.h"
#include "conversion/mitdb.h"
#include "platform/cp1252.h"
#include "platform/drives.h"
#include "platform/io_result.h"
#include "tool.h"

namespace kolva::tool {
namespace {

namespace fs = std::filesystem;

// Makes up a consistent set of product files from one seeded random source. Run builds everything
// in memory first: bank list, members with their keys, then the master record. It writes the two
// plain files directly and the keyed files through KeyedFileBuilder, with OutputDrive mapping
// drive C to the output folder meanwhile. The bank file comes last because its in-use flags depend
// on the codes the stored members carry. Since all parts draw from the same Random, an added,
// removed or reordered draw changes everything generated after it.
constexpr char kHelp[] =
    "usage: kolva-tool mkdata OUTDIR --version V --members N [--banks M | --bank-list CSV]\n"
    "                         [--seed S]\n"
    "\n"
    "Writes synthetic product data into OUTDIR, laid out as the root of an installation drive\n"
    "(existing files of the same names are replaced, others left alone):\n"
    "\n"
    "  WKOLVAD/MIT/stamm.dat     the master record, DataVersion V (length byte and characters at\n"
    "                            offset 1123; more than 5 characters run over byte 1129); the\n"
    "                            error fields 0, SignalsOn 0, every other byte from the seed\n"
    "  WKOLVAD/MIT/mitdat.dat    N members (N from 0 to 65534), with the indexes mitdat.ix1\n"
    "                            (surname and first name in capitals, 25 characters, duplicates),\n"
    "                            mitdat.ix2 (a unique key of 4 characters, 0-9 and A-Z, in an\n"
    "                            order unrelated to the record numbers) and mitdat.ix3 (postal\n"
    "                            code, surname and first name, 33 characters, duplicates)\n"
    "  WKOLVAD/MIT/bankdat.dat   the bank file with bankdat.ix1: each distinct code of the list,\n"
    "                            then the codes members carry that the list lacks (empty name);\n"
    "                            in-use flag 1 where a member carries the code\n"
    "  WKOLVAD/TDB/bic.txt       the bank list: M entries of 49 bytes (default N / 4, at least\n"
    "                            20; at most 65534); the last of every 200 entries (of a list\n"
    "                            of 10 to 199 entries: the last entry) repeats an earlier code;\n"
    "                            with --bank-list, the list compiled from CSV (the format of\n"
    "                            kolva-tool bic compile), so that a medium built from the same\n"
    "                            CSV carries the bank list these members' codes come from\n"
    "\n"
    "Members: most have kind 3 at offset 61 and an empty name text at 272 (a conversion composes\n"
    "it); some surnames run to 25, 26 and more characters, a few are empty; three in four carry\n"
    "a bank code of the list, one in ten a code the list lacks, the rest none. The bytes the\n"
    "conversion steps change (455 to 464, the text at 465) hold old values. S (default 1) seeds\n"
    "everything.\n";

constexpr int kMaxEntries = 65534;
// The position of a character is its value in base 36, so A stands for 10 and Z for 35.
constexpr char kKeyDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Deterministic on every platform: the engine of <random> is, its distributions are not.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // Gives 0 to n - 1 and uses one draw; n must not be 0. The remainder favours small values very
  // slightly, which does not matter for sample data.
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(engine_()); }
  // v must not be empty. The result refers into v and is valid as long as v is unchanged.
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    return v[Below(static_cast<std::uint32_t>(v.size()))];
  }

 private:
  std::mt19937 engine_;
};

// Code page 1252 texts.
const std::vector<std::string> kSurnames = {
    "Müller",   "Schmidt",  "Schneider", "Fischer",    "Weber",   "Meyer",   "Becker",  "Wagner",
    "Schulz",   "Hoffmann", "Schäfer",   "Koch",       "Bauer",   "Richter", "Klein",   "Wolf",
    "Schröder", "Neumann",  "Schwarz",   "Zimmermann", "Braun",   "Krüger",  "Hofmann", "Hartmann",
    "Lange",    "Schmitt",  "Werner",    "Krause",     "Lehmann", "Köhler",  "Maier",   "Jäger"};
const std::vector<std::string> kFirstNames = {
    "Anna",    "Bernd",  "Claudia", "Dieter", "Elke",   "Frank",    "Gisela", "Hans-Jürgen",
    "Ingrid",  "Jörg",   "Karin",   "Lutz",   "Monika", "Norbert",  "Otto",   "Petra",
    "Rüdiger", "Sabine", "Thomas",  "Ursula", "Volker", "Waltraud", "Yvonne", "Zoë-Marie"};
const std::vector<std::string> kTowns = {
    "Entenhausen", "Musterstadt", "Beispielheim", "Nirgendwo", "Kleinkleckersdorf",
    "Bad Muster",  "Neustadt",    "Altdorf",      "Waldheim",  "Seeburg"};
// The empty text is deliberate input for the copy source field: about one member in eight gets it.
const std::vector<std::string> kNotes = {"Eintritt 1998, Abteilung Tennis",
                                         "Ehrenmitglied",
                                         "Jugend",
                                         "Passiv seit 2003",
                                         "Abteilung Turnen, Übungsleiter",
                                         "",
                                         "Familienbeitrag",
                                         "Beitrag halbjährlich"};

std::string Cp(const std::string& utf8) {
  std::string out;
  Utf8ToCp1252(utf8, out);
  return out;
}

// Converting the tables before use makes one byte one character, which the length limits and cuts
// further down rely on.
std::vector<std::string> CpList(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const auto& s : utf8) out.push_back(Cp(s));
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = UpperCp1252(c);
  return s;
}

// n counts the given first character: n = 8 and first = '9' give a 9 followed by seven random
// digits, using seven draws.
std::string Digits(Random& rng, int n, char first) {
  std::string s(1, first);
  while (static_cast<int>(s.size()) < n) s += static_cast<char>('0' + rng.Below(10));
  return s;
}

// The -1 in members and banks means "not given", which 0 cannot express because it is an allowed
// count.
struct Options {
  std::string outDir;
  std::string version;  // code page 1252
  long members = -1;
  long banks = -1;
  std::string bankList;  // CSV of the bank list; empty: the list is made up
  std::uint32_t seed = 1;
};

int Usage(const std::string& what) {
  return UsageError("mkdata", what, kHelp);
}

constexpr ToolOption kOptions[] = {
    {"--version", "V"}, {"--members", "N"},     {"--banks", "M"},
    {"--seed", "S"},    {"--bank-list", "CSV"},
};

// Returns 0 when the arguments are usable, else the exit status.
int ParseOptions(const std::vector<std::string>& args, Options& o) {
  ToolArgs a;
  if (int status = ReadToolArgs(args, kOptions, "mkdata", kHelp, a)) return status;
  if (a.words.empty()) return Usage("no OUTDIR given");
  if (a.words.size() > 1) return Usage("unexpected argument '" + a.words[1] + "'");
  o.outDir = a.words[0];
  const std::string* version = a.Value("--version");
  if (!version) return Usage("--version is required");
  // MasterRecordBytes stores the length in a single byte, hence at most 255. The limit applies
  // after conversion, so an umlaut counts once.
  if (!Utf8ToCp1252(*version, o.version) || o.version.size() > 255)
    return Usage("--version '" + *version +
                 "': not a text of at most 255 code page 1252 characters");
  if (const std::string* seed = a.Value("--seed");
      seed && !ParseRanged<std::uint32_t>(*seed, 0, UINT32_MAX, o.seed))
    return Usage("--seed '" + *seed + "': not a number");
  // Both counts share one range check; the pointer in the pair stores the result in the matching
  // field of o.
  for (auto [name, count] : {std::pair{"--members", &o.members}, std::pair{"--banks", &o.banks}}) {
    const std::string* v = a.Value(name);
    if (v && !ParseRanged<long>(*v, 0, kMaxEntries, *count))
      return Usage(std::string(name) + " '" + *v + "': not a number from 0 to " +
                   std::to_string(kMaxEntries));
  }
  if (const std::string* list = a.Value("--bank-list")) o.bankList = *list;
  if (o.members < 0) return Usage("--members is required");
  // Has to come before the default below, after which banks is no longer negative and would look
  // as if it had been given.
  if (!o.bankList.empty() && o.banks >= 0)
    return Usage("--banks and --bank-list exclude each other");
  // 400 members give 100 entries, 40 members give 20. With a CSV list the value is a placeholder
  // that Run replaces by the size of the list.
  if (o.banks < 0) o.banks = o.members / 4 < 20 ? 20 : o.members / 4;
  return 0;
}

std::vector<BankListEntry> MakeBankList(Random& rng, long count, int* duplicates) {
  std::vector<BankListEntry> list;
  std::set<std::string> codes;
  const std::vector<std::string> towns = CpList(kTowns);
  const std::vector<std::string> kinds = {"Sparkasse", "Volksbank", "Raiffeisenbank", "Bank"};
  *duplicates = 0;
  // Length of the stretch that ends in a repeated code. 450 entries use 200 and repeat at the
  // 200th and 400th; 50 entries use 50 and repeat at the last.
  const long block = count < 200 ? count : 200;
  for (long i = 0; i < count; ++i) {
    BankListEntry e;
    // The test for 10 comes first for two reasons: with count 0 the block is 0 and must not
    // divide, and the pick from earlier entries needs a list that is not empty.
    if (count >= 10 && (i + 1) % block == 0) {
      e = list[rng.Below(static_cast<std::uint32_t>(list.size()))];
      e.name += " Filiale";
      ++*duplicates;
    } else {
      // Draws again until the code is new. The first digit is 1 to 8, which keeps these codes
      // apart from those starting with 9 that MakeMember invents. With some 80 million possible
      // codes and at most 65534 entries, the loop ends quickly.
      do {
        e.code = Digits(rng, 8, static_cast<char>('1' + rng.Below(8)));
      } while (!codes.insert(e.code).second);
      e.bic = "MUST" + std::string("ZZ") + Digits(rng, 2, '0') + "XXX";
      e.name = rng.Pick(kinds);
      e.name += " " + rng.Pick(towns);
    }
    // "Raiffeisenbank Kleinkleckersdorf" has 32 characters and becomes "Raiffeisenbank
    // Kleinklecker". A name that already fills 27 loses the added " Filiale" again, so such a
    // repeat differs from its source in nothing.
    e.name = e.name.substr(0, 27);
    list.push_back(e);
  }
  return list;
}

// The entries of a compiled bank list; duplicates counts the codes that come again.
std::vector<BankListEntry> BankListOf(const std::string& records, int* duplicates) {
  std::vector<BankListEntry> list = DecodeBankList(records);
  std::set<std::string> codes;
  *duplicates = 0;
  // The first appearance of a code is not counted: a code listed three times adds 2. The list
  // itself keeps its repeats.
  for (const BankListEntry& e : list)
    if (!codes.insert(e.code).second) ++*duplicates;
  return list;
}

// One member before it is stored: the record bytes and the text of its three index keys.
// MakeMember fills key1 and key3; key2 follows in Run once the order of all members is drawn.
struct Member {
  std::array<std::uint8_t, kMemberRecordSize> record{};
  std::string key1;
  std::string key2;
  std::string key3;
};

// A surname of the tables, sometimes a double name long enough for the composition's edge cases.
std::string Surname(Random& rng, const std::vector<std::string>& surnames) {
  // Rolls 0 and 1 (2 in 100) give an empty surname, 2 to 11 (10 in 100) a long one, the rest a
  // plain one from the table.
  std::uint32_t roll = rng.Below(100);
  if (roll < 2) return "";
  std::string s = rng.Pick(surnames);
  if (roll < 12) {
    while (s.size() < 25) s += "-" + rng.Pick(surnames);
    // The loop above ends at 25 or more characters, and this only shortens: with a drawn length of
    // 27 a name of 31 is cut to 27, while one of 26 stays as it is.
    std::size_t length = 25 + rng.Below(6);  // 25 to 30 characters
    if (s.size() > length) s.resize(length);
  }
  return s;
}

Member MakeMember(Random& rng, const std::vector<BankListEntry>& list,
                  std::vector<std::string>& foreign) {
  static const std::vector<std::string> surnames = CpList(kSurnames);
  static const std::vector<std::string> firstNames = CpList(kFirstNames);
  static const std::vector<std::string> towns = CpList(kTowns);
  static const std::vector<std::string> notes = CpList(kNotes);
  Member m;
  // Random bytes go in first and the fields are set over them, so bytes without a setter below
  // hold noise that depends on the seed. Moving this down would destroy the fields.
  for (auto& b : m.record) b = rng.Byte();
  std::string surname = Surname(rng, surnames);
  std::string first = rng.Pick(firstNames);
  SetFieldText(m.record, kMemberNamePart1Field, surname);
  // Seven in ten get kMemberKindComposedName, the others 1 or 2.
  m.record[kMemberKindOffset] =
      rng.Below(10) < 7 ? kMemberKindComposedName : static_cast<std::uint8_t>(1 + rng.Below(2));
  SetFieldText(m.record, kMemberNamePart2Field, first);

  std::string code;
  // Of 20 rolls, 0 to 14 take a listed code, 15 and 16 an unlisted one, and 17 to 19 none. With an
  // empty list (--banks 0), rolls 0 to 14 fall through to the unlisted branch. Rounding the half
  // up keeps a list of one entry usable: (1 + 1) / 2 = 1.
  std::uint32_t roll = rng.Below(20);
  if (roll < 15 && !list.empty()) {
    // Members use the first half of the list's codes; the rest of the list is not used.
    code = list[rng.Below(static_cast<std::uint32_t>((list.size() + 1) / 2))].code;
  } else if (roll < 17) {
    // foreign is shared by all members, so unlisted codes recur: a new one is added when there are
    // none yet and otherwise one time in four. The code picked next need not be the new one, so
    // some may end up with no member.
    if (foreign.empty() || rng.OneIn(4)) foreign.push_back(Digits(rng, 8, '9'));
    code = rng.Pick(foreign);
  }
  SetFieldText(m.record, kMemberBankCodeField, code);

  // One member in five gets a ready name. For the others just the length byte is cleared, which
  // makes the text empty while noise stays behind it.
  if (rng.Below(5) == 0)
    SetFieldText(m.record, kMemberNameField, "Fa. " + surname + " " + rng.Pick(towns));
  else
    m.record[kMemberNameField.offset] = 0;
  SetFieldText(m.record, kMemberCopySourceField, rng.Pick(notes));
  m.record[kMemberStep2FlagOffset] = static_cast<std::uint8_t>(1 + rng.Below(2));
  m.record[kMemberStep3FlagOffset] = static_cast<std::uint8_t>(1 + rng.Below(2));
  SetFieldText(m.record, kMemberCopyTargetField, "alt");

  std::string postal = Digits(rng, 5, static_cast<char>('0' + rng.Below(10)));
  // key1 has a space between the names and key3 has none: Müller, Anna at 12345 gives "MÜLLER
  // ANNA" and "12345MÜLLERANNA". An empty surname leaves key1 starting with the space.
  m.key1 = Upper(surname + " " + first);
  m.key3 = postal + Upper(surname + first);
  return m;
}

// Writes n in base 36 with four digits, last digit first: 36 gives "0010" and 65533, the highest
// number used, gives "1EKD". Four digits have room for 1679616 values, so different numbers give
// different keys, as the index without duplicates needs.
std::string Key2(std::uint32_t n) {
  std::string k(4, '0');
  for (int i = 3; i >= 0; --i) {
    k[static_cast<std::size_t>(i)] = kKeyDigits[n % 36];
    n /= 36;
  }
  return k;
}

std::string MasterRecordBytes(Random& rng, const std::string& version) {
  std::string r(kMasterRecordSize, '\0');
  for (char& c : r) c = static_cast<char>(rng.Byte());
  // The error code takes two bytes and the location below four. They are cleared after the random
  // fill, which would otherwise show up as a recorded error.
  for (std::size_t i : {kLastErrorKindOffset, kLastErrorCodeOffset, kLastErrorCodeOffset + 1})
    r[i] = 0;
  for (std::size_t i = 0; i < 4; ++i) r[kLastErrorLocationOffset + i] = 0;
  r[kSignalsOnOffset] = 0;
  // The length byte comes first, then the characters. Equal lengths in replace keep the record
  // size; a long version overwrites the bytes behind the field, so this stays the last step.
  r[kDataVersionOffset] = static_cast<char>(version.size());
  r.replace(kDataVersionOffset + 1, version.size(), version);
  return r;
}

// A drive map in a temporary folder whose drive C is the output folder; removed on destruction.
class OutputDrive {
 public:
  bool Open(const fs::path& outDir, std::string* error) {
    std::string tmpl = (fs::temp_directory_path() / "kolva-mkdata-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so tmpl holds the real folder name afterwards.
    if (!mkdtemp(tmpl.data())) {
      *error = "cannot make a temporary drive map";
      return false;
    }
    // Set only once the folder exists, so the destructor has nothing to delete if creation failed.
    map_ = tmpl;
    std::error_code ec;
    // The target is made absolute because a relative link would be resolved from the temporary
    // folder, not from the current one.
    fs::create_directory_symlink(fs::absolute(outDir), map_ / "c", ec);
    // If the link fails, the map is not loaded and error is still empty; the general message then
    // fills in.
    if (ec || !LoadDriveMap(map_.string(), error)) {
      if (error->empty()) *error = "cannot map the output folder as a drive";
      return false;
    }
    ChangeDir("C:\\");
    return IoResult() == 0;
  }
  ~OutputDrive() {
    std::error_code ec;
    // remove_all deletes the link "c" itself and does not follow it, so the output folder keeps
    // its files. Errors are dropped, since a destructor has nobody to report to.
    if (!map_.empty()) fs::remove_all(map_, ec);
  }

 private:
  fs::path map_;
};

int Run(const std::vector<std::string>& args) {
  Options o;
  if (int status = ParseOptions(args, o)) return status;
  const fs::path out(o.outDir);
  const fs::path mit = out / "WKOLVAD" / "MIT";
  const fs::path tdb = out / "WKOLVAD" / "TDB";
  std::error_code ec;
  fs::create_directories(mit, ec);
  fs::create_directories(tdb, ec);
  // The folders are tested instead of ec, which accepts folders that already existed and catches a
  // plain file in their place.
  if (!fs::is_directory(mit) || !fs::is_directory(tdb))
    return Fail(o.outDir, "cannot create the folders WKOLVAD/MIT and WKOLVAD/TDB");

  // The one source of randomness. The draws run in a fixed order: bank list, members, key order,
  // master record. A CSV list uses no draws, so the same seed then gives other members than a
  // made-up list.
  Random rng(o.seed);
  int duplicates = 0;
  std::vector<BankListEntry> list;
  if (o.bankList.empty()) {
    list = MakeBankList(rng, o.banks, &duplicates);
  } else {
    std::string records;
    if (int status = CompileBankList(o.bankList, records)) return status;
    list = BankListOf(records, &duplicates);
    o.banks = static_cast<long>(list.size());
  }
  std::vector<std::string> foreign;
  std::vector<Member> members;
  members.reserve(static_cast<std::size_t>(o.members));
  for (long i = 0; i < o.members; ++i) members.push_back(MakeMember(rng, list, foreign));
  // The ix2 keys: a permutation of 0..N-1, so that the visit order jumps through the data file.
  std::vector<std::uint32_t> order(members.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  // Fisher-Yates shuffle: each place from the last down to the second is swapped with a random
  // place at or before it. It is written out because the draws of std::shuffle may differ between
  // libraries. No member or just one leaves nothing to do.
  for (std::size_t i = order.size(); i > 1; --i)
    std::swap(order[i - 1], order[rng.Below(static_cast<std::uint32_t>(i))]);
  for (std::size_t i = 0; i < members.size(); ++i) {
    // The key goes into the record as well as into key2, so that the data file and its second
    // index agree.
    members[i].key2 = Key2(order[i]);
    SetFieldText(members[i].record, kMemberKey2Field, members[i].key2);
  }
  std::string master = MasterRecordBytes(rng, o.version);

  if (!WriteWholeFile((mit / "stamm.dat").string(), master))
    return Fail((mit / "stamm.dat").string(), "cannot be written");
  if (!WriteWholeFile((tdb / "bic.txt").string(), EncodeBankList(list)))
    return Fail((tdb / "bic.txt").string(), "cannot be written");

  // Declared at function level so that the mapping outlasts both builder blocks below.
  OutputDrive drive;
  std::string error;
  if (!drive.Open(out, &error)) return Fail(o.outDir, error);

  // Bank codes found in the stored members; they decide the in-use flags and which unlisted codes
  // get a bank record.
  std::set<std::string> carried;
  {
    KeyedFileBuilder files(MemberEngine, kMemberDataPath, kMemberRecordSize);
    // The last argument permits duplicates: names may repeat in the first and third index, the
    // second has unique keys.
    int ix1 = files.AddIndex(kMemberIndex1Path, kMemberKey1Length, true);
    int ix2 = files.AddIndex(kMemberIndex2Path, kMemberKey2Length, false);
    int ix3 = files.AddIndex(kMemberIndex3Path, kMemberKey3Length, true);
    for (Member& m : members) {
      // Append returns the record's number, which all three index entries must carry to lead back
      // to this record.
      std::int32_t n = files.Append(m.record.data());
      files.Insert(ix1, m.key1, n);
      files.Insert(ix2, m.key2, n);
      files.Insert(ix3, m.key3, n);
      // The code is read back from the record, so carried holds it in the form the data file has.
      std::string code(FieldText(m.record, kMemberBankCodeField).head(kBankCodeLength).view());
      if (!code.empty()) carried.insert(code);
    }
    if (!files.Finish()) return Fail(o.outDir, files.Error());
  }

  long bankRecords = 0;
  {
    KeyedFileBuilder files(BankEngine, kBankDataPath, kBankRecordSize);
    int ix = files.AddIndex(kBankIndexPath, kBankCodeLength, false);
    std::set<std::string> stored;
    auto add = [&](const std::string& code, const std::string& name) {
      // The bank index takes no duplicates, so the first entry for a code wins and a later "
      // Filiale" entry adds no record.
      if (!stored.insert(code).second) return;
      std::array<std::uint8_t, kBankRecordSize> record{};
      SetFieldText(record, kBankCodeField, code);
      SetFieldText(record, kBankNameField, name);
      record[kBankInUseOffset] = carried.count(code) ? 1 : 0;
      files.Insert(ix, code, files.Append(record.data()));
      ++bankRecords;
    };
    // Listed codes go first and keep their names. An invented code that also appears in a CSV list
    // is then skipped by add instead of getting a second record without a name.
    for (const BankListEntry& e : list) add(e.code, e.name);
    for (const std::string& code : foreign)
      if (carried.count(code)) add(code, "");
    // Finish is checked for this builder too, as its failure means that the bank file or its index
    // is not complete.
    if (!files.Finish()) return Fail(o.outDir, files.Error());
  }

  std::printf(
      "%s: data version \"%s\", %ld members, %ld bank list entries (%d repeating an earlier "
      "code), %ld bank records\n",
      o.outDir.c_str(), Cp1252ToUtf8(o.version).c_str(), o.members, o.banks, duplicates,
      bankRecords);
  return 0;
}

const Subcommand kMkdata("mkdata", "synthetic product data of a data version and size", kHelp, Run);

}  // namespace
}  // namespace kolva::tool

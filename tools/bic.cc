// kolva-tool bic: compiles the bank list bic.txt (conversion/bank_list.h) from CSV, and back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/bank_list.h"
#include "platform/cp1252.h"
#include "platform/text.h"
#include "tool.h"

namespace kolva::tool {
namespace {

constexpr char kHelp[] =
    "usage: kolva-tool bic compile CSV BICFILE\n"
    "       kolva-tool bic decompile BICFILE\n"
    "\n"
    "compile    reads CSV (UTF-8, fields separated by ';', a field may be double-quoted with \"\"\n"
    "           for a quote) and writes the bank list BICFILE: one 49-byte record per row.\n"
    "           Columns: bank code (at most 8 bytes), BIC (at most 11), bank name (at most 27\n"
    "           bytes in code page 1252). A first row 'bankleitzahl;bic;name' is a header; blank\n"
    "           lines and lines starting with '#' are skipped.\n"
    "decompile  prints BICFILE as CSV with that header.\n";

constexpr std::string_view kHeader = "bankleitzahl;bic;name";

// Splits one line in a single pass, with quoted telling whether ';' is text or a separator. The
// line a;"b;""c""" gives the two fields a and b;"c". False means a quote was still open at the
// end, so a quoted field cannot run over several lines.
bool ParseCsvLine(const std::string& line, std::vector<std::string>& fields) {
  // Starts with one empty field, so a; yields two fields, the second empty.
  fields.assign(1, "");
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        // Skips the second quote of the pair, which would otherwise close the field.
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      // A quote may also open in the middle of a field: ab"c;d" gives abc;d.
      quoted = true;
    } else if (c == ';') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return !quoted;
}

// The reverse of ParseCsvLine for one field: A"B becomes "A""B", and text without ';' or a quote
// stays as it is.
std::string CsvField(const std::string& s) {
  if (s.find_first_of(";\"") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// Sets records only after the whole CSV has passed; on a fault the caller's string is left as it
// was.
int CompileBankList(const std::string& csvPath, std::string& records) {
  std::ifstream in(csvPath, std::ios::binary);
  if (!in) return Fail(csvPath, "cannot be read");
  std::vector<BankListEntry> entries;
  std::string line;
  std::size_t lineNumber = 0;
  bool first = true;
  std::vector<std::string> fields;
  while (std::getline(in, line)) {
    ++lineNumber;
    // getline removes only the line feed. A carriage return left in place would end up in the bank
    // name and keep the header from matching.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string where = csvPath + ":" + std::to_string(lineNumber);
    // The first test is also true for an empty line, so line[0] is read only when there is one.
    // Skipped lines still count in lineNumber.
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    // Skipped lines do not clear first, so the header may follow comments. Further down it counts
    // as data and fails, as "bankleitzahl" has 12 bytes and a bank code at most 8.
    bool header = first && line == kHeader;
    first = false;
    if (header) continue;
    if (!ParseCsvLine(line, fields)) return Fail(where, "unclosed double quote");
    // With the counts equal, index f below is valid for both fields and kBankListFields.
    if (fields.size() != std::size(kBankListFields))
      return Fail(where,
                  "expected 3 fields (bank code;BIC;name), found " + std::to_string(fields.size()));
    BankListEntry& entry = entries.emplace_back();
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const BankListField& field = kBankListFields[f];
      std::string& cp = entry.*field.text;
      std::size_t bad = 0;
      if (!Utf8ToCp1252(fields[f], cp, &bad))
        return Fail(where, std::string(field.what) +
                               " has a character outside code page 1252 at byte " +
                               std::to_string(bad));
      const auto width = static_cast<std::size_t>(field.field.width);
      // Measured after conversion, where a character takes one byte: an umlaut counts 1 here,
      // though it takes 2 in UTF-8.
      if (cp.size() > width)
        return Fail(where, std::string(field.what) + " '" + fields[f] + "' is " +
                               std::to_string(cp.size()) + " bytes, more than " +
                               std::to_string(width));
      // Only the bank code is required; BIC and name may be empty. The member pointer tells which
      // column this is.
      if (field.text == &BankListEntry::code && cp.empty()) return Fail(where, "empty bank code");
    }
  }
  records = EncodeBankList(entries);
  return 0;
}

namespace {

int Compile(const std::string& csvPath, const std::string& bicPath) {
  std::string records;
  if (int status = CompileBankList(csvPath, records)) return status;
  if (!WriteWholeFile(bicPath, records)) return Fail(bicPath, "cannot be written");
  return 0;
}

int Decompile(const std::string& bicPath) {
  std::string bytes;
  if (!ReadWholeFile(bicPath, bytes)) return Fail(bicPath, "cannot be read");
  constexpr std::size_t kEntrySize = kBankListEntrySize;
  // A file of 100 bytes holds two records and 2 bytes over, reported at offset 98. An empty file
  // passes and prints the header alone.
  if (bytes.size() % kEntrySize != 0)
    return Fail(bicPath, "offset " + std::to_string(bytes.size() - bytes.size() % kEntrySize) +
                             ": " + std::to_string(bytes.size() % kEntrySize) +
                             " bytes after the last whole 49-byte record");
  std::string out = std::string(kHeader) + "\n";
  BankListEntryBytes record{};
  for (std::size_t at = 0; at < bytes.size(); at += kEntrySize) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kEntrySize, record.begin());
    // Has to come before decoding, which relies on the stored lengths. The length byte sits at the
    // field's offset; in the second record, at is 49 and the message says entry 2.
    if (const BankListField* f = OverlongBankListField(record))
      return Fail(bicPath, "offset " +
                               std::to_string(at + static_cast<std::size_t>(f->field.offset)) +
                               ": entry " + std::to_string(at / kEntrySize + 1) + ": " + f->what +
                               " length " +
                               std::to_string(record[static_cast<std::size_t>(f->field.offset)]) +
                               ", more than " + std::to_string(f->field.width));
    const BankListEntry entry = DecodeBankListEntry(record);
    for (const BankListField& f : kBankListFields) {
      // Compares addresses to leave out the separator before the first field, so f must stay a
      // reference.
      if (&f != kBankListFields) out += ';';
      out += CsvField(Cp1252ToUtf8(entry.*f.text));
    }
    out += '\n';
  }
  // Written by length, so a zero byte in a field does not cut the output short.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Run(const std::vector<std::string>& args) {
  ToolArgs a;
  if (int status = ReadToolArgs(args, {}, "bic", kHelp, a)) return status;
  const std::vector<std::string>& w = a.words;
  // The word counts include the action itself.
  if (w.size() == 3 && w[0] == "compile") return Compile(w[1], w[2]);
  if (w.size() == 2 && w[0] == "decompile") return Decompile(w[1]);
  return UsageError("bic", "expected compile CSV BICFILE or decompile BICFILE", kHelp);
}

const Subcommand kBic("bic", "compile the bank list bic.txt from CSV, and back", kHelp, Run);

}  // namespace
}  // namespace kolva::tool

// kolva-tool textdat: compiles the message catalogue text.txt from its UTF-8 source, and back.
#include <cstdio>
#include <string>
#include <vector>

#include "shared/catalogue_file.h"
#include "tool.h"

namespace kolva::tool {
namespace {

// Converts the message catalogue between its editable source form and its fixed-record form. Both
// directions read the whole input into memory, convert it there and produce output only once the
// conversion has succeeded. The format rules sit in the shared catalogue functions; this code
// handles files, words and error messages.
constexpr char kHelp[] =
    "usage: kolva-tool textdat compile SOURCE TEXTFILE\n"
    "       kolva-tool textdat decompile TEXTFILE\n"
    "\n"
    "compile    reads SOURCE (UTF-8, one text a line: category letter, number, text; blank lines\n"
    "           and lines starting with '#' are skipped) and writes the catalogue TEXTFILE\n"
    "           (94-byte records, categories in the order E F H I K T U, code page 1252).\n"
    "decompile  prints the source form of TEXTFILE on standard output.\n"
    "\n"
    "A text is everything after the single blank that follows its number, at most 90 bytes in\n"
    "code page 1252. Bad input gets one line naming the file and the line (or byte offset) and\n"
    "exit status 1.\n";

// A faulty source leaves an existing TEXTFILE as it was, since the file is opened only after all
// records are built. The converter's line number is joined to the path, giving messages of the
// form SOURCE:12: reason.
int Compile(const std::string& sourcePath, const std::string& textPath) {
  std::string source;
  if (!ReadWholeFile(sourcePath, source)) return Fail(sourcePath, "cannot be read");
  std::string bytes;
  std::size_t line = 0;
  std::string reason;
  if (!CompileCatalogueSource(source, bytes, &line, &reason))
    return Fail(sourcePath + ":" + std::to_string(line), reason);
  if (!WriteWholeFile(textPath, bytes)) return Fail(textPath, "cannot be written");
  return 0;
}

int Decompile(const std::string& textPath) {
  std::string bytes;
  if (!ReadWholeFile(textPath, bytes)) return Fail(textPath, "cannot be read");
  std::string source;
  std::size_t offset = 0;
  std::string reason;
  if (!DecompileCatalogue(bytes, source, &offset, &reason))
    return Fail(textPath, "offset " + std::to_string(offset) + ": " + reason);
  // Written by length, so a '%' or a zero byte in a text passes through unchanged.
  std::fwrite(source.data(), 1, source.size(), stdout);
  return 0;
}

int Run(const std::vector<std::string>& args) {
  ToolArgs a;
  if (int status = ReadToolArgs(args, {}, "textdat", kHelp, a)) return status;
  const std::vector<std::string>& w = a.words;
  // The word count is tested before w is indexed, so an empty command line falls through to the
  // usage error, as does a known action with the wrong number of words.
  if (w.size() == 3 && w[0] == "compile") return Compile(w[1], w[2]);
  if (w.size() == 2 && w[0] == "decompile") return Decompile(w[1]);
  return UsageError("textdat", "expected compile SOURCE TEXTFILE or decompile TEXTFILE", kHelp);
}

const Subcommand kTextdat("textdat", "compile the message catalogue text.txt, and back", kHelp,
                          Run);

}  // namespace
}  // namespace kolva::tool

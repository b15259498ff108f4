// kolva-tool textdat: compiles the message catalogue text.txt from its UTF-8 source, and back.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "shared/catalogue_file.h"
#include "tool.h"

namespace kolva::tool {
namespace {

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

int Compile(const std::string& sourcePath, const std::string& textPath) {
  std::string source;
  if (!ReadWholeFile(sourcePath, source)) return Fail(sourcePath, "cannot be read");
  std::string bytes;
  std::size_t line = 0;
  std::string reason;
  if (!CompileCatalogueSource(source, bytes, &line, &reason))
    return Fail(sourcePath + ":" + std::to_string(line), reason);
  std::ofstream out(textPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return Fail(textPath, "cannot be written");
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
  std::fwrite(source.data(), 1, source.size(), stdout);
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[0] == "compile") return Compile(args[1], args[2]);
  if (args.size() == 2 && args[0] == "decompile") return Decompile(args[1]);
  std::fputs(kHelp, stderr);
  return 2;
}

const Subcommand kTextdat("textdat", "compile the message catalogue text.txt, and back", kHelp,
                          Run);

}  // namespace
}  // namespace kolva::tool

// kolva-tool inspect catalogue FILE: the records of text.txt by category, and what the catalogue's
// check finds (shared/catalogue_check.h): damage on standard error with status 1, sound deviations
// as note lines with status 0.
#include <cstdio>
#include <string>
#include <vector>

#include "examine.h"
#include "shared/catalogue_check.h"
#include "shared/catalogue_file.h"
#include "tool.h"

namespace kolva::tool {

int InspectCatalogue(const std::vector<std::string>& args) {
  constexpr char kUsage[] = "usage: kolva-tool inspect catalogue FILE\n";
  ToolArgs a;
  if (int status = ReadToolArgs(args, {}, "inspect catalogue", kUsage, a)) return status;
  if (a.words.size() != 1) return UsageError("inspect catalogue", "expected FILE", kUsage);
  const std::string& path = a.words[0];
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return Fail(path, "cannot be read");

  const CatalogueCheck check = CheckCatalogue(bytes);
  for (const CatalogueFault& f : check.faults)
    Fail(path, "offset " + std::to_string(f.offset) + ": " + f.what);
  std::printf("%s: %zu records of %zu bytes\n", path.c_str(), check.records, kCatalogueRecordSize);
  // Sound deviations from the files textdat compiles: one line each; the file stays sound.
  for (const CatalogueFault& n : check.notes)
    std::printf("%s: note: offset %zu: %s\n", path.c_str(), n.offset, n.what.c_str());
  for (std::size_t cat = 0; cat < check.categories.size(); ++cat) {
    const CatalogueCategoryCount& c = check.categories[cat];
    std::printf("  %c  %5zu", kCatalogueCategories[cat], c.records);
    if (c.records > 0) std::printf("  numbers %u..%u", c.lowest, c.highest);
    std::printf("\n");
  }
  return check.faults.empty() ? 0 : 1;
}

}  // namespace kolva::tool

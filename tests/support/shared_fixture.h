// Test fixture of the shared services: a fresh drive map with an empty drive C (current, at its
// root), a catalogue compiled from source into C:\WKOLVAD\TDB\text.txt, and dialog procs that
// record every box instead of showing it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shared/dialogs.h"

namespace kolva::testing {

struct ShownBox {
  std::string title;
  std::string message;
  std::uint16_t helpTopic = 0;
};

// A run of kolva-tool: exit status and standard output and error together.
struct ToolRun {
  int status = -1;
  std::string out;
};
ToolRun RunTool(const std::string& args);

// The bytes of a host file ("" when missing), and a host file written whole.
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& bytes);

// Boxes shown through ShowTextBox since the fixture started (or Clear()).
std::vector<ShownBox>& ShownBoxes();

class SharedTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host path of rel below drive C's root.
  std::string HostC(std::string_view rel) const;
  // Writes bytes to C:\WKOLVAD\TDB\text.txt (host file).
  void PutCatalogue(std::string_view bytes) const;
  // Compiles source with the catalogue compiler of kolva-tool textdat into text.txt.
  void PutCatalogueSource(std::string_view source) const;
  // PutCatalogueSource and LoadCatalogue("\WKOLVAD\TDB"); expects CatalogueOk.
  void LoadSource(std::string_view source) const;

  std::string dir_;
  DialogProcs saved_{};
};

// Seven categories, one text each, for catalogues that only need to be well-formed.
extern const char kMinimalSource[];

}  // namespace kolva::testing

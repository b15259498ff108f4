// Fixture of the shared services' tests: a fresh drive map whose drive C (current, at its root)
// holds C:\WKOLVAD\TDB, a catalogue compiled from source into text.txt there, and a text box that
// records every box instead of showing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_drive_map.h"

namespace kolva::test {

struct ShownBox {
  std::string title;
  std::string message;
  std::uint16_t helpTopic = 0;
};

// Boxes shown through ShowTextBox since the fixture started.
std::vector<ShownBox>& ShownBoxes();

class SharedTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Host path of rel below drive C's root.
  std::string HostC(std::string_view rel) const { return map_.Host('c', rel); }
  // Writes bytes to C:\WKOLVAD\TDB\text.txt (host file).
  void PutCatalogue(std::string_view bytes) const;
  // Compiles source with the catalogue compiler of kolva-tool textdat into text.txt.
  void PutCatalogueSource(std::string_view source) const;
  // PutCatalogueSource and LoadCatalogue("\WKOLVAD\TDB"); expects CatalogueOk.
  void LoadSource(std::string_view source) const;

  TempDriveMap map_;
  const std::string& dir_ = map_.dir();  // the drive map's folder, for files beside the drives
};

// Compiles source with the catalogue compiler of kolva-tool textdat into C:\WKOLVAD\TDB\text.txt of
// the drive map in mapDir (host folder); a source the compiler refuses fails the test.
void PutCatalogueSource(const std::string& mapDir, std::string_view source);

// Seven categories, one text each, for catalogues that only need to be well-formed.
extern const char kMinimalSource[];

}  // namespace kolva::test

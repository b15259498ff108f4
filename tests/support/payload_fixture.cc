// A drive map with a medium on D: and the product's tree on C:.
#include "support/payload_fixture.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/globals.h"

namespace kolva::test {

// Builds archives in memory as a directory block and a data stream, writes them out as two files,
// and runs the extraction against them. The directory's first byte is both the entry count and the
// index of the next free entry, so names and chunks must be added in the same order. During a run
// the hooks append to one event list, which keeps the order of calls across different hooks.
void ArchiveBytes::Add(std::string_view name, const std::vector<std::string>& chunks) {
  std::size_t i = directory[0];
  std::uint8_t* e = directory.data() + 1 + i * kArchiveEntrySize;
  e[0] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), e + 1);
  // The chunk count is stored low byte first, and so is each chunk's length below: 300 becomes 44,
  // then 1.
  e[61] = static_cast<std::uint8_t>(chunks.size() & 0xFF);
  e[62] = static_cast<std::uint8_t>(chunks.size() >> 8);
  for (const std::string& c : chunks) {
    data += static_cast<char>(c.size() & 0xFF);
    data += static_cast<char>(c.size() >> 8);
    data += c;
  }
  directory[0] = static_cast<std::uint8_t>(i + 1);
}

void ArchiveBytes::AddUnnamed() {
  // Only the count moves; the entry's own bytes stay as they are, zero in a fresh directory.
  directory[0] = static_cast<std::uint8_t>(directory[0] + 1);
}

void PayloadTest::SetUp() {
  ASSERT_EQ(mkdir(Host("d/SETUP").c_str(), 0755), 0);
  SetupSourceDir = "D:\\SETUP\\";
  // Parents come before their subfolders, since each call makes one folder.
  for (const char* folder : {"\\WKOLVAD", "\\WKOLVAD\\MIT", "\\WKOLVAD\\TDB", "\\WKOLVAD\\EXPORT",
                             "\\WKOLVAD\\SEPA", "\\WKOLVAD\\BILDER", "\\WKOLVAD\\SPOOL"}) {
    MakeDir(folder);
    ASSERT_EQ(IoResult(), 0) << folder;
  }
}

void PayloadTest::WriteArchiveTo(const ArchiveBytes& a, const std::string& hostDir) {
  WriteHostFile(hostDir + "/k_olvaD.000", std::string(a.directory.begin(), a.directory.end()));
  WriteHostFile(hostDir + "/k_olvaD.dat", a.data);
}

void PayloadTest::Extract() {
  ExtractHooks hooks;
  hooks.showStatus = [this](std::string_view t) { events_.push_back("status " + Cp1252ToUtf8(t)); };
  hooks.pause = [this](std::int32_t ms) { events_.push_back("pause " + std::to_string(ms)); };
  hooks.showWaitCursor = [this] { events_.push_back("wait"); };
  hooks.showNormalCursor = [this] { events_.push_back("normal"); };
  hooks.startProgramFrame = [this] {
    events_.push_back("frame");
    // The text is read while the frame hook runs, so a test can tell that it was on disk by then
    // and not just at the end.
    catalogueAtFrameStart_ = ReadHostFile(Host("c/WKOLVAD/TDB/text.txt"));
    // The hook returns nothing; the frame's outcome goes back through the global RunOk.
    RunOk = frameSucceeds_;
  };
  hooks.showMessage = [this](std::string_view t) {
    events_.push_back("message " + Cp1252ToUtf8(t));
  };
  ExtractArchive(hooks);
}

int PayloadTest::OpenDescriptors() {
  int n = 0;
  // The count includes the descriptor the iterator itself holds on the folder, so compare two
  // results of this function rather than expecting an exact number.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace kolva::test

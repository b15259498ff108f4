// A sandbox drive map with a medium on D: and the target tree on C:.
#include "payload_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp1252.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/globals.h"

namespace kolva::test {

void ArchiveBytes::Add(std::string_view name, const std::vector<std::string>& chunks) {
  std::size_t i = directory[0];
  std::uint8_t* e = directory.data() + 1 + i * kArchiveEntrySize;
  e[0] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), e + 1);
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
  directory[0] = static_cast<std::uint8_t>(directory[0] + 1);
}

std::string Content(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

HostLock::HostLock(const std::string& hostPath) {
  int ready[2];
  if (pipe(ready) != 0) std::abort();
  pid_ = fork();
  if (pid_ == 0) {
    int fd = open(hostPath.c_str(), O_RDONLY);
    if (fd < 0 || flock(fd, LOCK_SH) != 0) _exit(1);
    char one = 1;
    if (write(ready[1], &one, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char got = 0;
  EXPECT_EQ(read(ready[0], &got, 1), 1) << "could not lock " << hostPath;
  close(ready[0]);
}

HostLock::~HostLock() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void PayloadTest::SetUp() {
  char dir[] = "/tmp/kolva-payload-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  root_ = dir;
  std::filesystem::create_directories(Host("c"));
  std::filesystem::create_directories(Host("d/SETUP"));
  LoadDrives("");
  SetupSourceDir = "D:\\SETUP\\";
  for (const char* folder : {"\\WKOLVAD", "\\WKOLVAD\\MIT", "\\WKOLVAD\\TDB", "\\WKOLVAD\\EXPORT",
                             "\\WKOLVAD\\SEPA", "\\WKOLVAD\\BILDER", "\\WKOLVAD\\SPOOL"}) {
    MakeDir(folder);
    ASSERT_EQ(IoResult(), 0) << folder;
  }
  SetOpenMode(2);
  RunOk = false;
  IoStatus = 0;
}

void PayloadTest::TearDown() {
  std::error_code ec;
  for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
}

void PayloadTest::LoadDrives(const std::string& ini) {
  WriteHost(Host("drives.ini"), ini);
  std::string error;
  ASSERT_TRUE(LoadDriveMap(root_, &error)) << error;
  ChangeDir("C:\\");
  ASSERT_EQ(IoResult(), 0);
}

void PayloadTest::WriteArchiveTo(const ArchiveBytes& a, const std::string& hostDir) {
  WriteHost(hostDir + "/k_olvaD.000", std::string(a.directory.begin(), a.directory.end()));
  WriteHost(hostDir + "/k_olvaD.dat", a.data);
}

void PayloadTest::Extract() {
  ExtractHooks hooks;
  hooks.showStatus = [this](std::string_view t) { events_.push_back("status " + Cp1252ToUtf8(t)); };
  hooks.pause = [this](std::int32_t ms) { events_.push_back("pause " + std::to_string(ms)); };
  hooks.showWaitCursor = [this] { events_.push_back("wait"); };
  hooks.showNormalCursor = [this] { events_.push_back("normal"); };
  hooks.startProgramFrame = [this] {
    events_.push_back("frame");
    catalogueAtFrameStart_ = ReadHost(Host("c/WKOLVAD/TDB/text.txt"));
    RunOk = frameSucceeds_;
  };
  hooks.showMessage = [this](std::string_view t) {
    events_.push_back("message " + Cp1252ToUtf8(t));
  };
  ExtractArchive(hooks);
}

std::string PayloadTest::ReadHost(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void PayloadTest::WriteHost(const std::string& hostPath, const std::string& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool PayloadTest::HostExists(const std::string& hostPath) {
  return std::filesystem::exists(hostPath);
}

int PayloadTest::OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace kolva::test

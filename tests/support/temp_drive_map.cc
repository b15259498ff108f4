// Temporary drive maps for tests.
#include "temp_drive_map.h"

#include <ftw.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/io_result.h"

namespace kolva::testing {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

void MakeParents(const std::string& path) {
  for (std::size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

}  // namespace

TempDriveMap::TempDriveMap(std::string_view letters, std::string_view ini) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kolva-drives-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
  for (char c : letters) mkdir((dir_ + "/" + c).c_str(), 0755);
  Reload(ini);
}

TempDriveMap::~TempDriveMap() {
  ClearFaults();
  nftw(dir_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDriveMap::Host(char drive, std::string_view rel) const {
  std::string p = dir_ + "/" + static_cast<char>(drive | 0x20);
  if (!rel.empty()) p += "/" + std::string(rel);
  return p;
}

void TempDriveMap::Put(char drive, std::string_view rel, std::string_view bytes) const {
  std::string p = Host(drive, rel);
  MakeParents(p);
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

std::string TempDriveMap::Get(char drive, std::string_view rel) const {
  std::ifstream in(Host(drive, rel), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void TempDriveMap::Reload(std::string_view ini) {
  std::string path = dir_ + "/drives.ini";
  if (ini.empty()) {
    std::remove(path.c_str());
  } else {
    std::ofstream(path, std::ios::trunc) << ini;
  }
  std::string error;
  if (!LoadDriveMap(dir_, &error)) throw std::runtime_error(error);
  SetOpenMode(2);
  ClearIoResult();
  ClearFaults();
}

bool UserXattrsWork(const std::string& dir) {
  std::string probe = dir + "/.xattr-probe";
  std::ofstream(probe) << "";
  bool ok = setxattr(probe.c_str(), "user.kolva-probe", "1", 1, 0) == 0;
  std::remove(probe.c_str());
  return ok;
}

}  // namespace kolva::testing

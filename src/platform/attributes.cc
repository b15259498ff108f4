// DOS attributes from user.DOSATTRIB and the permission bits.
#include "platform/attributes.h"

#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>

namespace kolva {
namespace {

constexpr const char* kXattr = "user.DOSATTRIB";
constexpr int kStoredBits = kFaHidden | kFaSysFile | kFaArchive;

// The attribute's value, or -1 when there is none or it is not hex text.
int ReadDosAttrib(const std::string& hostPath) {
  char buf[32];
  ssize_t n = getxattr(hostPath.c_str(), kXattr, buf, sizeof buf - 1);
  if (n <= 0) return -1;
  buf[n] = 0;
  char* end = nullptr;
  long v = std::strtol(buf, &end, 16);  // accepts "0x" in front
  if (end == buf || v < 0) return -1;
  return static_cast<int>(v);
}

}  // namespace

int DosAttributes(const std::string& hostPath, std::string_view name, const struct stat& st) {
  int attr = 0;
  bool dir = S_ISDIR(st.st_mode);
  if (dir) attr |= kFaDirectory;
  int stored = ReadDosAttrib(hostPath);
  if (stored >= 0) {
    attr |= stored & kStoredBits;
  } else {
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= kFaHidden;
    if (!dir) attr |= kFaArchive;
  }
  if (!dir && IsReadOnly(st)) attr |= kFaReadOnly;
  return attr;
}

bool SetDosAttributes(const std::string& hostPath, int attr) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "0x%x", attr & (kFaHidden | kFaSysFile | kFaArchive));
  return setxattr(hostPath.c_str(), kXattr, buf, static_cast<std::size_t>(n), 0) == 0;
}

}  // namespace kolva

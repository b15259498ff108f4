// DOS attributes of host files: hidden and system from the extended attribute user.DOSATTRIB,
// read-only from the permission bits.
//
// user.DOSATTRIB holds ASCII hex text without a terminating zero, as Linux programs that keep DOS
// attributes write it: "0x2" hidden, "0x4" system, "0x6" both, 0x20 archive; its read-only bit is
// ignored, read-only follows the permission bits only. Without the attribute a name that begins
// with a dot counts as hidden and a plain file carries the archive bit.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace kolva {

// The attribute bits of an entry, as the original platform numbers them.
enum FileAttr : int {
  kFaReadOnly = 0x01,
  kFaHidden = 0x02,
  kFaSysFile = 0x04,
  kFaVolumeId = 0x08,
  kFaDirectory = 0x10,
  kFaArchive = 0x20,
  kFaAnyFile = 0x3F,
};

// A file no one may write (no write bit for anyone). The process runs as root, which the kernel
// lets write anyway, so the layer checks this itself.
inline bool IsReadOnly(const struct stat& st) {
  return (st.st_mode & 0222) == 0;
}

// FileAttr bits of the entry at hostPath whose last name is name (code page 1252).
int DosAttributes(const std::string& hostPath, std::string_view name, const struct stat& st);

// Writes user.DOSATTRIB as "0x%x" of the hidden, system and archive bits; false when the file
// system refuses extended attributes.
bool SetDosAttributes(const std::string& hostPath, int attr);

}  // namespace kolva

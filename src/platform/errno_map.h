// Host errors as the original platform's result codes: the one place where errno becomes a code.
#pragma once

namespace kolva {

// What the failing host call was doing; a few errors map differently for reads and writes.
enum class IoContext { Read, Write, Other };

// ENOENT 2, ENOTDIR 3, EACCES/EPERM/EISDIR 5, EROFS 19, EWOULDBLOCK/EBUSY 32, ENOSPC/EDQUOT/EFBIG
// 101 on a write (112 otherwise), EIO 30 on a read / 29 on a write / 31 otherwise, EMFILE/ENFILE
// 4, EBADF 6, EEXIST 183, ENOTEMPTY 145, EXDEV 17, ENAMETOOLONG 206, EINVAL 87; anything else 5.
int ErrnoToIoCode(int err, IoContext ctx);

}  // namespace kolva

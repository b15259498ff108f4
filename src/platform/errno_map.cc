// errno to result code.
#include "platform/errno_map.h"

#include <cerrno>

#include "platform/io_result.h"

namespace kolva {

// A stateless switch turns a host errno into a result code; ctx matters only for the space errors
// and EIO. The caller must read errno before another call, such as close, can overwrite it.
int ErrnoToIoCode(int err, IoContext ctx) {
  switch (err) {
    case 0:
      return kIoOk;
    case ENOENT:
      return kIoFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kIoAccessDenied;
    case EROFS:
      return kIoWriteProtected;
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY:
      return kIoSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ctx == IoContext::Write ? kIoWriteFailed : kIoDiskFull;
    case EIO:
      // In files.cc a failed ftruncate passes Write like a failed pwrite, while open and rename
      // pass Other.
      return ctx == IoContext::Read    ? kIoReadFault
             : ctx == IoContext::Write ? kIoWriteFault
                                       : kIoGeneralFailure;
    case EMFILE:
    case ENFILE:
      return kIoTooManyOpenFiles;
    case EBADF:
      return kIoInvalidHandle;
    case EEXIST:
      return kIoAlreadyExists;
    case ENOTEMPTY:
      return kIoDirNotEmpty;
    case EXDEV:
      return kIoNotSameDevice;
    case ENAMETOOLONG:
      return kIoFilenameTooLong;
    case EINVAL:
      return kIoInvalidParameter;
    default:
      // An unlisted errno still gives a failure code, so callers testing for nonzero do not take
      // it for success.
      return kIoAccessDenied;
  }
}

}  // namespace kolva

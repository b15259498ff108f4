// The pending result code of file operations.
#include "platform/io_result.h"

namespace kolva {
namespace {

int g_pending = 0;

}  // namespace

int IoResult() {
  int code = g_pending;
  g_pending = 0;
  return code;
}

int PeekIoResult() {
  return g_pending;
}

void SetIoFailure(int code) {
  g_pending = code;
}

void ClearIoResult() {
  g_pending = 0;
}

}  // namespace kolva

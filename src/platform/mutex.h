// Named mutexes: lock files in the mutex folder, held by an exclusive flock for the process's life.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io_result.h"

namespace kolva {

// GetLastError's code for a name in use: the platform's "already exists".
constexpr std::uint32_t kErrorAlreadyExists = kIoAlreadyExists;

// The folder from --mutex-dir, KOLVA_MUTEX_DIR or ${XDG_RUNTIME_DIR:-/tmp}/kolva-mutex-UID.
void SetMutexDir(const std::string& dir);
std::string MutexDir();

// CreateMutexA with initial ownership: returns a handle (> 0), or 0 when the lock file cannot be
// made. LastError() then gives 183 when another process (or another handle of this one) holds any
// flock on that name's file, else 0 or the failure; the handle is valid in both cases, as the
// original's was. The lock file is opened close-on-exec and never deleted.
int CreateNamedMutex(std::string_view name);
std::uint32_t LastError();
void CloseNamedMutex(int handle);

}  // namespace kolva

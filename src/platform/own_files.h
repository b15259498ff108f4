// The files this process created: told apart from the files that were there before the run, or
// that another program wrote, by the host file's identity (its device and inode), whatever name
// or spelling leads to it now.
#pragma once

#include <string>
#include <string_view>

namespace kolva {

// The file open on fd was created, or created over, by this process (FileCreate, FileOverwrite).
void NoteOwnFile(int fd);
// True when the Windows path names a plain file that this process created. A path that cannot be
// resolved or stat'ed is no such file.
bool IsOwnFile(std::string_view path);
// The host file is about to be deleted by this process: it is no longer one of its files.
void ForgetOwnFile(const std::string& hostPath);
// Forgets every file noted (for tests that run many installations in one process).
void ForgetOwnFiles();

}  // namespace kolva

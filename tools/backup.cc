// kolva-tool backup: writes a backup set from a data folder by every rule of the encoding, and
// lists, verifies and extracts sets (formats in src/backup/backupset.h and setblock.h).
#include "backup.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backup/backupset.h"
#include "tool.h"

namespace kolva::tool {
namespace {

// Routes the first word after "backup" to one of four actions and holds what those actions share:
// usage errors, argument reading, set file names and read-only file mapping. kBackup joins this
// help text to Run, and whatever an action returns becomes Run's own result. The same text also
// goes to UsageError and ReadToolArgs, so a wrong call of any action is answered from one place. A
// new action needs a branch in Run as well as its lines here.
constexpr char kHelp[] =
    "usage: kolva-tool backup create DATADIR SETDIR NUMBER [--file NAME:SIZE:KEYED]...\n"
    "                                [--stamp S]\n"
    "       kolva-tool backup list SETDIR\n"
    "       kolva-tool backup verify SETDIR NUMBER\n"
    "       kolva-tool backup extract SETDIR NUMBER OUTDIR\n"
    "\n"
    "A backup set NUMBER (0..99999; the product numbers its sets 1..9999, the seed set is 0) is\n"
    "the two files SETDIR/MITnnnnn.W01 (the set header) and SETDIR/MITnnnnn.001 (the blocks).\n"
    "\n"
    "create   writes set NUMBER from every file of DATADIR, restored later as\n"
    "         \\WKOLVAD\\MIT\\ + the name in upper case; STAMM.DAT first, then the product's\n"
    "         keyed files, then the rest by name. The product's files are known:\n"
    "           STAMM.DAT 3024, MITDAT.DAT 507, MITDAT.IX1 481, MITDAT.IX2 187,\n"
    "           MITDAT.IX3 593, BANKDAT.DAT 52, BANKDAT.IX1 243 (all but STAMM.DAT keyed\n"
    "           record files);\n"
    "         any other file needs --file NAME:SIZE:KEYED (its record size; KEYED 1 for a keyed\n"
    "         record file whose first record is its 14-byte header, else 0), which also\n"
    "         overrides a known one. --stamp S stores the backup stamp S (default 0). At most\n"
    "         50 files; each file's size must be a whole number of records.\n"
    "list     prints every set in SETDIR: its files' sizes and times, the header's entries.\n"
    "verify   checks set NUMBER with the restore's own checker and says one of three things:\n"
    "         sound              status 0: the restore takes the set as create writes it;\n"
    "         sound, with notes  status 0, one line \"FILE: note: ...\" per way the set differs\n"
    "                            from what create writes (a longer header file, another\n"
    "                            progress divisor, a data file longer than its blocks, records\n"
    "                            stored with their trailing zeros, ...); the restore rebuilds\n"
    "                            it exactly as stored; a set without STAMM.DAT, which the\n"
    "                            setup does not restore, is a note too;\n"
    "         damaged            status 1, one line per fault naming the file, entry or block\n"
    "                            and offset: exactly what the restore refuses, as it would\n"
    "                            write wrong data or lose records (counts or lengths past a\n"
    "                            block, a length above the record size, more than 50 files,\n"
    "                            a data file shorter than its blocks, a block without records,\n"
    "                            stored paths outside \\WKOLVAD\\MIT\\ or stored twice).\n"
    "extract  decodes set NUMBER into OUTDIR, one file per entry as the restore rebuilds it.\n"
    "         Notes are printed as verify prints them; a damaged set is reported as verify\n"
    "         does, and nothing is written.\n";

// The words {"verify", "sets", "12"} become rest {"sets", "12"} and go to BackupVerify, so no
// action sees its own name. Action names match exactly, lower case included.
int Run(const std::vector<std::string>& args) {
  // This test has to stay first: args.begin() + 1 below is not valid on an empty vector.
  if (args.empty()) return BackupUsage("no action given");
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "create") return BackupCreate(rest);
  if (args[0] == "list") return BackupList(rest);
  if (args[0] == "verify") return BackupVerify(rest);
  if (args[0] == "extract") return BackupExtract(rest);
  return BackupUsage("unknown action '" + args[0] + "'");
}

}  // namespace

const Subcommand kBackup("backup", "write, list, verify and extract backup sets", kHelp, Run);

// kHelp is local to this file, so the actions in other files reach the usage text through this
// function. They can return its result directly as their status.
int BackupUsage(const std::string& what) {
  return UsageError("backup", what, kHelp);
}

int ReadBackupArgs(const std::vector<std::string>& args, std::span<const ToolOption> table,
                   ToolArgs& out) {
  return ReadToolArgs(args, table, "backup", kHelp, out);
}

// The result is a bool, so the status of BackupUsage is dropped here and a caller has to return 2
// itself after false.
bool ParseSetNumber(const std::string& text, std::uint32_t& number) {
  if (ParseRanged<std::uint32_t>(text, 0, kMaxSetNameNumber, number)) return true;
  BackupUsage("NUMBER " + text + ": not a set number of 0 to 99999");
  return false;
}

// Number 12 with ".W01" gives "MIT00012.W01". The view is copied into a string while the temporary
// it comes from still exists; keeping the view past this statement would leave it dangling.
std::string SetFileName(std::uint32_t number, std::string_view extension) {
  return std::string(SetName(number).view()) + std::string(extension);
}

bool MappedFile::Open(const std::string& path, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  // Type and size are taken from the open descriptor, so they belong to the very file that is
  // mapped. A folder can be opened for reading too, and S_ISREG turns it away.
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // mmap refuses a length of 0, so an empty file skips it and succeeds with base_ null and size_
  // 0.
  if (ok && st.st_size > 0) {
    void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ok = p != MAP_FAILED;
    // The fields change only on success, which keeps MAP_FAILED away from the destructor.
    if (ok) {
      base_ = p;
      size_ = static_cast<std::size_t>(st.st_size);
    }
  }
  // The mapping stays valid without the descriptor, so it is closed here on success and failure
  // alike.
  close(fd);
  if (!ok) *error = "cannot be read as a plain file";
  return ok;
}

// Ends every view taken from View(), so the object must outlive them. base_ is null after an empty
// file or a failed Open, and then there is nothing to unmap.
MappedFile::~MappedFile() {
  if (base_) munmap(base_, size_);
}

}  // namespace kolva::tool

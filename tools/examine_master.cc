// kolva-tool inspect master FILE: the named fields of the master record stamm.dat.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "conversion/masterrecord.h"
#include "examine.h"
#include "platform/cp1252.h"
#include "tool.h"

namespace kolva::tool {

// Loads the first record of the file into the shared MasterRecord buffer and prints selected
// fields from it, some through accessor functions and some by offset. The buffer must be filled
// before any field is printed, and the size check must come before the copy. Extra records,
// trailing bytes and an older data version are reported without affecting the exit status.
int InspectMaster(const std::vector<std::string>& args) {
  constexpr char kUsage[] = "usage: kolva-tool inspect master FILE\n";
  ToolArgs a;
  if (int status = ReadToolArgs(args, {}, "inspect master", kUsage, a)) return status;
  if (a.words.size() != 1) return UsageError("inspect master", "expected FILE", kUsage);
  const std::string& path = a.words[0];
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return Fail(path, "cannot be read");
  // Guarantees that copy_n below has a full record to read; an empty file ends here too.
  if (bytes.size() < kMasterRecordSize)
    return Fail(path, "offset 0: " + std::to_string(bytes.size()) +
                          " bytes, shorter than one record of " +
                          std::to_string(kMasterRecordSize) + " (read gives 100)");
  std::copy_n(bytes.begin(), kMasterRecordSize, MasterRecord.begin());

  // Integer division counts whole records: with records of 3024 bytes, a file of 7000 gives 2 here
  // and a remainder of 952 below.
  std::size_t records = bytes.size() / kMasterRecordSize;
  std::printf("%s: %zu record%s of %zu bytes (record 0 is used)\n", path.c_str(), records,
              records == 1 ? "" : "s", kMasterRecordSize);
  if (bytes.size() % kMasterRecordSize != 0)
    std::printf("  %zu bytes after the last whole record (never read)\n",
                bytes.size() % kMasterRecordSize);
  Text version = DataVersion();
  const std::string older = ", older than " + std::string(kCurrentDataVersion);
  // The length byte is printed raw beside the text, so the stored length can be compared with what
  // is shown. The suffix is empty unless the version compares below kCurrentDataVersion.
  std::printf("  DataVersion        \"%s\" (length byte %u)%s\n",
              Cp1252ToUtf8(version.view()).c_str(), MasterRecord[kDataVersionOffset],
              version < kCurrentDataVersion ? older.c_str() : "");
  std::printf("  SignalsOn          %u\n", MasterRecord[kSignalsOnOffset]);
  std::printf("  LastErrorKind      %u\n", LastErrorKind());
  std::printf("  LastErrorCode      %u\n", LastErrorCode());
  std::printf("  LastErrorLocation  %d\n", LastErrorLocation());
  // Bytes 127 and 128 are printed as two separate numbers, so the four labels are followed by five
  // values.
  std::printf("  bytes 31, 32, 127-128, 129: %u %u %u %u %u\n", MasterRecord[31], MasterRecord[32],
              MasterRecord[127], MasterRecord[128], MasterRecord[129]);
  return 0;
}

}  // namespace kolva::tool

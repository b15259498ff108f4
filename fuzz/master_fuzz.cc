// Fuzz target: the master record file stamm.dat as the setup reads it and the conversion writes
// it back. The input is the whole file.
//
// Checked: a file shorter than one record gives 100 on the read and is never written; otherwise
// the record is read whole, its version text compared, and after the version is set and the
// record written back the file differs from the input only in the five version bytes.
#include <string>

#include "conversion/masterrecord.h"
#include "fuzz_target.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "support/temp_drive_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kolva;
  using fuzz::Require;
  const std::string input(reinterpret_cast<const char*>(data), size);
  test::TempDriveMap drives("c");
  drives.Put('c', "WKOLVAD/MIT/stamm.dat", input);

  File f;
  FileOpen(f, kMasterFilePath, kMasterRecordSize);
  Require(IoResult() == 0, "open of stamm.dat failed");
  FileSeek(f, 0);
  ReadMasterRecord(f);
  const int readCode = IoResult();
  if (size < kMasterRecordSize) {
    Require(readCode == 100, "short file read with code " + std::to_string(readCode));
    FileClose(f);
    ClearIoResult();
    Require(drives.Get('c', "WKOLVAD/MIT/stamm.dat") == input, "short file changed");
    return 0;
  }
  Require(readCode == 0, "read of a whole record failed with " + std::to_string(readCode));

  // The setup's decision and the fields the program reads.
  const bool older = DataVersion() < kCurrentDataVersion;
  (void)older;
  (void)SignalsOn();
  (void)LastErrorKind();
  (void)LastErrorCode();
  (void)LastErrorLocation();

  SetCurrentDataVersion();
  FileSeek(f, 0);
  WriteMasterRecord(f);
  Require(IoResult() == 0, "write of record 0 failed");
  FileClose(f);
  Require(IoResult() == 0, "close failed");

  std::string expected = input;
  expected.replace(kDataVersionOffset, 5, std::string("\x04") + "4.71");
  Require(drives.Get('c', "WKOLVAD/MIT/stamm.dat") == expected,
          "written file differs from the input outside the version bytes");
  Require(DataVersion() == kCurrentDataVersion, "version not 4.71 after setting it");
  return 0;
}

// The pending result code of file operations, as the original run-time library kept it.
#pragma once

namespace kolva {

// Result codes of file operations (the original platform's numbers).
enum IoCode : int {
  kIoOk = 0,
  kIoFileNotFound = 2,
  kIoPathNotFound = 3,
  kIoTooManyOpenFiles = 4,
  kIoAccessDenied = 5,
  kIoInvalidHandle = 6,
  kIoInvalidData = 13,
  kIoInvalidDrive = 15,
  kIoNotSameDevice = 17,
  kIoNoMoreFiles = 18,
  kIoWriteProtected = 19,
  kIoNotReady = 21,
  kIoWriteFault = 29,
  kIoReadFault = 30,
  kIoGeneralFailure = 31,
  kIoSharingViolation = 32,
  kIoFileExists = 80,
  kIoInvalidParameter = 87,
  kIoReadPastEnd = 100,
  kIoWriteFailed = 101,
  kIoFileNotOpen = 103,
  kIoDiskFull = 112,
  kIoInvalidName = 123,
  kIoNegativeSeek = 131,
  kIoDirNotEmpty = 145,
  kIoAlreadyExists = 183,
  kIoFilenameTooLong = 206,
  kIoDirectoryName = 267,
};

// Contract: every file operation that fails stores its code as the pending code (replacing an
// older one); an operation that succeeds leaves the pending code as it was; no operation is skipped
// while a code is pending. IoResult() takes the pending code and clears it to 0.
int IoResult();
int PeekIoResult();
void SetIoFailure(int code);  // code != 0; used by the platform layer itself
void ClearIoResult();         // IoResult() with the value dropped

}  // namespace kolva

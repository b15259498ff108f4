// What every fuzz target shares. A target is one source file NAME_fuzz.cc defining
// LLVMFuzzerTestOneInput; the same file is linked with libFuzzer (fuzz preset) or with the replay
// driver that feeds the committed corpus through it (every other build, as a test).
//
// An entry point returns 0 for every input. A broken promise of the code under test (not merely a
// damaged input, which the code must handle) ends the process through Require, so libFuzzer keeps
// the input and the replay test fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kolva::fuzz {

// Stops the process with what on stderr when ok is false.
void Require(bool ok, const std::string& what);

// The bytes of a host file ("" when it cannot be read).
std::string HostBytes(const std::string& path);

// Number of file descriptors the process has open (to see that a routine closed its files).
int OpenDescriptors();

}  // namespace kolva::fuzz

// kolva-tool backup: its actions (one file each) and what they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool.h"

namespace kolva::tool {

// backup create DATADIR SETDIR NUMBER [--file NAME:SIZE:KEYED]... [--stamp S]
int BackupCreate(const std::vector<std::string>& args);
// backup list SETDIR
int BackupList(const std::vector<std::string>& args);
// backup verify SETDIR NUMBER
int BackupVerify(const std::vector<std::string>& args);
// backup extract SETDIR NUMBER OUTDIR
int BackupExtract(const std::vector<std::string>& args);

// Prints "kolva-tool backup: WHAT" and the usage to stderr; returns 2.
int BackupUsage(const std::string& what);
// Reads an action's arguments by its option table (ReadToolArgs, with backup's usage); 0 or 2.
int ReadBackupArgs(const std::vector<std::string>& args, std::span<const ToolOption> table,
                   ToolArgs& out);
// A set number of 0..99999; false, after the usage error, for anything else.
bool ParseSetNumber(const std::string& text, std::uint32_t& number);
// The set's file name: "MIT00012" + extension.
std::string SetFileName(std::uint32_t number, std::string_view extension);

// A file mapped for reading; an empty file is an empty view.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();
  // False with the reason when the file cannot be opened and mapped.
  bool Open(const std::string& path, std::string* error);
  std::string_view View() const { return {static_cast<const char*>(base_), size_}; }

 private:
  void* base_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kolva::tool

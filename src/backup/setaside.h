// Keeping the product's data that a restore would replace.
//
// The setup restores whenever the master record \WKOLVAD\MIT\STAMM.DAT cannot be opened. On a
// first installation the data folder is empty; with the product's data files still there (the
// master record deleted, a folder that cannot be read, the files of an earlier restore cut short)
// a restore would replace a club's data with those of the set, the seed set's demo members most
// likely. So no restore writes over a file: before the first file of the chosen (and sound) set is
// written, every file of the data folder that a name of the set matches, in any spelling, and
// STAMM.DAT and STAMM.$$$ when they are there, are moved into a folder of their own:
// \WKOLVAD\MITALT.nnn, nnn the first of 001 to 999 that does not exist yet, so that every such
// restore keeps its own. A host that keeps two spellings of one name (mitdat.dat and MITDAT.DAT)
// has the second moved into the next such folder, since the first already holds that name. The
// product never reads these folders; its data stay in \WKOLVAD\MIT.
//
// What is there is told by looking up each name, never by one folder search: a name whose lookup
// fails (a folder that cannot be read) is taken as there and cannot be moved, and the restore is
// refused with every file as it was.
#pragma once

#include <string>
#include <vector>

#include "backup/backupset.h"

namespace kolva {

inline constexpr std::string_view kKeptDataFolderStem = "\\WKOLVAD\\MITALT.";
inline constexpr int kMaxKeptDataFolders = 999;

// True when the data folder holds a file that this run did not write itself (the archive may
// place one of its own there), or when that cannot be told: then the set chooser asks even for a
// single set. Each product data file is looked up by name, and the folder is searched for any
// other file; a search that fails counts as finding data.
bool DataFolderHoldsData();

// The files a restore moved out of the way, in the order they were moved.
struct KeptData {
  struct Move {
    std::string from;  // the file's path in the data folder, in its spelling on disk
    std::string to;    // its path in a kept-data folder
  };
  std::vector<Move> moves;
  std::vector<std::string> folders;  // the \WKOLVAD\MITALT.nnn made, in order

  bool Empty() const { return moves.empty(); }
};

// Moves every file of the data folder that a used entry of header names, and STAMM.DAT and
// STAMM.$$$, into kept-data folders (none is made when nothing is there). True when afterwards
// none of those names is in the data folder; on any failure the files moved are moved back, and
// false: kept then holds what could not be moved back (nothing, commonly). No result code is left
// pending.
bool SetAsideReplacedFiles(const SetHeader& header, KeptData& kept);

// True when the lookup of path (on the current drive) finds nothing there and could tell.
bool NameIsFree(std::string_view path);

// Moves the kept files back where they were, the last moved first, and removes the folders. True
// when every one is back and kept is empty; otherwise kept holds what is still aside. No result
// code is left pending. The names must be free in the data folder.
bool PutBackKeptData(KeptData& kept);

}  // namespace kolva

// The message catalogue: every message, question, help line, label and title by category and
// number.
//
// The file "text.txt" (format in catalogue_file.h) is indexed once by LoadCatalogue and stays open;
// each lookup reads the one record it needs. A lookup that finds nothing gives the empty text and,
// while ReportMissingTexts is set, shows the plain text box "TEXTDAT-Fehler" (help lines never).
// A failed read of the file is reported so too: once while the reads keep failing, and again for a
// failure after a good read; a read that fails inside that box is not reported from it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace kolva {

constexpr std::size_t kTextIndexMax = 5000;

struct TextIndexEntry {
  std::uint16_t number = 0;
  std::uint16_t position = 0;  // record position in the file, 0 for the first
};

// Index entries 1..start are those before the category; its records are start+1 .. start+count
// (TextIndex is 1-based like that: entry 0 is unused).
struct CategoryEntry {
  std::uint16_t start = 0;
  std::uint16_t count = 0;
};

extern std::array<TextIndexEntry, kTextIndexMax + 1> TextIndex;
// Seven entries in the order the categories were met in the file (E F H I K T U when well-formed).
extern std::array<CategoryEntry, 7> CategoryTable;
// After LoadCatalogue: the file was read whole and held exactly seven categories.
extern bool CatalogueOk;
// While set, a failed lookup (help lines excepted) is reported in a text box.
extern bool ReportMissingTexts;

// Insertion slots: the value replaces "$$$" in the next text of their category. Each lookup uses
// at most 80 characters of a slot; all but HelpInsert are emptied by the lookup that uses them.
extern ShortText<50> ErrorInsert;
extern Text QuestionInsert;
extern Text HelpInsert;  // the help window uses its first 20 characters
extern ShortText<50> InfoInsert;
extern Text LabelInsert;

// Indexes folder (at most 20 characters, a path on the current drive) + "\text.txt". Sets
// IoStatus to the open result and CatalogueOk. A file of more than 5000 records is not loaded.
void LoadCatalogue(std::string_view folder);

// The text of the first record of that category and number, or false and the empty text.
bool FindText(char letter, std::uint16_t number, ShortText<164>& text);

// FindText with "$$$" replaced by the insertion (at most 80 characters of it); reports a missing
// text (not a help line) while ReportMissingTexts is set.
ShortText<164> GetText(char letter, std::uint16_t number, std::string_view insertion);

// text with its first "$$$" replaced by insertion (cut to 80) and at most 99 characters of what
// followed the marker; the whole cut to 164. A text without marker comes back unchanged.
ShortText<164> InsertAtMarker(std::string_view text, std::string_view insertion);

ShortText<80> ErrorText(std::uint16_t number);      // E, uses and empties ErrorInsert
ShortText<164> QuestionText(std::uint16_t number);  // F, uses and empties QuestionInsert
ShortText<164> InfoText(std::uint16_t number);      // I, uses and empties InfoInsert
ShortText<80> LabelText(std::uint16_t number);      // T, uses and empties LabelInsert
ShortText<80> TitleText(std::uint16_t number);      // U, no insertion

// Closes the catalogue file and forgets the index (tests and the end of the program).
void UnloadCatalogue();

}  // namespace kolva

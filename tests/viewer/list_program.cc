// list_program: builds lists with the list facility and shows them in the table viewer, as the
// steps in the environment variable LIST_STEPS say, for scripted runs. Steps are separated by ";",
// their words by blanks; in texts "_" stands for a blank and "%XX" for the byte XX (hex).
//
//   open WIDTH POSITIONS TITLE       OpenList (POSITIONS: "10,20" or "-" for none)
//   row KEY FONT BACK STRIKE ITALIC COL:TEXT ...
//                                    NewListRow, codes and flags, PutRowText for each COL:TEXT,
//                                    the key, appended at location 201
//   rows N                           N rows "Zeile i" at column 1 with key i
//   current N                        the level's current row
//   title TEXT                       WindowTitle
//   show HELP CHOOSE PRINT GRID EXPORT   ShowList
//   close                            CloseList
//   hook export|mail|print           the hook prints "<name> hook ran"
//   extra CAPTION                    the extra button replaces the data-export button
//   correspondence 0|1               CorrespondenceExport
//
// After each show a line "show: ExitKey=E RowChosen=R key=K current=C level=L" goes to standard
// output. The catalogue is C:\WKOLVAD\TDB\text.txt of the drive map; the program runs on drive C.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "conversion/masterrecord.h"
#include "platform/process.h"
#include "platform/ui/application.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/dialogwindows.h"
#include "shared/fatal.h"
#include "shared/globals.h"
#include "support/program_steps.h"
#include "viewer/btab.h"
#include "viewer/listfacility.h"

namespace {

using namespace kolva;

std::string Decoded(const std::string& word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '_') {
      out += ' ';
    } else if (word[i] == '%' && i + 2 < word.size()) {
      out += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += word[i];
    }
  }
  return out;
}

ColumnPositions Positions(const std::string& list) {
  ColumnPositions positions{};
  if (list == "-") return positions;
  std::istringstream in(list);
  std::string item;
  for (std::size_t k = 0; k < positions.size() && std::getline(in, item, ','); ++k)
    positions[k] = static_cast<std::uint8_t>(std::stoi(item));
  return positions;
}

void ExportRan() {
  std::printf("export hook ran\n");
}
void MailRan() {
  std::printf("mail hook ran\n");
}
void PrintRan() {
  std::printf("print hook ran\n");
}

void RunStep(const std::string& step) {
  std::istringstream in(step);
  std::string op;
  in >> op;
  if (op == "open") {
    int width = 0;
    std::string positions, title;
    in >> width >> positions >> title;
    bool opened = OpenList(static_cast<std::uint8_t>(width), Positions(positions), Decoded(title));
    std::printf("open: %s level=%d\n", opened ? "opened" : "refused", ListLevel);
  } else if (op == "row") {
    int key = 0, strike = 0, italic = 0;
    std::string font, back, put;
    in >> key >> font >> back >> strike >> italic;
    NewListRow();
    RowBuffer.fontCode = font;
    RowBuffer.backgroundCode = back;
    RowBuffer.strikeThrough = static_cast<std::uint8_t>(strike);
    RowBuffer.italic = static_cast<std::uint8_t>(italic);
    while (in >> put) {
      std::size_t colon = put.find(':');
      PutRowText(static_cast<std::uint8_t>(std::stoi(put.substr(0, colon))),
                 Decoded(put.substr(colon + 1)));
    }
    RowBuffer.key = key;
    AppendListRow(201);
  } else if (op == "rows") {
    int n = 0;
    in >> n;
    for (int i = 1; i <= n; ++i) {
      NewListRow();
      PutRowText(1, "Zeile " + std::to_string(i));
      RowBuffer.key = i;
      AppendListRow(201);
    }
  } else if (op == "current") {
    int n = 0;
    in >> n;
    CurrentLevel().currentRow = static_cast<std::uint16_t>(n);
  } else if (op == "title") {
    std::string title;
    in >> title;
    WindowTitle = Decoded(title);
  } else if (op == "show") {
    int help = 0, choose = 0, print = 0, grid = 0, exportAllowed = 0;
    in >> help >> choose >> print >> grid >> exportAllowed;
    ShowList(static_cast<std::uint16_t>(help), choose != 0, print != 0, grid != 0,
             exportAllowed != 0);
    std::printf("show: ExitKey=%d RowChosen=%d key=%d current=%d level=%d\n", ExitKey,
                RowChosen ? 1 : 0, RowBuffer.key, CurrentLevel().currentRow, ListLevel);
  } else if (op == "close") {
    CloseList();
  } else if (op == "hook") {
    std::string which;
    in >> which;
    if (which == "export") ExportHook = ExportRan;
    if (which == "mail") MailHook = MailRan;
    if (which == "print") PrintHook = PrintRan;
  } else if (op == "extra") {
    std::string caption;
    in >> caption;
    ExtraButtonMode = true;
    ExtraButtonCaption = Decoded(caption);
  } else if (op == "correspondence") {
    int on = 1;
    in >> on;
    CorrespondenceExport = on != 0;
  } else {
    std::fprintf(stderr, "list_program: unknown step '%s'\n", step.c_str());
    ExitProgram(9);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  kolva::ui::StartApplication(argc, argv);
  MasterRecord[kSignalsOnOffset] = 1;
  ProgramDrive = "C:";
  LoadCatalogue("\\WKOLVAD\\TDB");
  if (!CatalogueOk) {
    std::fprintf(stderr, "list_program: catalogue not loaded (%d)\n", IoStatus);
    ExitProgram(8);
  }
  ReportMissingTexts = true;
  InstallDialogWindows();
  InstallListWindows();
  kolva::test::RunStepsOf("LIST_STEPS", RunStep);
  ExitProgram(0);
}

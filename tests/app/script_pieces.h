// The endings of whole runs of kolva-setup as the scripted user meets them, in one place: the
// texts the setup shows (code page 1252 in the catalogue, UTF-8 in a transcript) and the script
// lines that answer them. A test builds its script from these pieces and its own first lines.
#pragma once

#include <cctype>
#include <string>

namespace kolva::test {

// The closing information of an installation that reached its end.
inline constexpr char kClosingText[] = "Die Installation von KOLVA ist abgeschlossen.";
// The message of an installation that stops short.
inline constexpr char kAbortedText[] = "Installation abgebrochen";
// The information of a restore the user cancelled in the set chooser or in a drive dialog.
inline constexpr char kRestoreCancelledText[] =
    "Die Rücksicherung wurde abgebrochen. Ihre Daten sind unverändert.";
// I 9409: the information of a restore that failed; its help is topic 942.
inline constexpr char kRestoreFailedText[] =
    "Die Rücksicherung ist fehlgeschlagen. Bitte lesen Sie die Hilfe.";

// I 9415: the information of a restore that wrote set `set` of drive `drive` back.
inline std::string RestoredText(const std::string& set, char drive) {
  return "Die Sicherung " + set + " von Laufwerk " + drive + " wurde erfolgreich zurückgespielt.";
}

// The number of the set an I 9415 text names, -1 when the text is not one.
inline int RestoredSetOf(const std::string& text) {
  const std::string head = "Die Sicherung ";
  const std::string drive = " von Laufwerk ";
  if (text.rfind(head, 0) != 0) return -1;
  std::size_t end = head.size();
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == head.size() || text.compare(end, drive.size(), drive) != 0 ||
      end + drive.size() >= text.size())
    return -1;
  std::string set = text.substr(head.size(), end - head.size());
  return text == RestoredText(set, text[end + drive.size()]) ? std::stoi(set) : -1;
}

// The closing information, confirmed.
inline const std::string kClosing =
    std::string("Tinfofrm expect Label1 ") + kClosingText + "\nTinfofrm key Enter\n";
// The message of an installation that stops short, confirmed.
inline const std::string kAborted =
    std::string("message expect text ") + kAbortedText + "\nmessage key Enter\n";
// The information of a cancelled restore, confirmed.
inline const std::string kRestoreCancelled =
    std::string("Tinfofrm expect Label1 ") + kRestoreCancelledText + "\nTinfofrm key Enter\n";
// I 9409, confirmed with its OK button.
inline const std::string kRestoreFailed =
    std::string("Tinfofrm expect Label1 ") + kRestoreFailedText + "\nTinfofrm click button_ok\n";
// I 9409, its help opened (topic 942) and closed, then confirmed with its OK button.
inline const std::string kRestoreFailedWithHelp = std::string("Tinfofrm expect Label1 ") +
                                                  kRestoreFailedText +
                                                  "\n"
                                                  "Tinfofrm click button_Hilfe\n"
                                                  "Thilfefrm expect caption Hilfe (942)\n"
                                                  "Thilfefrm key Enter\n"
                                                  "Tinfofrm click button_ok\n";

// I 9415 for set `set` of drive `drive`, confirmed.
inline std::string Restored(const std::string& set, char drive) {
  return "Tinfofrm expect Label1 " + RestoredText(set, drive) + "\nTinfofrm key Enter\n";
}

}  // namespace kolva::test

// The conversion of existing product data to the current data version "4.71": the decision by the
// stored data version, conversion steps 1 to 5 and the master record written last. This is the
// work of the conversion window's timer; it shows its messages through a hook and needs no window.
//
// Versions compare as texts (byte by byte, the shorter prefix first), so 4.41 orders after "4.4"
// and 4.50 after "4.5". Steps by stored version V:
//   "4.71"                                  none; the master record is not written
//   first three characters before "4.3"     none; RunOk false and the message kTooOldMessage
//   "4.3" up to and including "4.4"         1, 2, 3, 4, 5
//   after "4.4" and before "4.5"            2, 3, 4, 5
//   "4.5", and after it before "4.6" other than "4.51"    3, 4, 5
//   "4.51"                                  4, 5
//   at or after "4.6" and before "4.7"      5
//   at or after "4.7", other than "4.71"    none
// Every row from "4.3" on writes the master record with DataVersion "4.71", when the members were
// all converted (see RunConversion).
//
// Steps (members are visited in the order of mitdat.ix2; a record without an entry there is not):
//   1  the bank file rebuilt from the bank list; each member with kind 3 and an empty name text
//   gets
//      it composed from the texts at 9 and 62; each member's bank code is marked in use in the
//      bank file, added with an empty name when the bank file lacks it; master record: 127..128
//      := 0, 32 := 1, 31 := 0
//   2  member byte 455 and the eight bytes 456..463 := 0
//   3  member byte 464 := 0
//   4  master record byte 129 := 3
//   5  member text at 465 := the text at 404, cut to 25 characters
// Each step gives the same files when it runs again over its own result, so a conversion that did
// not complete can run again from the stored version.
#pragma once

#include <functional>
#include <string_view>

#include "platform/cp1252_literal.h"

namespace kolva {

inline constexpr std::string_view kTooOldMessage =
    "UPDATE auf Version 4.3 fehlt, bitte zuerst einspielen";
// A conversion left incomplete: the data keep their version, and the next run converts them
// again. The text names the data that could not be converted whole: the member files, the bank
// list and bank files, or both.
inline constexpr std::string_view kMembersIncompleteMessage =
    "Die Mitgliederdaten konnten nicht vollständig umgesetzt werden; führen Sie bitte den "
    "SETUP-Lauf nochmals durch."_cp;
inline constexpr std::string_view kBanksIncompleteMessage =
    "Die Bankdaten konnten nicht vollständig umgesetzt werden; führen Sie bitte den SETUP-Lauf "
    "nochmals durch."_cp;
inline constexpr std::string_view kMembersAndBanksIncompleteMessage =
    "Die Mitglieder- und Bankdaten konnten nicht vollständig umgesetzt werden; führen Sie bitte "
    "den SETUP-Lauf nochmals durch."_cp;

// Damaged member files: nothing is converted, and a rerun cannot heal them, so the user is not
// asked for one. What is damaged, `kolva-tool inspect keyed` tells.
inline constexpr std::string_view kDamagedMessage =
    "Die Mitgliederdaten sind beschädigt und wurden nicht umgesetzt; sie bleiben unverändert. "
    "Bitte wenden Sie sich an TARVIK"_cp;

struct ConversionHooks {
  // A plain message box with the text (code page 1252).
  std::function<void(std::string_view text)> showMessage;
};

// Sets the open mode to read and write, reads the master record (stamm.dat; CheckIo at 1 and 2:
// a fault there ends the program), runs the steps its DataVersion asks for and writes the master
// record back (CheckIo at 49 and 50) as the last file operation, "4.71" in DataVersion.
// RunOk afterwards: true when the data is current. False when the data is too old (message
// kTooOldMessage, no file changed), and false when a member could not be read or written, a
// pass could not open or step through its files, or step 1 could not rebuild the bank file or
// mark every member's bank (a fault of the bank files, reported once at its location, ends the
// bank work of the step; a lost write of the bank files counts too): the master record is then
// written without the new version and the user is told which data could not be converted
// (kMembersIncompleteMessage, kBanksIncompleteMessage, kMembersAndBanksIncompleteMessage), so
// that the next run converts again.
// Before the first pass mitdat.dat and mitdat.ix2 are checked whole (member_check.h): when they
// are damaged nothing is converted and the user is told (kDamagedMessage); when they could not be
// read nothing is converted either (kMembersIncompleteMessage). When there are no members (no
// member file at all, or one missing and the other without members) the first failed open is
// reported once, as the passes would report it (noted in the master record's error fields), and
// the steps run without their passes: the data become current.
void RunConversion(const ConversionHooks& hooks);

}  // namespace kolva

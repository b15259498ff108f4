// The system's code page 1252 texts to and from Qt's strings; used where text enters or leaves a
// widget.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kolva::ui {

QString ToQString(std::string_view cp1252);
// Characters that code page 1252 lacks become "?".
std::string ToCp1252(const QString& s);
std::string ToUtf8(const QString& s);
// The letters of code page 1252 in upper case (ß stays); characters it lacks stay as they are.
QString ToUpperCp1252(const QString& s);

}  // namespace kolva::ui

// Code page 1252 <-> QString through UTF-8.
#include "platform/ui/qtext.h"

#include "platform/cp1252.h"

namespace kolva::ui {

// Converts in both directions with UTF-8 as the intermediate form, whole strings on the way in and
// one character at a time on the way out, so that one unmappable character does not spoil the
// rest.
QString ToQString(std::string_view cp1252) {
  std::string utf8 = Cp1252ToUtf8(cp1252);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp1252(const QString& s) {
  std::string out;
  out.reserve(static_cast<std::size_t>(s.size()));
  for (qsizetype i = 0; i < s.size(); ++i) {
    // A surrogate pair is taken as one character, so it yields a single "?" and not two.
    QString one = s.mid(i, s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1);
    if (one.size() == 2) ++i;
    std::string c;
    if (Utf8ToCp1252(one.toStdString(), c))
      out += c;
    else
      out += '?';
  }
  return out;
}

std::string ToUtf8(const QString& s) {
  return s.toStdString();
}

QString ToUpperCp1252(const QString& s) {
  QString upper = s;
  for (QChar& c : upper) {
    std::string cp;
    if (!Utf8ToCp1252(QString(c).toStdString(), cp) || cp.size() != 1) continue;
    QString converted = ToQString(std::string(1, UpperCp1252(cp[0])));
    if (converted.size() == 1) c = converted.at(0);
  }
  return upper;
}

}  // namespace kolva::ui

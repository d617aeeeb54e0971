/*
 * Converts text between the program's single-byte code page and QString one character at a time
 * through ansiToUnicode and unicodeToAnsi. Path text goes through std::filesystem::path and UTF-8,
 * so Qt file names agree with what ansiToPath and pathToAnsi produce.
 */
#include "framework/qtext.h"

#include <QList>

#include <filesystem>

#include "core/text.h"

namespace tallyra {

QString toQString(std::string_view ansiText) {
    QString out;
    out.reserve(static_cast<qsizetype>(ansiText.size()));
    for (unsigned char c : ansiText) out.append(QChar(static_cast<char16_t>(ansiToUnicode(c))));
    return out;
}

std::string fromQString(const QString& s) {
    std::string out;
    out.reserve(static_cast<std::size_t>(s.size()));
    // toUcs4 yields whole code points, so a character outside the 16-bit range becomes one output
    // byte, or one '?', rather than two.
    for (char32_t cp : s.toUcs4()) {
        int b = unicodeToAnsi(cp);
        // A negative result from unicodeToAnsi means the code page has no byte for the character.
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

QString pathToQString(std::string_view ansiPath) {
    std::u8string u = ansiToPath(ansiPath).u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(u.data()), static_cast<qsizetype>(u.size()));
}

std::string pathFromQString(const QString& path) {
    QByteArray utf8 = path.toUtf8();
    std::u8string u8(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<std::size_t>(utf8.size()));
    return pathToAnsi(std::filesystem::path(u8));
}

}  // namespace tallyra

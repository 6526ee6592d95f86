// The text of a settings file held in memory, as the private-profile functions see it. IniFile
// reads and writes files through these functions; they are kept apart so that the rules can be
// exercised without a file (the fuzzer does).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace reelhouse {

// The file's lines in order, each with its own line break ("\n" or "\r\n"); the last line may
// have none. Joining them gives back the decoded file exactly.
struct IniText {
    QStringList lines;
};

// Decodes a file's bytes: UTF-16 with a BOM (either byte order), UTF-8 (a BOM is dropped), or
// CP932 when the bytes are not valid UTF-8.
IniText DecodeIni(const QByteArray& bytes);
// UTF-8 without a BOM. A text decoded from UTF-8 gives back its bytes unchanged.
QByteArray EncodeIni(const IniText& text);

// The value of a key in the first section of that name, trimmed; nullopt when either is
// missing.
std::optional<QString> FindIniValue(const IniText& text, const QString& section,
                                    const QString& key);
// The distinct section names, and the distinct keys of one section, in file order.
QStringList IniSections(const IniText& text);
QStringList IniSectionKeys(const IniText& text, const QString& section);

// Rewrites the key's line as key=value, or adds the key at the end of its section, or adds the
// section at the end of the text. Every other line stays as it was. False, leaving the text
// unchanged, when the names or the value cannot be written without breaking the file (a line
// break anywhere, an empty name, ']' in a section name, '=' in a key, a key that would read as
// a section or comment).
bool SetIniValue(IniText& text, const QString& section, const QString& key, const QString& value);

// A value read as an integer: optional sign and the leading decimal digits, 0 when there are
// none; clamped to the int range.
int ParseProfileInt(const QString& value);

// Spaces, tabs and other ASCII white space around a name or value do not count; other
// characters (the ideographic space among them) do.
QString TrimIniText(const QString& text);

} // namespace reelhouse

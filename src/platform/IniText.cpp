/*
 * Decodes a settings file's bytes into lines that keep their own breaks, reads and edits them as
 * case-insensitive, trimmed section and key names, and encodes the lines back to UTF-8. Lookups
 * look at lines through string views, and a write changes one line or inserts one or two, so every
 * other byte comes back out of EncodeIni as it went in. The line scanning is the same for finding,
 * listing and writing, which is why a key written by SetIniValue is read back by FindIniValue.
 */
#include "IniText.h"

#include "CodePage.h"

#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <limits>

namespace reelhouse {
namespace {

bool isIniSpace(QChar c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool startsWithBytes(const QByteArray& bytes, const char* prefix) {
    return bytes.startsWith(QByteArrayView(prefix));
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

// The BOMs are checked before UTF-8 decoding, so UTF-16 is recognised only by its BOM. A single
// invalid UTF-8 sequence anywhere sends the whole input to CP932.
QString decodeText(const QByteArray& bytes) {
    if (startsWithBytes(bytes, "\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (startsWithBytes(bytes, "\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    QByteArrayView utf8 = bytes;
    if (startsWithBytes(bytes, "\xEF\xBB\xBF"))
        utf8 = utf8.sliced(3);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(utf8);
    if (decoder.hasError())
        return FromCp932(bytes);
    return text;
}

// Lines are looked at through views: a lookup copies no text, however long the file. A line
// break is white space, so the trimmed line is the trimmed body.
QStringView trimmed(QStringView text) {
    const QChar* begin = text.begin();
    const QChar* end = text.end();
    while (begin < end && isIniSpace(*begin))
        ++begin;
    while (end > begin && isIniSpace(end[-1]))
        --end;
    return QStringView(begin, end);
}

// The line without its line break.
QStringView lineBody(QStringView line) {
    // "\r\n" loses both characters; a lone trailing '\r' is dropped too.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Text after ']' is ignored: "[ Main ] ; note" gives "Main". For "[ab]", close is 3 and sliced(1,
// 2) is "ab"; "[]" gives an empty name.
std::optional<QStringView> sectionName(QStringView line) {
    const QStringView body = trimmed(line);
    if (!body.startsWith('['))
        return std::nullopt;
    const qsizetype close = body.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return trimmed(body.sliced(1, close - 1));
}

struct KeyLine {
    QStringView key;
    QStringView value;
};

// The first '=' splits the line, so a value may contain '='. "  Volume = 7 \r\n" gives key
// "Volume" and value "7". A blank line, a comment or a line without '=' is no key; "=x" is a key
// with an empty name.
std::optional<KeyLine> keyLine(QStringView line) {
    const QStringView text = trimmed(line);
    if (text.startsWith('[') || text.startsWith(';') || text.startsWith('#'))
        return std::nullopt;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return KeyLine{trimmed(line.first(equals)), trimmed(line.sliced(equals + 1))};
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The lines of the first section of that name: [first, end), first being the line after the
// section's own line; nullopt when there is no such section.
struct SectionRange {
    // Index of the section's own line; end is the next section line's index, or the line count.
    qsizetype header;
    qsizetype end;
};

// Only the first section of a name is found, so a later duplicate is never read or written. A
// blank name matches nothing.
std::optional<SectionRange> findSection(const IniText& text, const QString& section) {
    const QStringView wanted = trimmed(section);
    if (wanted.isEmpty())
        return std::nullopt;
    const QStringList& lines = text.lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name || !sameName(*name, wanted))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !sectionName(lines[end]))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

// The first matching key in the range wins, compared trimmed and case-insensitively.
std::optional<qsizetype> findKeyLine(const IniText& text, SectionRange range, const QString& key) {
    const QStringView wanted = trimmed(key);
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto entry = keyLine(text.lines[i]);
        if (entry && sameName(entry->key, wanted))
            return i;
    }
    return std::nullopt;
}

bool hasLineBreak(const QString& text) {
    return text.contains('\n') || text.contains('\r');
}

// These rules make the written line read back as the same key in the same section. For example,
// the key "a=b" would split at '=', and the section "x]y" would read back as "x".
bool writableNames(const QString& section, const QString& key, const QString& value) {
    const QStringView trimmedKey = trimmed(key);
    return !trimmed(section).isEmpty() && !section.contains(']') && !hasLineBreak(section) &&
           !trimmedKey.isEmpty() && !key.contains('=') && !hasLineBreak(key) &&
           !trimmedKey.startsWith('[') && !trimmedKey.startsWith(';') &&
           !trimmedKey.startsWith('#') && !hasLineBreak(value);
}

// The line break used for added lines: the one the file already uses, else "\n".
QString lineBreakOf(const IniText& text) {
    // The first line that has a break decides it; a text with no break at all gets "\n".
    for (const QString& line : text.lines) {
        if (line.endsWith(QStringLiteral("\r\n")))
            return QStringLiteral("\r\n");
        if (line.endsWith('\n'))
            return QStringLiteral("\n");
    }
    return QStringLiteral("\n");
}

// A last line without a break gets one first, so ["a=1"] plus "b=2" becomes ["a=1\n", "b=2\n"]
// rather than joining into one line.
void insertLine(IniText& text, qsizetype at, const QString& body, const QString& lineBreak) {
    if (at > 0 && !text.lines[at - 1].endsWith('\n'))
        text.lines[at - 1] += lineBreak;
    text.lines.insert(at, body + lineBreak);
}

} // namespace

QString TrimIniText(const QString& text) {
    const QStringView view = trimmed(text);
    // When nothing is trimmed, the original string is returned, so no copy is made.
    return view.size() == text.size() ? text : view.toString();
}

IniText DecodeIni(const QByteArray& bytes) {
    QString decoded = decodeText(bytes);
    // A byte-order mark left at the start (a second one, or one in UTF-16) is not content;
    // dropping it keeps decode(encode(text)) equal to text.
    while (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    IniText text;
    qsizetype start = 0;
    // Each line ends just after its '\n', so "\r\n" stays whole: "a\r\nb" gives ["a\r\n", "b"].
    // Empty input gives no lines.
    while (start < decoded.size()) {
        qsizetype newline = decoded.indexOf('\n', start);
        const qsizetype end = newline < 0 ? decoded.size() : newline + 1;
        text.lines.append(decoded.mid(start, end - start));
        start = end;
    }
    return text;
}

QByteArray EncodeIni(const IniText& text) {
    // Lines already carry their breaks, so they are joined with nothing between them.
    return text.lines.join(QString()).toUtf8();
}

std::optional<QString> FindIniValue(const IniText& text, const QString& section,
                                    const QString& key) {
    const auto range = findSection(text, section);
    if (!range)
        return std::nullopt;
    const auto line = findKeyLine(text, *range, key);
    if (!line)
        return std::nullopt;
    // findKeyLine matched this line through keyLine, so the optional is set.
    return keyLine(text.lines[*line])->value.toString();
}

namespace {

// Names in the order they first appear, each once whatever its case; a set keeps a long file's
// listing linear.
class DistinctNames {
public:
    void add(QStringView name) {
        if (name.isEmpty())
            return;
        // Case folding decides sameness, while the first spelling seen is the one listed. Empty
        // names, from "[]" or "=x", are skipped.
        const QString folded = name.toString().toCaseFolded();
        if (seen_.contains(folded))
            return;
        seen_.insert(folded);
        names_.append(name.toString());
    }
    QStringList names() const { return names_; }

private:
    QSet<QString> seen_;
    QStringList names_;
};

} // namespace

// Duplicate sections appear once, under the first spelling seen.
QStringList IniSections(const IniText& text) {
    DistinctNames names;
    for (const QString& line : text.lines) {
        if (const auto name = sectionName(line))
            names.add(*name);
    }
    return names.names();
}

QStringList IniSectionKeys(const IniText& text, const QString& section) {
    DistinctNames keys;
    const auto range = findSection(text, section);
    if (!range)
        return {};
    for (qsizetype i = range->header + 1; i < range->end; ++i) {
        if (const auto entry = keyLine(text.lines[i]))
            keys.add(entry->key);
    }
    return keys.names();
}

bool SetIniValue(IniText& text, const QString& section, const QString& key, const QString& value) {
    if (!writableNames(section, key, value))
        return false;
    // The key is written trimmed, in the caller's spelling. The value is written as given, so
    // surrounding spaces are stored but trimmed away on reading.
    const QString entry = TrimIniText(key) + '=' + value;
    // Taken before any insertion, so it reflects the file's own breaks.
    const QString lineBreak = lineBreakOf(text);
    const auto range = findSection(text, section);
    if (!range) {
        insertLine(text, text.lines.size(), '[' + TrimIniText(section) + ']', lineBreak);
        insertLine(text, text.lines.size(), entry, lineBreak);
        return true;
    }
    // Only the body is replaced and the old break is kept: "Vol = 3\r\n" becomes "Vol=5\r\n".
    if (const auto line = findKeyLine(text, *range, key)) {
        QString& old = text.lines[*line];
        const qsizetype bodyLength = lineBody(old).size();
        old = entry + old.mid(bodyLength);
        return true;
    }
    // After the section's last line that is not blank, so that blank lines between sections
    // stay where they are.
    qsizetype at = range->end;
    // With a header at 0, then "a=1\n", "\n" and the next header at 3, at moves from 3 to 2 and
    // the key goes before the blank line. The scan stops at header + 1, so an empty section gets
    // the key right after its header.
    while (at > range->header + 1 && trimmed(text.lines[at - 1]).isEmpty())
        --at;
    insertLine(text, at, entry, lineBreak);
    return true;
}

// Only ASCII digits count: "  -12abc" gives -12, "+" gives 0.
int ParseProfileInt(const QString& value) {
    const QStringView text = trimmed(value);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Magnitude saturates at INT_MAX + 1, so a long run of digits cannot overflow long long.
    // "-2147483648" still reaches INT_MIN, and "99999999999" clamps to INT_MAX.
    constexpr long long limit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i].unicode() - '0'));
    const long long signedValue = negative ? -magnitude : magnitude;
    return int(std::clamp<long long>(signedValue, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

} // namespace reelhouse

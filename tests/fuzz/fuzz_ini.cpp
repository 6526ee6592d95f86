// Fuzz target for the settings-file reader and the one-key rewrite.
// Input: one choice byte, then the bytes of a settings file. Besides surviving any bytes, the
// rules must hold: after writing one key, reading it gives the value written, every other key
// reads as before, and the rest of the file keeps its lines.
#include "platform/IniText.h"

#include <QList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace reelhouse;

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "settings rule broken: %s\n", what);
        std::abort();
    }
}

struct Entry {
    QString section;
    QString key;
    QString value;
};

QList<Entry> entriesOf(const IniText& text) {
    QList<Entry> entries;
    for (const QString& section : IniSections(text)) {
        for (const QString& key : IniSectionKeys(text, section)) {
            const auto value = FindIniValue(text, section, key);
            require(value.has_value(), "a listed key has a value");
            ParseProfileInt(*value);
            entries.append({section, key, *value});
        }
    }
    return entries;
}

// Either one line rewritten in place, or one or two lines inserted (a key, or a section and
// its key), the line in front of them gaining a line break when it was the last one and had
// none. Every other line is kept as it was.
bool keepsOtherLines(const QStringList& before, const QStringList& after) {
    const qsizetype added = after.size() - before.size();
    if (added == 0) {
        int differences = 0;
        for (qsizetype i = 0; i < before.size(); ++i)
            differences += after[i] != before[i];
        return differences <= 1;
    }
    if (added < 1 || added > 2)
        return false;
    qsizetype at = 0;
    while (at < before.size() && after[at] == before[at])
        ++at;
    if (at < before.size() && at == before.size() - 1 && !before[at].endsWith('\n') &&
        after[at].startsWith(before[at]))
        ++at;
    return after.mid(at + added) == before.mid(at);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // Any bytes decode; once decoded, encoding and decoding again changes nothing.
    const IniText text = DecodeIni(EncodeIni(DecodeIni(bytes)));
    require(DecodeIni(EncodeIni(text)).lines == text.lines, "decoding is stable");
    const QList<Entry> before = entriesOf(text);

    static const QString values[] = {"-600", "  padded  ", "Z:\\テープ\\t1.cassette/ A00000000", "",
                                     "a=b;c[d]"};
    const QString value = values[(choice >> 2) % 5];
    QString section = QStringLiteral("initialize");
    QString key = QStringLiteral("volume");
    if ((choice & 3) == 1) {
        section = QStringLiteral("NewSection");
        key = QStringLiteral("k");
    } else if ((choice & 3) >= 2 && !before.isEmpty()) {
        const Entry& target = before[(choice >> 5) % before.size()];
        section = (choice & 3) == 3 ? target.section.toUpper() : target.section;
        key = target.key;
    }

    IniText changed = text;
    if (!SetIniValue(changed, section, key, value)) {
        require(changed.lines == text.lines, "a refused write changes nothing");
        return 0;
    }
    require(keepsOtherLines(text.lines, changed.lines), "only the key's line changes");
    const IniText reread = DecodeIni(EncodeIni(changed));
    require(FindIniValue(reread, section, key) == TrimIniText(value), "the value reads back");
    for (const Entry& entry : before) {
        const bool same = entry.section.compare(section, Qt::CaseInsensitive) == 0 &&
                          entry.key.compare(TrimIniText(key), Qt::CaseInsensitive) == 0;
        if (!same)
            require(FindIniValue(reread, entry.section, entry.key) == entry.value,
                    "other keys keep their values");
    }
    return 0;
}

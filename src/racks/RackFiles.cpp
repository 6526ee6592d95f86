/*
 * Serialises the rack records through FieldReader and FieldWriter: a place is a word and two
 * texts, a drawer is a word, a name and 15 places, a rack is a word, a name and 12 drawers, and a
 * minirack adds a one-byte count before its places. The read helpers are chained with &&, so the
 * first refused field ends the whole read with false. The minirack list is plain code page 932
 * text, handled apart from the field format.
 */
#include "racks/RackFiles.h"

#include "cassette/FieldIO.h"
#include "platform/CodePage.h"

namespace reelhouse {
namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// A length field that may not exceed its field's capacity. Lengths are unsigned here: a
// negative int32 is a length beyond any capacity.
bool ReadBoundedLength(FieldReader& in, std::int32_t capacity, std::int32_t& length) {
    // Example: a stored length of -1 becomes 0xFFFFFFFF after the cast, which is above 522, so the
    // file is refused rather than a negative-size body being read.
    length = in.readLength();
    if (in.failed() || std::uint32_t(length) > std::uint32_t(capacity))
        return in.fail();
    return true;
}

bool ReadWord(FieldReader& in, std::uint16_t& word) {
    std::int32_t length = 0;
    if (!ReadBoundedLength(in, kRackWordBytes, length))
        return false;
    word = in.readUInt16Body(length);
    return !in.failed();
}

bool ReadRackText(FieldReader& in, QString& text) {
    std::int32_t length = 0;
    if (!ReadBoundedLength(in, kRackTextBytes, length))
        return false;
    // 522 bytes without a NUL hold 261 characters: the limit keeps 260, as the writer does.
    text = in.readTextBody(length, kRackTextChars);
    return !in.failed();
}

void WriteRackText(FieldWriter& out, const QString& text) {
    out.writeText(text, kRackTextChars);
}

bool ReadSlot(FieldReader& in, SlotData& slot) {
    return ReadWord(in, slot.word) && ReadRackText(in, slot.path) && ReadRackText(in, slot.title);
}

void WriteSlot(FieldWriter& out, const SlotData& slot) {
    out.writeUInt16Field(slot.word);
    WriteRackText(out, slot.path);
    WriteRackText(out, slot.title);
}

bool ReadDrawer(FieldReader& in, DrawerData& drawer) {
    if (!ReadWord(in, drawer.word) || !ReadRackText(in, drawer.name))
        return false;
    // The drawer's 15 places come from std::array, so no count is read or written for them.
    for (SlotData& slot : drawer.places) {
        if (!ReadSlot(in, slot))
            return false;
    }
    return true;
}

void WriteDrawer(FieldWriter& out, const DrawerData& drawer) {
    out.writeUInt16Field(drawer.word);
    WriteRackText(out, drawer.name);
    for (const SlotData& slot : drawer.places)
        WriteSlot(out, slot);
}

} // namespace

bool ReadRackData(QIODevice& file, RackData& rack) {
    // Reset first so that fields a short or refused read never reaches hold defaults, not an
    // earlier rack's data.
    rack = RackData{};
    FieldReader in(file);
    if (!ReadWord(in, rack.word) || !ReadRackText(in, rack.name))
        return false;
    for (DrawerData& drawer : rack.drawers) {
        if (!ReadDrawer(in, drawer))
            return false;
    }
    return true;
}

bool WriteRackData(QIODevice& file, const RackData& rack) {
    FieldWriter out(file);
    out.writeUInt16Field(rack.word);
    WriteRackText(out, rack.name);
    for (const DrawerData& drawer : rack.drawers)
        WriteDrawer(out, drawer);
    return out.finish();
}

bool ReadMinirackData(QIODevice& file, MinirackData& minirack) {
    minirack = MinirackData{};
    FieldReader in(file);
    if (!ReadWord(in, minirack.word) || !ReadRackText(in, minirack.name))
        return false;
    const int count = in.readByte();
    // Example: a count of 16 refuses the file; a count of 0 gives a minirack with no places.
    if (in.failed() || count > kMostMinirackPlaces)
        return in.fail();
    // Makes count default places, each of which ReadSlot then fills in order.
    minirack.places.resize(count);
    for (SlotData& slot : minirack.places) {
        if (!ReadSlot(in, slot))
            return false;
    }
    return true;
}

bool WriteMinirackData(QIODevice& file, const MinirackData& minirack) {
    FieldWriter out(file);
    out.writeUInt16Field(minirack.word);
    WriteRackText(out, minirack.name);
    // A record of more places than the file can hold keeps its first 15.
    const qsizetype count = std::min<qsizetype>(minirack.places.size(), kMostMinirackPlaces);
    out.writeByte(std::uint8_t(count));
    for (qsizetype i = 0; i < count; ++i)
        WriteSlot(out, minirack.places[i]);
    return out.finish();
}

bool ReadMinirackList(QIODevice& file, QStringList& names) {
    names.clear();
    QByteArray bytes;
    char chunk[16 * 1024];
    bool readable = true;
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        // A negative result marks a device error but still ends the loop, like 0 at the end of the
        // data.
        if (got < 0)
            readable = false;
        if (got <= 0)
            break;
        bytes.append(chunk, qsizetype(got));
    }
    if (!readable) // the names of the lines ended before the error
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    // CR and LF are never part of a code page 932 character: the text converted as a whole
    // splits into the lines of the bytes.
    const QString text = FromCp932(bytes);
    // Example: "A\r\n\r\nB" splits into "A\r", "\r" and "B"; after the CR is chopped they are "A",
    // "" and "B", and the empty one is left out.
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            names.append(line.toString());
    }
    return readable;
}

bool WriteMinirackList(QIODevice& file, const QStringList& names) {
    QString text;
    for (const QString& name : names)
        text += name + QStringLiteral("\r\n");
    const QByteArray bytes = ToCp932(text);
    // True only when one write call took every byte.
    return file.write(bytes) == bytes.size();
}

QByteArray MinirackListWithName(QByteArray list, const QString& name) {
    // Example: the list "A" becomes "A\r\n" plus the name and "\r\n"; an empty list gets no
    // leading line end, so the name becomes its first line.
    if (!list.isEmpty() && !list.endsWith('\n'))
        list += kLineEnd;
    return list + ToCp932(name) + kLineEnd;
}

} // namespace reelhouse

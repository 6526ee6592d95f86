#include "cassette/CassetteFiles.h"

#include <QStringView>
#include <QtEndian>
#include <algorithm>
#include <unordered_set>
#include <vector>

namespace reelhouse {
namespace {

bool ReadCassetteFields(FieldReader& in, CassetteRecord& cassette) {
    in.skipFormatByte();
    return in.readText(cassette.title) && in.readText(cassette.image, kPathFieldChars) &&
           in.readText(cassette.document, kPathFieldChars);
}

bool ReadSide(FieldReader& in, CassetteSide& side) {
    side = CassetteSide{};
    for (;;) {
        const std::int32_t length = in.readLength();
        if (length < 0)
            return in.fail();
        if (length == 0 || in.failed())
            break;
        side.audioFiles.append(in.readTextBody(length));
    }
    return !in.failed() && in.readText(side.title) && in.readText(side.image, kPathFieldChars) &&
           in.readText(side.document, kPathFieldChars);
}

bool ReadSides(FieldReader& in, CassetteRecord& cassette) {
    return ReadSide(in, cassette.sides[0]) && ReadSide(in, cassette.sides[1]);
}

void WriteSide(FieldWriter& out, const CassetteSide& side) {
    for (const QString& audioFile : side.audioFiles)
        out.writeText(audioFile);
    out.writeLength(0);
    out.writeText(side.title);
    out.writeText(side.image, kPathFieldChars);
    out.writeText(side.document, kPathFieldChars);
}

bool Readable(FieldReader::Status status) {
    return status != FieldReader::Status::Bad;
}

} // namespace

void WriteIndexRecord(FieldWriter& out, const IndexItem& item) {
    out.writeInt64Field(item.time);
    out.writeText(item.artist);
    out.writeText(item.title);
    out.writeInt32Field(item.channels);
    out.writeInt32Field(item.state);
    out.writeText(item.note);
    out.writeInt32Field(std::int32_t(item.links.size()));
    for (const QString& link : item.links)
        out.writeText(link);
}

namespace {

// The texts of one index that its items repeat (an artist heard on many items, a note such as
// the recording source), held once: each item's field shares the first copy read, so a long
// index costs the memory of its distinct texts. A text already held is looked up before a copy
// is made. Titles and links are rarely repeated and are read as they are.
class SharedTexts {
public:
    // As FieldReader::readText.
    bool readText(FieldReader& in, QString& text) {
        const std::int32_t length = in.readLength();
        const char* data = length <= kMostBytes ? in.takeBytesAtHand(length) : nullptr;
        if (!data) {
            if (length < 0) {
                text.clear();
                return in.fail();
            }
            text = in.readTextBody(length);
            return !in.failed();
        }
        const qsizetype units = length / 2;
        if (units == 0) {
            text = QString();
            return true;
        }
        scratch_.resize(units);
        qFromLittleEndian<char16_t>(data, units, scratch_.data());
        const QStringView view(scratch_.data(), std::find(scratch_.begin(), scratch_.end(), u'\0') -
                                                    scratch_.begin());
        if (view.isEmpty()) {
            text = QString();
        } else if (view == last_) { // items in a row often share the text
            text = last_;
        } else if (const auto known = texts_.find(view); known != texts_.end()) {
            text = last_ = *known;
        } else {
            text = last_ = view.toString();
            if (texts_.size() < kMostTexts) {
                texts_.insert(text);
            }
        }
        return true;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(QStringView text) const { return qHash(text); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };
    // Longer texts are not worth looking up.
    static constexpr std::int32_t kMostBytes = 1024;
    // Enough for the artists of a whole collection; a bound on the work for an index of
    // texts that never repeat.
    static constexpr std::size_t kMostTexts = 8192;
    std::unordered_set<QString, Hash, Equal> texts_;
    QString last_;
    std::vector<char16_t> scratch_;
};

// The texts each field's items repeat, for an index read item after item.
struct SharedIndexTexts {
    SharedTexts artists;
    SharedTexts notes;
};

// The fields of an item record, in their order and with their rules, read by a reader that
// either makes the item (ItemFields) or only finds where the record ends (SkimmedFields). TIME and
// the numbers go into `item`; the texts are the Fields' business.
template <typename Fields>
IndexRecord ReadRecordFields(FieldReader& in, IndexItem& item, Fields& fields) {
    const std::int32_t timeLength = in.readLength();
    if (in.failed())
        return IndexRecord::Failed;
    if (timeLength == 0) {
        item.time = -1;
        return IndexRecord::EndMark;
    }
    if (timeLength != std::int32_t(sizeof item.time)) {
        in.fail();
        return IndexRecord::Failed;
    }
    bool timeComplete = false;
    item.time = in.readInt64(&timeComplete);
    if (!timeComplete)
        fields.fixed(FieldReader::Status::Short);
    std::int32_t linkCount = 0;
    const auto number = [&in, &fields](std::int32_t& value) {
        return fields.fixed(in.readInt32Field(value));
    };
    const bool read = fields.text(in, item.artist, &SharedIndexTexts::artists) &&
                      fields.text(in, item.title, nullptr) && number(item.channels) &&
                      number(item.state) && fields.text(in, item.note, &SharedIndexTexts::notes) &&
                      number(linkCount);
    if (!read)
        return IndexRecord::Failed;
    if (linkCount < 0) {
        in.fail();
        return IndexRecord::Failed;
    }
    fields.expectLinks(in, item, linkCount);
    std::int32_t links = 0;
    for (; links < linkCount && !in.atEnd(); ++links) {
        if (!fields.link(in, item))
            return IndexRecord::Failed;
    }
    if (links < linkCount)
        fields.fixed(FieldReader::Status::Short);
    return in.failed() ? IndexRecord::Failed : IndexRecord::Item;
}

// Makes the item; the artist and the note are shared through `shared` when there is one.
struct ItemFields {
    SharedIndexTexts* shared = nullptr;

    bool text(FieldReader& in, QString& text, SharedTexts SharedIndexTexts::*texts) {
        return shared && texts ? (shared->*texts).readText(in, text) : in.readText(text);
    }
    bool fixed(FieldReader::Status status) { return Readable(status); }
    // Each link takes at least its length field, so the bytes at hand bound the count worth
    // making room for.
    void expectLinks(FieldReader& in, IndexItem& item, std::int32_t count) {
        item.links.reserve(qsizetype(std::min<qint64>(count, in.bytesAtHand() / 4)));
    }
    bool link(FieldReader& in, IndexItem& item) {
        QString link;
        if (!in.readText(link))
            return false;
        item.links.append(std::move(link));
        return true;
    }
};

// A text as this program writes it: whole, an even byte count, one NUL and that at its end.
bool IsWrittenText(const char* data, std::int32_t length) {
    if (length < 2 || length % 2 != 0)
        return false;
    const qint64 units = length / 2;
    return UnitsBeforeNul(data, units) == units - 1;
}

// Passes over the texts, consuming what reading them would. With `written`, also tells whether
// the record's bytes are exactly what writing its item would give.
struct SkimmedFields {
    bool* written = nullptr;

    bool skimText(FieldReader& in) {
        const std::int32_t length = in.readLength();
        if (length < 0)
            return in.fail();
        if (const char* data = in.takeBytesAtHand(length)) {
            if (written && *written)
                *written = IsWrittenText(data, length);
        } else {
            in.skipBytes(length);
            fixed(FieldReader::Status::Short);
        }
        return !in.failed();
    }
    bool text(FieldReader& in, QString&, SharedTexts SharedIndexTexts::*) { return skimText(in); }
    bool fixed(FieldReader::Status status) {
        if (written && status != FieldReader::Status::Complete)
            *written = false;
        return Readable(status);
    }
    void expectLinks(FieldReader&, IndexItem&, std::int32_t) {}
    bool link(FieldReader& in, IndexItem&) { return skimText(in); }
};

// A guess at the size of an item record, to make room for a whole index at once: a low guess
// costs the list a regrowth, a high one leaves room unused (less than half the file's size).
constexpr qint64 kGuessedRecordBytes = 256;
static_assert(sizeof(IndexItem) <= kGuessedRecordBytes / 2);

} // namespace

bool ReadCassetteFile(QIODevice& file, CassetteRecord& cassette) {
    FieldReader in(file);
    return ReadCassetteFields(in, cassette) && ReadSides(in, cassette);
}

bool ReadCassettePart(QIODevice& file, CassetteRecord& cassette) {
    FieldReader in(file);
    return ReadCassetteFields(in, cassette);
}

bool ReadSidesPart(QIODevice& file, CassetteRecord& cassette) {
    FieldReader in(file);
    return ReadSides(in, cassette);
}

bool WriteCassetteFile(QIODevice& file, const CassetteRecord& cassette) {
    FieldWriter out(file);
    out.writeFormatByte();
    out.writeText(cassette.title);
    out.writeText(cassette.image, kPathFieldChars);
    out.writeText(cassette.document, kPathFieldChars);
    for (const CassetteSide& side : cassette.sides)
        WriteSide(out, side);
    return out.finish();
}

IndexRecord ReadIndexRecord(FieldReader& in, IndexItem& item) {
    item = IndexItem{};
    ItemFields fields;
    return ReadRecordFields(in, item, fields);
}

IndexRecord SkimIndexRecord(FieldReader& in, MediaTime& time, bool* written) {
    if (written)
        *written = true;
    IndexItem item;
    SkimmedFields fields{written};
    const IndexRecord record = ReadRecordFields(in, item, fields);
    time = item.time;
    return record;
}

bool ReadIndexItem(QIODevice& file, IndexItem& item) {
    FieldReader in(file, FieldReader::ReadAhead::No);
    return ReadIndexRecord(in, item) != IndexRecord::Failed;
}

bool WriteIndexItem(QIODevice& file, const IndexItem& item) {
    FieldWriter out(file);
    WriteIndexRecord(out, item);
    return out.finish();
}

bool ReadIndexRecords(FieldReader& in, QList<IndexItem>& items) {
    SharedIndexTexts shared;
    ItemFields fields{&shared};
    for (;;) {
        IndexItem& item = items.emplaceBack(); // read in place; taken back at the end
        const IndexRecord record = ReadRecordFields(in, item, fields);
        if (record != IndexRecord::Item) {
            items.removeLast();
            return record == IndexRecord::EndMark;
        }
    }
}

bool ReadIndexItems(QIODevice& file, QList<IndexItem>& items) {
    if (!file.isSequential())
        items.reserve(items.size() + qsizetype((file.size() - file.pos()) / kGuessedRecordBytes));
    FieldReader in(file);
    in.skipFormatByte();
    return ReadIndexRecords(in, items);
}

bool WriteIndexItems(QIODevice& file, const QList<IndexItem>& items) {
    FieldWriter out(file);
    out.writeFormatByte();
    for (const IndexItem& item : items)
        WriteIndexRecord(out, item);
    out.writeLength(0);
    return out.finish();
}

bool ReadCommandFileData(QIODevice& file, CommandFileData& data) {
    FieldReader in(file);
    in.skipFormatByte();
    data.beginning = -1;
    data.end = -1;
    std::int32_t beginning = 0;
    std::int32_t end = 0;
    if (!Readable(in.readInt32Field(beginning)))
        return false;
    const FieldReader::Status endStatus = in.readInt32Field(end);
    if (!Readable(endStatus))
        return false;
    if (endStatus == FieldReader::Status::Complete) {
        data.beginning = beginning;
        data.end = end;
    }
    for (;;) {
        std::int32_t function = 0;
        if (!Readable(in.readInt32Field(function)))
            return false;
        if (function == 0)
            return true;
        TimedCommand command;
        command.function = CommandFunction(function);
        if (!Readable(in.readInt64Field(command.time)) ||
            !Readable(in.readInt32Field(command.value)))
            return false;
        data.commands.append(command);
    }
}

bool WriteCommandFileData(QIODevice& file, const CommandFileData& data) {
    FieldWriter out(file);
    out.writeFormatByte();
    out.writeInt32Field(data.beginning);
    out.writeInt32Field(data.end);
    for (const TimedCommand& command : data.commands) {
        if (command.function == CommandFunction::EndMark)
            continue;
        out.writeInt32Field(std::int32_t(command.function));
        out.writeInt64Field(command.time);
        out.writeInt32Field(command.value);
    }
    out.writeInt32Field(0);
    out.writeInt64Field(0);
    return out.finish();
}

} // namespace reelhouse

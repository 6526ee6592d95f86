/*
 * Turns rack, minirack and minirack-list records into JSON objects with a fixed key order. It
 * decides which of the three a file holds by the file's name alone. DumpRackFile routes a path
 * through KindOf to the matching reader and dumper, using ReadAndDump. ReadAndDump maps the
 * reader's status to either dumped JSON or an error text. IsRackFile uses the same name test.
 */
#include "RackDump.h"

#include "racks/RackStorage.h"

#include <QFileInfo>

namespace reelhouse {
namespace {

enum class RackFileKind { None, Rack, Minirack, List };

RackFileKind KindOf(const QString& nativePath) {
    const QFileInfo info(nativePath);
    // All tests ignore case and go by name only. Any file with the suffix rack is a rack, while
    // only the exact names cassettes.data and index.miniracks count as a minirack or the list.
    if (info.suffix().compare(QLatin1StringView("rack"), Qt::CaseInsensitive) == 0)
        return RackFileKind::Rack;
    if (info.fileName().compare(QLatin1StringView("cassettes.data"), Qt::CaseInsensitive) == 0)
        return RackFileKind::Minirack;
    if (info.fileName().compare(QLatin1StringView("index.miniracks"), Qt::CaseInsensitive) == 0)
        return RackFileKind::List;
    return RackFileKind::None;
}

// Used for both racks and miniracks: each SlotData becomes one object with word, path and title,
// in that order.
void DumpPlaces(JsonWriter& json, const auto& places) {
    json.key("places").beginArray();
    for (const SlotData& slot : places) {
        json.beginObject();
        json.key("word").value(slot.word);
        json.key("path").value(slot.path);
        json.key("title").value(slot.title);
        json.endObject();
    }
    json.endArray();
}

template <typename Record, typename Reader, typename Dump>
bool ReadAndDump(const QString& nativePath, JsonWriter& json, QString& error, Reader reader,
                 Dump dump) {
    Record record;
    switch (reader(nativePath, record)) {
    case RackFileStatus::Done:
        dump(json, record);
        return true;
    // An unopened file gets a different text from one that cannot be read, so the two cases can be
    // told apart.
    case RackFileStatus::NotOpened:
        error = nativePath + ": cannot be opened";
        return false;
    case RackFileStatus::Invalid:
    // WriteFailed is grouped with Invalid and falls through to the cannot-be-read text after the
    // switch.
    case RackFileStatus::WriteFailed:
        break;
    }
    error = nativePath + ": cannot be read";
    return false;
}

} // namespace

void DumpRack(JsonWriter& json, const RackData& rack) {
    json.beginObject();
    json.key("word").value(rack.word);
    json.key("name").value(rack.name);
    json.key("drawers").beginArray();
    for (const DrawerData& drawer : rack.drawers) {
        json.beginObject();
        json.key("word").value(drawer.word);
        json.key("name").value(drawer.name);
        DumpPlaces(json, drawer.places);
        json.endObject();
    }
    json.endArray().endObject();
}

void DumpMinirack(JsonWriter& json, const MinirackData& minirack) {
    json.beginObject();
    json.key("word").value(minirack.word);
    json.key("name").value(minirack.name);
    DumpPlaces(json, minirack.places);
    json.endObject();
}

void DumpList(JsonWriter& json, const QStringList& names) {
    json.beginObject().key("miniracks").beginArray();
    for (const QString& name : names)
        json.value(name);
    json.endArray().endObject();
}

bool IsRackFile(const QString& nativePath) {
    return KindOf(nativePath) != RackFileKind::None;
}

bool DumpRackFile(const QString& nativePath, JsonWriter& json, QString& error) {
    // A path of no known kind leaves the switch with the not-a-rack-file error, and no JSON is
    // written.
    switch (KindOf(nativePath)) {
    case RackFileKind::Rack:
        return ReadAndDump<RackData>(nativePath, json, error, ReadRackFile, DumpRack);
    case RackFileKind::Minirack:
        return ReadAndDump<MinirackData>(nativePath, json, error, ReadMinirackFile, DumpMinirack);
    case RackFileKind::List:
        return ReadAndDump<QStringList>(nativePath, json, error, ReadMinirackListFile, DumpList);
    case RackFileKind::None:
        break;
    }
    error = nativePath + ": not a rack file";
    return false;
}

} // namespace reelhouse

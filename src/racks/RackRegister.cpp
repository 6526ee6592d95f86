/*
 * Flattens a rack or a minirack into a list of pointers to its places and registers, finds and
 * frees places through that list, so one code path serves both kinds. A chosen path is turned into
 * its stored form by MakeCommonRelative before it is compared with stored paths, letter case
 * ignored; ChosenPlacePath turns a stored path back. The pointers lead into the record, so they
 * stay valid only while the record is neither moved nor, for a minirack, resized.
 */
#include "racks/RackRegister.h"

#include "cassette/CassettePaths.h"
#include "cassette/FieldIO.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"

namespace reelhouse {
namespace {

// The cassette title field of a cassette file: after its format byte, the first text.
QString CassetteTitleIn(const QString& chosen) {
    LockedFile file;
    // The file is opened for shared reading and only inside this call; a file that does not open
    // gives an empty title.
    if (!file.open(NativePath(chosen), OpenMode::ReadShared))
        return {};
    FieldReader in(file.device(), FieldReader::ReadAhead::No);
    in.skipFormatByte();
    QString title;
    in.readText(title, kRackTextChars);
    return title;
}

QString NameWithoutExtension(const QString& chosen) {
    const qsizetype slash = chosen.lastIndexOf('\\');
    const qsizetype dot = chosen.lastIndexOf('.');
    // Example: "C:\tapes\song.mp3" gives "song"; with no '\' at all, or with the last '.' before
    // the last '\' as in "C:\a.b\song", the name is empty.
    if (slash < 0 || dot < slash)
        return {};
    return chosen.mid(slash + 1, dot - slash - 1);
}

QString StoredForm(const QString& chosen, const CommonPaths& common) {
    QString stored = chosen;
    MakeCommonRelative(stored, common);
    return stored;
}

int FindStored(const QList<SlotData*>& places, const QString& stored) {
    for (int i = 0; i < places.size(); ++i)
        if (places[i]->path.compare(stored, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QList<SlotData*> PlacesOf(RackData& rack) {
    QList<SlotData*> places;
    for (DrawerData& drawer : rack.drawers)
        for (SlotData& place : drawer.places)
            places.append(&place);
    return places;
}

QList<SlotData*> PlacesOf(MinirackData& minirack) {
    QList<SlotData*> places;
    for (SlotData& place : minirack.places)
        places.append(&place);
    return places;
}

QString RegisteredTitle(const QString& chosen) {
    return IsCassettePath(chosen) ? CassetteTitleIn(chosen) : NameWithoutExtension(chosen);
}

int FindFiledPlace(const QList<SlotData*>& places, const QString& chosen,
                   const CommonPaths& common) {
    return FindStored(places, StoredForm(chosen, common));
}

int FirstFreePlace(const QList<SlotData*>& places) {
    for (int i = 0; i < places.size(); ++i)
        if (places[i]->isFree())
            return i;
    return -1;
}

RegisterOutcome RegisterFile(const QList<SlotData*>& places, int target, const QString& chosen,
                             const CommonPaths& common) {
    // target has to be a valid index into places; it is not checked.
    SlotData& place = *places[target];
    if (!place.isFree())
        return {Registration::PlaceTaken};
    const QString stored = StoredForm(chosen, common);
    const int found = FindStored(places, stored);
    if (found >= 0) {
        // The whole place is copied, word and title with the path; the copy has to come before the
        // old place is freed, or it would copy an empty place.
        place = *places[found];
        UnregisterPlace(*places[found]);
        return {Registration::Moved, found};
    }
    place.path = stored;
    // The title comes from the chosen absolute path, not the stored form, so that a cassette file
    // can be opened to read its title.
    place.title = RegisteredTitle(chosen);
    return {Registration::Registered};
}

void UnregisterPlace(SlotData& place) {
    // Assigning a default record resets the word to 0 as well as the texts.
    place = SlotData{};
}

QString ChosenPlacePath(const SlotData& place, const CommonPaths& common) {
    QString path = place.path;
    ResolveCommonPath(path, common);
    return path;
}

} // namespace reelhouse

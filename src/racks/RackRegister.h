// What registering, unregistering and choosing a place do to the rack records. The rack windows
// and reelhouse-cli both register through RegisterFile, so a file is filed the same way
// whichever of them files it.
#pragma once

#include "cassette/CommonPath.h"
#include "racks/RackRecords.h"

#include <QList>

namespace reelhouse {

// Every place of a rack in search order: drawer by drawer, place by place (drawer d's place p
// is d * 15 + p); a minirack's places in order.
QList<SlotData*> PlacesOf(RackData& rack);
QList<SlotData*> PlacesOf(MinirackData& minirack);

// The title a chosen file (an absolute stored path) is registered with: for a cassette file
// (".cassette" in any case) the cassette's title as its file holds it (empty when the file does
// not open); for any other file its name between the last '\' and the last '.' (empty when
// there is no '.' after the last '\').
QString RegisteredTitle(const QString& chosen);

enum class Registration {
    Registered, // the target place holds the file now
    Moved,      // the file lay in another place, which is free now
    PlaceTaken, // the target place is not free: nothing changed
};

struct RegisterOutcome {
    Registration result = Registration::Registered;
    int movedFrom = -1; // the index in places of the place the file was moved from
};

// The index in places of the place that holds the chosen file (an absolute stored path) in its
// stored form, letter case ignored; -1 when none does.
int FindFiledPlace(const QList<SlotData*>& places, const QString& chosen,
                   const CommonPaths& common);
// The first free place; -1 when none is free.
int FirstFreePlace(const QList<SlotData*>& places);

// Registers the chosen file (an absolute stored path) into places[target], a free place. The
// path is stored COMMON PATH-relative when it lies under a base folder. When a place of
// `places` holds the same stored path (letter case ignored), the file is moved from there with
// that place's word and title; otherwise the target keeps its word and takes the path and the
// title of RegisteredTitle.
RegisterOutcome RegisterFile(const QList<SlotData*>& places, int target, const QString& chosen,
                             const CommonPaths& common);

// A place made free: word 0, no path, no title.
void UnregisterPlace(SlotData& place);

// The absolute stored path a filled place names now, with the COMMON PATH settings given.
QString ChosenPlacePath(const SlotData& place, const CommonPaths& common);

} // namespace reelhouse

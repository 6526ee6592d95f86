// Index items in and out of the marker formats of other audio tools: CUE sheets (one TRACK per
// item, INDEX 01 in CD frames of 1/75 s) and Audacity label text (start, end and label in
// seconds). Both are written as UTF-8. Reading reports every line it cannot take, by number;
// a caller imports nothing when there is one.
#pragma once

#include "cassette/IndexList.h"
#include "cassette/Records.h"
#include "cassette/TimeOrder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace reelhouse {

// What a marker format carries of an index item.
struct Marker {
    MediaTime time = 0;
    QString artist;
    QString title;
    QString note;

    friend bool operator==(const Marker&, const Marker&) = default;
};

// A CUE sheet has at most 99 tracks.
inline constexpr qsizetype kMaxCueTracks = 99;

// The items as a CUE sheet for the audio file of that name; nullopt with more than 99 items.
std::optional<QByteArray> CueSheetBytes(const QList<IndexItem>& items,
                                        const QString& audioFileName);
// The items as Audacity labels: each label ends where the next item starts, the last at the
// file's end (at its own start when the end is not known).
QByteArray AudacityLabelBytes(const QList<IndexItem>& items, std::optional<MediaTime> fileEnd);

struct MarkerReading {
    QList<Marker> markers; // in the order of the text
    QStringList errors;    // "N行目: ..." per line that cannot be taken
};

// The INDEX 01 time, TITLE, PERFORMER and REM NOTE of every TRACK of the first FILE. Other
// commands a CUE sheet may hold (REM, PREGAP, POSTGAP, FLAGS, ISRC, other INDEX numbers, CD-TEXT
// fields) are passed over. Text that is not UTF-8 is read as Shift_JIS (code page 932).
MarkerReading ReadCueSheet(const QByteArray& bytes);
// Start and label of each line; a label "ARTIST / TITLE" is split at its first " / ", any other
// label is the TITLE. Audacity's frequency lines (beginning with '\') are passed over.
MarkerReading ReadAudacityLabels(const QByteArray& bytes);

// The message that reports a reading's errors: nothing is imported.
QString MarkerErrorsMessage(const QStringList& errors);

// The item a marker becomes: its texts, CHANNELS and STATE left blank.
IndexItem ItemFromMarker(const Marker& marker);

struct MarkerCounts {
    int added = 0;
    int skipped = 0; // markers at the time of an existing item, which stays as it was
};

// The records of an index in list order, each with its time: a list of items, or the rows
// of the loaded index.
inline const QList<IndexItem>& TimedRows(const QList<IndexItem>& items) {
    return items;
}
inline const std::vector<IndexList::Row>& TimedRows(const IndexList& index) {
    return index.rows();
}

template <typename Index> bool HasItemAt(const Index& index, MediaTime time) {
    const auto& rows = TimedRows(index);
    return std::any_of(rows.begin(), rows.end(),
                       [time](const auto& row) { return row.time == time; });
}

// How many markers fall on the time of an existing item.
template <typename Index>
int MarkersOnExistingTimes(const Index& index, const QList<Marker>& markers) {
    return int(std::count_if(markers.begin(), markers.end(),
                             [&](const Marker& marker) { return HasItemAt(index, marker.time); }));
}

// Adds to the index, in time order, an item for each marker whose time no item has.
template <typename Index> MarkerCounts AddMarkerItems(Index& index, const QList<Marker>& markers) {
    MarkerCounts counts;
    for (const Marker& marker : markers) {
        if (HasItemAt(index, marker.time)) {
            ++counts.skipped;
            continue;
        }
        index.insert(InsertionRow(TimedRows(index), marker.time), ItemFromMarker(marker));
        ++counts.added;
    }
    return counts;
}

} // namespace reelhouse

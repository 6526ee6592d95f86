// The rows a search finds, their column texts and their order when sorted by a column.
#pragma once

#include "cassette/CommonPath.h"
#include "cassette/Records.h"

#include <QList>
#include <QString>
#include <optional>

namespace reelhouse {

// One hit: an index item, or a cassette or side title.
struct ResultRow {
    QString cassetteTitle;
    int side = -1;                 // -1 cassette title, 0 side A, 1 side B
    std::optional<IndexItem> item; // none for title hits
    QString sideTitle;             // side-title hits only
    QString reference;             // the cassette reference that opens the hit
    QString rackLabel;
};

// The reference that opens a hit: the cassette path made COMMON PATH-relative, then "/", "P"
// for an item or "C" for a title, the side letter (A for a cassette title), the audio file
// number as one base-62 digit and the item's TIME as seven (both 0 for a title). nullopt when
// the number or the TIME does not fit.
std::optional<QString> ResultReference(const QString& cassettePath, const CommonPaths& common,
                                       int side, int audioFile, const IndexItem* item);

// The result list's columns, in order.
enum class ResultColumn : int {
    Cassette = 0,
    Side = 1,
    Artist = 2,
    Title = 3,
    Channels = 4,
    State = 5,
    Note = 6,
    Rack = 7,
};
inline constexpr int kResultColumnCount = 8;

// The text a row shows in a column. SIDE: empty for a cassette-title hit, "A" or "B" for an
// item, the side letter, ':' and the side title for a side-title hit.
QString ResultColumnText(const ResultRow& row, ResultColumn column);

// Negative, zero or positive as a sorts before, with or after b ascending by the column: texts
// by UTF-16 code units, SIDE by side number, CHANNELS and STATE by index. A title row counts
// as empty texts and index -1.
int CompareResultRows(const ResultRow& a, const ResultRow& b, ResultColumn column);

// The order the column-header clicks have chosen: a click on the column clicked last reverses
// the direction, a click on another column sorts it ascending.
struct ResultSort {
    int column = -1; // none clicked yet
    bool descending = false;

    void click(ResultColumn clicked);
};

// Sorts the rows as chosen; rows that compare equal keep their order.
void SortResultRows(QList<ResultRow>& rows, const ResultSort& sort);

} // namespace reelhouse

/*
 * Turns a hit into its column texts, its cassette reference and its place in a sorted list.
 * ResultColumnText gives the shown texts, which also serve as the keys for the text columns.
 * CompareResultRows chooses a numeric or a text comparison by column. SortResultRows applies it
 * through a stable sort, with the direction taken from ResultSort.
 */
#include "SearchResults.h"

#include "cassette/CassetteReference.h"

#include <algorithm>
#include <string_view>

namespace reelhouse {
namespace {

QString sideLetter(int side) {
    // Only 1 gives B; every other value gives A.
    return side == 1 ? QStringLiteral("B") : QStringLiteral("A");
}

int compareTexts(const QString& a, const QString& b) {
    // Comparison is by raw UTF-16 code units with no locale, so "B" (0x42) sorts before "a"
    // (0x61).
    const std::u16string_view left(QStringView(a).utf16(), std::size_t(a.size()));
    const std::u16string_view right(QStringView(b).utf16(), std::size_t(b.size()));
    return left.compare(right);
}

int compareNumbers(int a, int b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int itemIndex(const ResultRow& row, std::int32_t IndexItem::*field) {
    return row.item ? (*row.item).*field : -1;
}

} // namespace

std::optional<QString> ResultReference(const QString& cassettePath, const CommonPaths& common,
                                       int side, int audioFile, const IndexItem* item) {
    QString stored = cassettePath;
    // A copy is made relative, so the caller's path is left unchanged.
    MakeCommonRelative(stored, common);
    // A cassette-title hit (side -1) is referenced as side 0, and every title hit gets audio file
    // 0 and TIME 0.
    return BuildCassetteReference(stored, item ? u'P' : u'C', side < 0 ? 0 : side,
                                  item ? audioFile : 0, item ? item->time : 0);
}

QString ResultColumnText(const ResultRow& row, ResultColumn column) {
    if (column == ResultColumn::Cassette)
        return row.cassetteTitle;
    if (column == ResultColumn::Rack)
        return row.rackLabel;
    if (column == ResultColumn::Side) {
        if (row.side < 0)
            return QString();
        // A side-title hit on side 1 titled "Live" shows "B:Live".
        return row.item ? sideLetter(row.side) : sideLetter(row.side) + u':' + row.sideTitle;
    }
    if (!row.item)
        return QString();
    switch (column) {
    case ResultColumn::Artist:
        return row.item->artist;
    case ResultColumn::Title:
        return row.item->title;
    case ResultColumn::Channels:
        return ChannelsText(row.item->channels);
    case ResultColumn::State:
        return StateText(row.item->state);
    case ResultColumn::Note:
        return row.item->note;
    default:
        return QString();
    }
}

int CompareResultRows(const ResultRow& a, const ResultRow& b, ResultColumn column) {
    switch (column) {
    case ResultColumn::Side:
        return compareNumbers(a.side, b.side);
    case ResultColumn::Channels:
        return compareNumbers(itemIndex(a, &IndexItem::channels),
                              itemIndex(b, &IndexItem::channels));
    case ResultColumn::State:
        return compareNumbers(itemIndex(a, &IndexItem::state), itemIndex(b, &IndexItem::state));
    default:
        return compareTexts(ResultColumnText(a, column), ResultColumnText(b, column));
    }
}

void ResultSort::click(ResultColumn clicked) {
    // Clicking TITLE, TITLE, ARTIST sorts TITLE ascending, then TITLE descending, then ARTIST
    // ascending.
    descending = int(clicked) == column ? !descending : false;
    column = int(clicked);
}

void SortResultRows(QList<ResultRow>& rows, const ResultSort& sort) {
    // While no column has been clicked (-1), the rows keep their search order.
    if (sort.column < 0 || sort.column >= kResultColumnCount)
        return;
    const ResultColumn column = ResultColumn(sort.column);
    std::stable_sort(rows.begin(), rows.end(), [&](const ResultRow& a, const ResultRow& b) {
        const int order = CompareResultRows(a, b, column);
        // Descending tests order > 0 rather than negating the ascending test, so equal rows
        // compare unordered both ways and keep their order.
        return sort.descending ? order > 0 : order < 0;
    });
}

} // namespace reelhouse

// The search over the whole collection: every cassette filed in the main rack and in the
// miniracks, read directly from its files, tested item by item. Plain data in, rows and a
// stop reason out: no settings, windows or globals, so a worker thread can run it.
#pragma once

#include "cassette/CommonPath.h"
#include "search/SearchConditions.h"
#include "search/SearchResults.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace reelhouse {

// Where a search looks.
struct SearchCollection {
    QString dataFolder;    // native: the rack file and the minirack folders
    CommonPaths common;    // resolves the racks' stored paths and relativises references
    QStringList miniracks; // minirack names as listed in index.miniracks, in list order
};

enum class SearchStop {
    Finished,            // every filed cassette searched, at least one row
    NoHit,               // every filed cassette searched, no row
    UnmatchedQuote,      // the search string could not be split; nothing was read
    MissingCassette,     // a filed cassette file does not open
    ReadFailed,          // a rack, cassette or index file could not be read
    ReferenceOutOfRange, // a hit's audio file number or TIME does not fit its reference
    Cancelled,           // the caller asked to stop
};

struct SearchOutcome {
    SearchStop stop = SearchStop::Finished;
    QString message;       // what the window shows; empty for Finished and Cancelled
    QList<ResultRow> rows; // in the order they were added; empty unless Finished
};

// Optional hooks for a caller that shows the search as it goes. They are called on the thread
// that runs the search. Rows reported before a search that does not end Finished are to be
// dropped with the window, as the outcome drops them.
struct SearchObserver {
    // Before each cassette: how many have been searched, of how many are filed.
    std::function<void(int searched, int filed)> progress;
    // A row was inserted at this position of the rows found so far.
    std::function<void(qsizetype position, const ResultRow& row)> rowAdded;
    // Asked before each cassette; true ends the search with Cancelled.
    std::function<bool()> cancelled;
};

inline const QString kNoHitMessage =
    QStringLiteral("検索条件に該当するインデックス項目はありませんでした．");
inline const QString kSearchReadErrorMessage = QStringLiteral(
    "ファイルの中に読み込みエラーを起こしたものがあります．検索処理を中止しました．");
inline const QString kReferenceOutOfRangeMessage =
    QStringLiteral("インデックス項目のオーディオファイル番号または再生開始位置が設定可能範囲を超え"
                   "ました．検索処理を中止します．");
inline const QString kResultWindowFailedMessage =
    QStringLiteral("検索結果ウィンドウの構築に失敗しました．");

// "下に挙げるカセットファイルが存在しません．…" naming the rack and followed by the path.
QString MissingCassetteMessage(const QString& rackLabel, const QString& cassettePath);

// One cassette to search: its resolved stored path and the label of the rack it is filed in.
struct FiledCassette {
    QString path;
    QString rackLabel;
};

// The filed cassettes in search order: the main rack's places drawer by drawer, then each
// minirack's places. A rack file that does not open is skipped, and so is a place whose
// resolved path does not name a .cassette file (free places among them). False when a rack
// file opens but cannot be read.
bool FiledCassettes(const SearchCollection& collection, QList<FiledCassette>& cassettes);

// Searches every filed cassette for the conditions.
SearchOutcome RunSearch(const SearchConditions& conditions, const SearchCollection& collection,
                        const SearchObserver& observer = {});

} // namespace reelhouse

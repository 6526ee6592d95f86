/*
 * Runs a whole search. RunSearch splits the terms and FiledCassettes lists the cassettes filed in
 * the main rack and the named miniracks. A CollectionSearch then reads each cassette in turn,
 * testing its titles and the items of every index file on both sides. Each hit is completed with
 * the cassette's texts and reference, then inserted and reported through the observer with its
 * position. The first failure ends the search with a SearchStop and its message; cancelling is
 * checked before each cassette.
 */
#include "SearchRun.h"

#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"
#include "racks/RackStorage.h"
#include "search/SearchMatch.h"

namespace reelhouse {
namespace {

// A place is searched when its resolved path has a folder and its file name the extension
// ".cassette" (any case).
bool NamesCassetteFile(const QString& path) {
    // A path without a backslash is skipped even when its extension is right.
    return path.contains(u'\\') &&
           ExtensionEquals(ExtensionOf(path), QLatin1StringView("CASSETTE"));
}

void AddPlace(QList<FiledCassette>& cassettes, const SlotData& place, const QString& rackLabel,
              const CommonPaths& common) {
    QString path = place.path;
    // A stored path may be relative to COMMON PATH. Resolving it first means the check here and
    // the later open both see the full path.
    ResolveCommonPath(path, common);
    if (NamesCassetteFile(path))
        cassettes.append({path, rackLabel});
}

// A cassette-title row (side -1) or a side-title row, before its shared texts are filled in.
ResultRow TitleRow(int side, const QString& sideTitle) {
    ResultRow row;
    row.side = side;
    row.sideTitle = sideTitle;
    return row;
}

ResultRow ItemRow(int side, IndexItem&& item) {
    ResultRow row;
    row.side = side;
    row.item = std::move(item);
    return row;
}

QString StopMessage(SearchStop stop, const FiledCassette& filed) {
    switch (stop) {
    case SearchStop::MissingCassette:
        return MissingCassetteMessage(filed.rackLabel, filed.path);
    case SearchStop::ReadFailed:
        return kSearchReadErrorMessage;
    case SearchStop::ReferenceOutOfRange:
        return kReferenceOutOfRangeMessage;
    default:
        return QString();
    }
}

// The search of one collection: the rows found so far and where it stopped.
class CollectionSearch {
public:
    CollectionSearch(const SearchConditions& conditions, const QStringList& terms,
                     const CommonPaths& common, const SearchObserver& observer)
        : matcher_(conditions, terms), titles_((conditions.fieldMask & kSearchCassetteTitle) != 0),
          common_(common), observer_(observer) {}

    SearchOutcome run(const QList<FiledCassette>& cassettes);

private:
    SearchStop searchCassette(const FiledCassette& filed);
    SearchStop searchAudioFile(const QString& indexPath, int side, int audioFile);
    bool addRow(ResultRow row, int audioFile, qsizetype position = -1);

    SearchMatcher matcher_;
    bool titles_;
    // The common paths and the observer are held by reference, so they must outlive the search; in
    // RunSearch both belong to the caller.
    const CommonPaths& common_;
    const SearchObserver& observer_;
    QList<ResultRow> rows_;
    QString cassettePath_; // of the cassette being searched
    QString cassetteTitle_;
    QString rackLabel_;
};

SearchOutcome CollectionSearch::run(const QList<FiledCassette>& cassettes) {
    SearchOutcome outcome;
    for (qsizetype i = 0; i < cassettes.size(); ++i) {
        // Cancelling is polled only between cassettes, so it takes effect once the current
        // cassette has been searched completely.
        if (observer_.cancelled && observer_.cancelled()) {
            outcome.stop = SearchStop::Cancelled;
            return outcome;
        }
        if (observer_.progress)
            observer_.progress(int(i), int(cassettes.size()));
        const SearchStop stop = searchCassette(cassettes[i]);
        if (stop != SearchStop::Finished) {
            outcome.stop = stop;
            // On a stop, outcome.rows stays empty, even though rows already found were reported
            // through the observer.
            outcome.message = StopMessage(stop, cassettes[i]);
            return outcome;
        }
    }
    if (observer_.progress)
        observer_.progress(int(cassettes.size()), int(cassettes.size()));
    if (rows_.isEmpty()) {
        outcome.stop = SearchStop::NoHit;
        outcome.message = kNoHitMessage;
    }
    outcome.rows = std::move(rows_);
    return outcome;
}

SearchStop CollectionSearch::searchCassette(const FiledCassette& filed) {
    LockedFile file;
    // A cassette that cannot be opened stops the whole search, unlike a missing index file.
    if (!file.open(NativePath(filed.path), OpenMode::ReadShared))
        return SearchStop::MissingCassette;
    CassetteRecord cassette;
    if (!ReadCassetteFile(file.device(), cassette))
        return SearchStop::ReadFailed;
    // The cassette file is closed before its index files are opened.
    file.close();
    cassettePath_ = filed.path;
    cassetteTitle_ = cassette.title;
    rackLabel_ = filed.rackLabel;

    // The cassette-title row comes first among this cassette's rows.
    if (titles_ && matcher_.titleMatches(cassette.title) && !addRow(TitleRow(-1, QString()), 0))
        return SearchStop::ReferenceOutOfRange;
    for (int side = 0; side < 2; ++side) {
        const CassetteSide& record = cassette.sides[std::size_t(side)];
        // The position is taken before the side's items are searched, so the side title can be
        // inserted above them later.
        const qsizetype firstRowOfSide = rows_.size();
        for (qsizetype audioFile = 0; audioFile < record.audioFiles.size(); ++audioFile) {
            const SearchStop stop = searchAudioFile(
                IndexFilePath(filed.path, record.audioFiles[audioFile]), side, int(audioFile));
            if (stop != SearchStop::Finished)
                return stop;
        }
        // The side's title row goes before its items: at the end when it has none.
        if (titles_ && matcher_.titleMatches(record.title) &&
            !addRow(TitleRow(side, record.title), 0, firstRowOfSide))
            return SearchStop::ReferenceOutOfRange;
    }
    return SearchStop::Finished;
}

// Reading stops at the end mark, and at an item whose TIME is -1, which reads the same.
SearchStop CollectionSearch::searchAudioFile(const QString& indexPath, int side, int audioFile) {
    LockedFile file;
    // A missing index file is not an error: that audio file simply contributes no items.
    if (!file.open(NativePath(indexPath), OpenMode::ReadShared))
        return SearchStop::Finished;
    FieldReader in(file.device());
    // The leading format byte is skipped unread before the first record.
    in.skipFormatByte();
    IndexItem item;
    for (;;) {
        // Only Failed ends the search with an error. The end of the file is recognised through the
        // TIME check that follows.
        if (ReadIndexRecord(in, item) == IndexRecord::Failed)
            return SearchStop::ReadFailed;
        if (item.time == -1)
            return SearchStop::Finished;
        // The matching item is moved into its row; the next read fills item again.
        if (matcher_.itemMatches(item) && !addRow(ItemRow(side, std::move(item)), audioFile))
            return SearchStop::ReferenceOutOfRange;
    }
}

// Completes the row with the cassette's texts and its reference and inserts it at the
// position (appended when -1). False when the reference cannot hold the hit's place.
bool CollectionSearch::addRow(ResultRow row, int audioFile, qsizetype position) {
    // The reference is built before the row changes, so a hit whose place does not fit adds
    // nothing.
    const std::optional<QString> reference = ResultReference(
        cassettePath_, common_, row.side, audioFile, row.item ? &*row.item : nullptr);
    if (!reference)
        return false;
    row.cassetteTitle = cassetteTitle_;
    row.rackLabel = rackLabel_;
    row.reference = *reference;
    if (position < 0)
        position = rows_.size();
    rows_.insert(position, std::move(row));
    if (observer_.rowAdded)
        observer_.rowAdded(position, rows_[position]);
    return true;
}

} // namespace

QString MissingCassetteMessage(const QString& rackLabel, const QString& cassettePath) {
    // %1 takes the rack label, and the cassette path follows the message after a blank line.
    return QStringLiteral("下に挙げるカセットファイルが存在しません．\nこれはラック（\"%1\"）に登録"
                          "されている、存在すべきカセットファイルです．検索処理を中止するので、当"
                          "該のカセットファイルを探すか、または存在しないカセットファイルの登録を"
                          "ラックから削除してください：\n\n")
               .arg(rackLabel) +
           cassettePath;
}

bool FiledCassettes(const SearchCollection& collection, QList<FiledCassette>& cassettes) {
    RackData rack;
    const RackFileStatus rackRead = ReadRackFile(RackFilePath(collection.dataFolder), rack);
    // The main rack is optional: only Invalid fails the listing. Any status other than Done adds
    // no places.
    if (rackRead == RackFileStatus::Invalid)
        return false;
    if (rackRead == RackFileStatus::Done) {
        const QString label = MainRackLabel(rack);
        for (const DrawerData& drawer : rack.drawers)
            for (const SlotData& place : drawer.places)
                AddPlace(cassettes, place, label, collection.common);
    }
    // Each minirack's places are labelled with its name rather than a rack label.
    for (const QString& name : collection.miniracks) {
        MinirackData minirack;
        const RackFileStatus read =
            ReadMinirackFile(MinirackDataPath(collection.dataFolder, name), minirack);
        if (read == RackFileStatus::Invalid)
            return false;
        if (read != RackFileStatus::Done)
            continue;
        for (const SlotData& place : minirack.places)
            AddPlace(cassettes, place, name, collection.common);
    }
    return true;
}

SearchOutcome RunSearch(const SearchConditions& conditions, const SearchCollection& collection,
                        const SearchObserver& observer) {
    const std::optional<QStringList> terms = SplitSearchTerms(conditions.searchString);
    // An unmatched quote is refused before any rack file is read.
    if (!terms)
        return {SearchStop::UnmatchedQuote, kUnmatchedQuoteMessage, {}};
    QList<FiledCassette> cassettes;
    if (!FiledCassettes(collection, cassettes))
        return {SearchStop::ReadFailed, kSearchReadErrorMessage, {}};
    CollectionSearch search(conditions, *terms, collection.common, observer);
    return search.run(cassettes);
}

} // namespace reelhouse

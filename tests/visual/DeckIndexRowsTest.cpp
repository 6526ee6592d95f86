// The deck index list's rules for following playback, on rows made here, and the rows read from
// a side's index files.
#include "visual/DeckIndexRows.h"

#include "cassette/CassetteFiles.h"
#include "platform/Paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

constexpr MediaTime kSecond = 10'000'000;

DeckIndexRow Row(int file, int seconds) {
    DeckIndexRow row;
    row.audioFile = file;
    row.item.time = seconds * kSecond;
    return row;
}

// File 0: items at 10 s and 20 s; file 1: items at 5 s and 15 s.
const QList<DeckIndexRow> kRows{Row(0, 10), Row(0, 20), Row(1, 5), Row(1, 15)};

} // namespace

TEST(DeckIndexFollow, PositionSearchesFromTheLastRowBack) {
    struct Case {
        int file;
        int seconds;
        int row;
    };
    for (const Case& c :
         {Case{0, 5, -1}, Case{0, 10, 0}, Case{0, 15, 0}, Case{0, 20, 1}, Case{0, 99, 1},
          Case{1, 0, 1}, Case{1, 5, 2}, Case{1, 100, 3}, Case{2, 0, 3}}) {
        EXPECT_EQ(FollowPositionRow(kRows, c.file, c.seconds * kSecond), c.row)
            << c.file << " " << c.seconds;
    }
    EXPECT_EQ(FollowPositionRow({}, 0, 0), -1);
}

TEST(DeckIndexFollow, StepWalksForwardToTheItemBeingPlayed) {
    struct Case {
        int from;
        int file;
        int seconds;
        FollowStepResult::Kind kind;
        int row;
    };
    const Case cases[] = {
        {0, 0, 12, FollowStepResult::Row, 0},         // between two items: the earlier
        {0, 0, 20, FollowStepResult::Row, 1},         // exactly on an item
        {0, 0, 25, FollowStepResult::Row, 1},         // stops at the next file's first row
        {0, 1, 7, FollowStepResult::Row, 2},          // earlier files' rows are passed
        {1, 1, 2, FollowStepResult::Row, 1},          // before the file's first item
        {0, 0, 5, FollowStepResult::NoRowBefore, -1}, // before the side's first item
        {2, 1, 99, FollowStepResult::Row, 3},         // past the last row: the last row
        {0, 2, 0, FollowStepResult::Unchanged, -1},   // every row of an earlier file
    };
    for (const Case& c : cases) {
        const FollowStepResult step = FollowStepFrom(kRows, c.from, c.file, c.seconds * kSecond);
        EXPECT_EQ(step.kind, c.kind) << c.from << " " << c.file << " " << c.seconds;
        EXPECT_EQ(step.row, c.row) << c.from << " " << c.file << " " << c.seconds;
    }
}

TEST(DeckIndexRows, EveryFileOfTheSideInOrderAnUnreadableFileGivesNone) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QList<IndexItem>& items) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && WriteIndexItems(file, items));
        return StoredPath(file.fileName());
    };
    IndexItem first;
    first.time = 3 * kSecond;
    first.artist = QStringLiteral("一");
    IndexItem second = first;
    second.time = 4 * kSecond;
    second.links = {QStringLiteral("x.txt")};
    const QString a = write("a.index", {first, second});
    const QString b = write("b.index", {first});
    const QList<DeckIndexRow> rows =
        ReadDeckIndexRows({a, StoredPath(dir.filePath("missing.index")), b});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].audioFile, 0);
    EXPECT_EQ(rows[1].item, second);
    EXPECT_EQ(rows[2].audioFile, 2);
    EXPECT_EQ(rows[2].item.artist, QStringLiteral("一"));
}

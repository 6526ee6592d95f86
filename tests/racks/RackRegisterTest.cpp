// The register rule the rack windows and reelhouse-cli share: the stored form, the move of a
// file already filed, the title from the cassette file or the file name.
#include "racks/RackRegister.h"

#include "cassette/CassetteFiles.h"
#include "platform/Paths.h"
#include "support/MemoryFiles.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

class RackRegisterTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString stored(const QString& name) const { return StoredPath(folder.filePath(name)); }

    QString writeCassette(const QString& name, const QString& title) {
        CassetteRecord cassette;
        cassette.title = title;
        EXPECT_TRUE(
            WriteBytes(folder.filePath(name), WriteToMemory(cassette, WriteCassetteFile).value()));
        return stored(name);
    }
};

} // namespace

TEST_F(RackRegisterTest, TitlesByKindOfFile) {
    writeCassette("t1.cassette", "山下達郎 ライブ");
    writeCassette("T2.CASSETTE", "大文字");
    ASSERT_TRUE(WriteBytes(folder.filePath("empty.cassette"), QByteArray()));
    const struct {
        QString chosen;
        QString title;
    } cases[] = {
        {stored("t1.cassette"), "山下達郎 ライブ"},
        {stored("T2.CASSETTE"), "大文字"},          // the title is read whatever the case
        {stored("missing.cassette"), ""},           // a file that does not open
        {stored("empty.cassette"), ""},             // a title field past the end reads empty
        {stored("song.mp3"), "song"},               // any other file: its name
        {stored("cover.front.jpg"), "cover.front"}, // up to the last '.'
        {stored("README"), ""},                     // no '.' in the name
        {"Z:\\dir.d\\README", ""},                  // the last '.' lies in a folder
        {"song.mp3", ""},                           // no '\'
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegisteredTitle(c.chosen), c.title) << c.chosen.toStdString();
}

TEST_F(RackRegisterTest, ACassetteTitleKeepsTheFieldsLimit) {
    const QString chosen = writeCassette("long.cassette", QString(300, 'x'));
    EXPECT_EQ(RegisteredTitle(chosen), QString(260, 'x'));
}

TEST_F(RackRegisterTest, AFileUnderCommonPathIsStoredRelativeToIt) {
    CommonPaths common;
    common.bases[0] = StoredPath(folder.path());
    common.bases[3] = StoredPath(folder.filePath("other"));
    RackData rack;
    const QString chosen = writeCassette("t1.cassette", "one");
    const RegisterOutcome outcome = RegisterFile(PlacesOf(rack), 20, chosen, common);
    EXPECT_EQ(outcome.result, Registration::Registered);
    EXPECT_EQ(rack.drawers[1].places[5].path, "t1.cassette");
    EXPECT_EQ(rack.drawers[1].places[5].title, "one");
    QDir().mkdir(folder.filePath("other"));
    RegisterFile(PlacesOf(rack), 21, stored("other/b.wav"), common);
    EXPECT_EQ(rack.drawers[1].places[6].path, "other\\b.wav"); // COMMON PATH is the first match
    EXPECT_EQ(ChosenPlacePath(rack.drawers[1].places[5], common), chosen);
}

// A file already in drawer 3 registered into drawer 7 moves there with its word and title; the
// old place is free. The paths are compared without regard to case.
TEST_F(RackRegisterTest, AFileAlreadyFiledMoves) {
    RackData rack;
    rack.drawers[2].places[4] = {7, "Z:\\TAPES\\T1.CASSETTE", "old title"};
    const QList<SlotData*> places = PlacesOf(rack);
    const RegisterOutcome outcome =
        RegisterFile(places, 6 * kPlacesPerDrawer + 0, "Z:\\tapes\\t1.cassette", {});
    EXPECT_EQ(outcome.result, Registration::Moved);
    EXPECT_EQ(outcome.movedFrom, 2 * kPlacesPerDrawer + 4);
    EXPECT_EQ(rack.drawers[6].places[0], (SlotData{7, "Z:\\TAPES\\T1.CASSETTE", "old title"}));
    EXPECT_EQ(rack.drawers[2].places[4], SlotData{});
}

TEST_F(RackRegisterTest, ATakenPlaceIsLeftAlone) {
    MinirackData minirack = NewMinirack("Jazz", 3);
    minirack.places[1] = {1, "a.cassette", "a"};
    const MinirackData before = minirack;
    EXPECT_EQ(RegisterFile(PlacesOf(minirack), 1, "Z:\\b.mp3", {}).result,
              Registration::PlaceTaken);
    EXPECT_EQ(minirack, before);
    // The target keeps its word when a new file comes in.
    minirack.places[2].word = 9;
    RegisterFile(PlacesOf(minirack), 2, "Z:\\b.mp3", {});
    EXPECT_EQ(minirack.places[2], (SlotData{9, "Z:\\b.mp3", "b"}));
    UnregisterPlace(minirack.places[2]);
    EXPECT_EQ(minirack.places[2], SlotData{});
}

// The rules of links without windows: the target a link dialog reads in normal and limited
// mode, one-way and mutual links with the partner's file, and what following a link starts.
#include "session/LinkEditing.h"

#include "EngineFixture.h"
#include "cassette/CassetteReference.h"

namespace reelhouse::testing {
namespace {

// Each test gets a cassette with a1.wav and a2.wav on side A and b1.wav on side B. Zero seconds
// means no WAV is written, since these tests touch only the cassette and index files.
class LinkEditingTest : public ::testing::Test {
protected:
    void SetUp() override { folder.writeCassette({{"a1.wav", 0}, {"a2.wav", 0}}, {{"b1.wav", 0}}); }
    CassetteFolder folder;
    ScriptedMessages messages;
    ScriptedShell shell;
};

// The linking side of a mutual link: a fixed cassette path, side 1, and the given audio file and
// item time. BackLinkText turns it into the text written into the partner's links.
LinkOrigin Origin(int audioFile, MediaTime time) {
    LinkOrigin origin;
    origin.cassettePath = QStringLiteral("tapes\\own.cassette");
    origin.side = 1;
    origin.audioFile = audioFile;
    origin.item.time = time;
    origin.item.artist = QStringLiteral("自分");
    return origin;
}

TEST_F(LinkEditingTest, NormalModeOpensIndexForEditingAndCreatesIt) {
    folder.writeIndex("b1.wav", {Item(Seconds(2), "b")});
    // false opens the target in normal mode; the tests below pass true for limited mode.
    LinkTarget target(folder.cassetteStored(), false);
    ASSERT_TRUE(target.Open());
    EXPECT_EQ(target.cassette(), folder.cassette);
    // Normal mode creates the missing index of the first audio file, a1.wav, and that index starts
    // empty.
    EXPECT_TRUE(QFile::exists(folder.indexNative("a1.wav")));
    EXPECT_TRUE(target.items().isEmpty());
    // Side 1 holds b1.wav, whose index was written above, so its single item is read.
    ASSERT_TRUE(target.SelectSide(1));
    EXPECT_EQ(target.audioFile(), 0);
    ASSERT_EQ(target.items().size(), 1);
    EXPECT_EQ(target.items()[0].artist, QStringLiteral("b"));
    // Held for editing: another editor is refused.
    LockedFile other;
    // EditKeep fails while the target holds the index and succeeds once Close has released it.
    EXPECT_FALSE(other.open(folder.indexNative("b1.wav"), OpenMode::EditKeep));
    target.Close();
    EXPECT_TRUE(other.open(folder.indexNative("b1.wav"), OpenMode::EditKeep));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LinkEditingTest, UnreadableTargetShowsTheHintToLimitedMode) {
    LinkTarget missing(folder.stored("gone.cassette"), false);
    EXPECT_FALSE(missing.Open());
    // A damaged index (a negative text length) is not read half: it could not be rewritten.
    ASSERT_TRUE(WriteWith(folder.indexNative("a2.wav"), [](QFile& file) {
        return file.write(QByteArray("\x01\x08\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff", 17)) == 17;
    }));
    // The cassette opens, but selecting a2.wav with its damaged index fails. This failure and the
    // missing cassette above each show the same hint.
    LinkTarget damaged(folder.cassetteStored(), false);
    ASSERT_TRUE(damaged.Open());
    EXPECT_FALSE(damaged.SelectAudioFile(1));
    EXPECT_EQ(messages.texts(),
              (QStringList{kLinkTargetUnreadableMessage, kLinkTargetUnreadableMessage}));
}

TEST_F(LinkEditingTest, LimitedModeReadsWhatItCanAndNeverWrites) {
    folder.writeIndex("b1.wav", {Item(Seconds(2), "b")});
    LockedFile holder;
    // Another holder keeps b1.wav's index for editing, and limited mode still reads it.
    ASSERT_TRUE(holder.open(folder.indexNative("b1.wav"), OpenMode::EditKeep));
    LinkTarget target(folder.cassetteStored(), true);
    ASSERT_TRUE(target.Open());
    // Limited mode does not create a1.wav's missing index.
    EXPECT_FALSE(QFile::exists(folder.indexNative("a1.wav")));
    ASSERT_TRUE(target.SelectSide(1));
    ASSERT_EQ(target.items().size(), 1);
    // A mutual link has to write the partner's file, so limited mode gives nothing, while a
    // one-way link only reads the item and still works.
    EXPECT_EQ(target.MutualLink(0, Origin(0, 0), [](const QStringList&) { return 0; }),
              std::nullopt);
    EXPECT_EQ(target.OneWayLink(0), folder.cassetteStored() + "/PB0" +
                                        *EncodeBase62(7, Seconds(2)) + " b /  / STEREO GOOD ");
    EXPECT_TRUE(messages.shown.empty());
}

// The partner's file is rewritten whole with the back-link where the placement puts it; the
// placement is asked only when the item has links already.
TEST_F(LinkEditingTest, MutualLinkWritesTheBackLinkWherePlaced) {
    const QStringList links{"x.txt", "y.txt"};
    QList<IndexItem> items{Item(Seconds(1), "one"), Item(Seconds(2), "two")};
    items[1].links = links;
    folder.writeIndex("a1.wav", items);
    // The back-link for file 3 at 9 s; every case below uses the same origin.
    const QString back = *BackLinkText(Origin(3, Seconds(9)));
    EXPECT_EQ(back,
              "tapes\\own.cassette/PB3" + *EncodeBase62(7, Seconds(9)) + " 自分 /  / STEREO GOOD ");

    struct Case {
        int row;
        std::optional<int> placed;
        QStringList expected;
    };
    // Row 0 has no links, so no placement is asked and the back-link is its only link. Row 1 has
    // two links: placement 1 puts the back-link between them, and 2 puts it last.
    const Case cases[] = {{0, std::nullopt, {back}},
                          {1, 1, {"x.txt", back, "y.txt"}},
                          {1, 2, {"x.txt", "y.txt", back}}};
    for (const Case& c : cases) {
        // The index is rewritten before each case, so every case starts from the same two items.
        folder.writeIndex("a1.wav", items);
        LinkTarget target(folder.cassetteStored(), false);
        ASSERT_TRUE(target.Open());
        QStringList asked;
        const auto forward =
            target.MutualLink(c.row, Origin(3, Seconds(9)), [&](const QStringList& shown) {
                asked = shown;
                return c.placed;
            });
        ASSERT_TRUE(forward.has_value());
        EXPECT_EQ(*forward, *BuildCassetteLink(folder.cassetteStored(), 0, 0, items[c.row]));
        // For row 0 the placement callback is not called, so asked stays empty, matching that
        // item's empty links.
        EXPECT_EQ(asked, items[c.row].links);
        // After writing the partner's file, the target no longer holds the index open.
        EXPECT_FALSE(target.indexOpen());
        QList<IndexItem> expected = items;
        expected[c.row].links = c.expected;
        EXPECT_EQ(folder.readIndex("a1.wav"), expected);
    }
    EXPECT_TRUE(messages.shown.empty());
}

// Nothing is written when the back-link cannot be made or the placement is cancelled.
TEST_F(LinkEditingTest, RefusedOrCancelledMutualLinkWritesNothing) {
    QList<IndexItem> items{Item(Seconds(1), "one")};
    items[0].links = QStringList{"x.txt"};
    folder.writeIndex("a1.wav", items);
    // The file's bytes before both attempts, compared at the end to show that nothing was written.
    const QByteArray before = ReadBytes(folder.indexNative("a1.wav"));
    LinkTarget target(folder.cassetteStored(), false);
    ASSERT_TRUE(target.Open());
    // An origin at audio file 62 is refused with the out-of-range message, and the link is not
    // made.
    EXPECT_EQ(target.MutualLink(0, Origin(62, 0), [](const QStringList&) { return 0; }),
              std::nullopt);
    EXPECT_EQ(messages.texts(), QStringList{kLinkOutOfRangeMessage});
    // A placement callback returning nullopt cancels the link without a further message.
    EXPECT_EQ(target.MutualLink(0, Origin(0, 0), [](const QStringList&) { return std::nullopt; }),
              std::nullopt);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(ReadBytes(folder.indexNative("a1.wav")), before);
}

TEST_F(LinkEditingTest, FollowingStartsTheReferenceOrOpensTheFile) {
    CommonPaths common;
    // Base 0 is the cassette folder and base 2 a second folder; relative links in the cases below
    // are resolved against them.
    common.bases[0] = StoredPath(folder.dir.path());
    common.bases[2] = QStringLiteral("Z:\\second base");
    struct Case {
        const char* link;
        bool cassette;
        QString text;
    };
    const Case cases[] = {
        {"t1.cassette/PA0000000A ARTIST / TITLE", true, "t1.cassette/PA0000000A"},
        {"my tapes\\t 2.cassette/PB1000000z x", true, "\"my tapes\\t 2.cassette/PB1000000z\""},
        {"Z:\\a b\\c.cassette/ A0", true, "\"Z:\\a b\\c.cassette/ A0\""},
        {"t1.cassette", false, folder.native("t1.cassette")},
        {"2|x y.txt", false, "/second base/x y.txt"},
        {"Z:\\abs\\f.txt", false, "/abs/f.txt"}};
    for (const Case& c : cases) {
        const LinkStart start = LinkStartFor(QString::fromUtf8(c.link), common);
        EXPECT_EQ(start.cassette, c.cassette) << c.link;
        EXPECT_EQ(start.text, c.text) << c.link;
    }
    // An existing file is handed to the shell. A missing one is not opened, and the not-found
    // message is shown instead.
    EXPECT_TRUE(FollowLink(QStringLiteral("t1.cassette"), common));
    EXPECT_EQ(shell.opened, QStringList{folder.native("t1.cassette")});
    EXPECT_FALSE(FollowLink(QStringLiteral("gone.txt"), common));
    EXPECT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(messages.texts(), QStringList{kLinkNotFoundMessage});
}

} // namespace
} // namespace reelhouse::testing

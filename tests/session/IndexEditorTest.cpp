// The index editor's rules on a loaded cassette: recording views stand for the index list and
// the editor's fields, a real graph (stopped) gives the current position, and the index file
// written at the end shows what the rules left in the list.
#include "EngineFixture.h"
#include "cassette/CassetteReference.h"

namespace reelhouse::testing {
namespace {

// An item with every field filled.
IndexItem FilledItem(MediaTime time, const QString& artist, const QStringList& links = {}) {
    // Each field gets a value of its own, so comparing whole items shows any field the editor or
    // the index file loses; the title comes from the artist, so "two" gives "two title".
    IndexItem item;
    item.time = time;
    item.artist = artist;
    item.title = artist + QStringLiteral(" title");
    item.channels = 1;
    item.state = 2;
    item.note = QStringLiteral("note");
    item.links = links;
    return item;
}

// Stands for what the user typed into the editor's fields. Title and note come from the artist
// with " t" and " n" added, so "new" gives "new t" and "new n", and the tests look for exactly
// these in the written item.
IndexEditorFields Typed(const QString& artist, int channels, int state, const QStringList& links) {
    return IndexEditorFields{artist, artist + " t", artist + " n", channels, state, links};
}

// The enabling each situation expects, compared whole with views.editorEnabling: idle and editing
// in IndexCreation here, and idle in PlaybackTest below.
const IndexEditorEnabling kIdleIndexing{true, false, false, false};
const IndexEditorEnabling kEditingIndexing{false, true, true, false};
const IndexEditorEnabling kIdleTesting{true, false, true, true};

class IndexEditorTest : public EngineTest {
protected:
    // a0: 10 s with items at 2 s, 5 s and 8 s.
    void SetUp() override {
        EngineTest::SetUp();
        // Replaces the real-time sink that the base SetUp chose: these tests only read a stopped
        // position and need no tick in real time.
        setSink("fakesink");
        // a1.wav gets no index file, so selecting it leaves an empty index, as the last test
        // checks.
        folder.writeCassette({{"a0.wav", 10.0}, {"a1.wav", 2.0}}, {});
        // The first item holds one absolute and one relative link, so the edit and display tests
        // can check that both forms come back unchanged.
        folder.writeIndex("a0.wav",
                          {FilledItem(Seconds(2), "two", {"Z:\\x\\l1.txt", "rel\\l2.txt"}),
                           FilledItem(Seconds(5), "five"), FilledItem(Seconds(8), "eight")});
    }
    // A fresh program on the cassette; the one before ends first (it holds the index file).
    Engine& loaded(WorkPhase phase = WorkPhase::IndexCreation) {
        // Clearing destroys every earlier Engine, so a reference a test kept to one must not be
        // used after this; the PlaybackTest test relies on that order.
        engines.clear();
        Engine& e = engine(phase);
        // LoadCassette saves first by default; a failed load is recorded, but the engine is still
        // returned.
        EXPECT_TRUE(e.load(folder.cassetteStored()));
        // The editor is shown in the same phase as the state, so its enabling and cleared fields
        // fit that phase before the first step of any test.
        e.editor.ShowPhase(phase);
        return e;
    }
    static void placeAt(Engine& e, MediaTime position) {
        // The position is moved on the real graph. A failed ASSERT returns only from placeAt, not
        // from the test, yet it still fails the test before any time-based expectation can
        // mislead.
        e.transport.ShowPosition(position);
        ASSERT_EQ(e.position(), position);
    }
    static QStringList Artists(const QList<IndexItem>& items) {
        QStringList artists;
        for (const IndexItem& item : items) {
            artists << item.artist;
        }
        return artists;
    }
    // The list view shows exactly the state's items, and the editor is idle and cleared.
    static void expectIdle(const Engine& e, const IndexEditorEnabling& enabling = kIdleIndexing) {
        // Comparing whole rows catches a list view that missed an insert or a remove. No edited
        // item together with editedPosition -1 is the idle pair, and an empty locator shows that
        // it was cleared.
        EXPECT_EQ(e.views.indexRows, e.state.index.items());
        EXPECT_FALSE(e.state.editedItem.has_value());
        EXPECT_EQ(e.state.editedPosition, -1);
        EXPECT_EQ(e.views.locatorTime, QString());
        EXPECT_EQ(e.views.editorEnabling, enabling);
    }
    // Saves the current work, then reads what was written.
    QList<IndexItem> saved(Engine& e) {
        // Saving goes through the loader, so the file read back is what the program leaves on
        // disk; only a0.wav's index is read, because every edit here is on that file.
        EXPECT_TRUE(e.loader.SaveCurrentWork());
        return folder.readIndex("a0.wav");
    }
};

TEST_F(IndexEditorTest, LoadedIndexIsShownAndTheEditorStartsIdle) {
    Engine& e = loaded();
    // A load refills the list view with one reset, not with inserts row by row.
    EXPECT_EQ(e.views.indexLog.last(), "reset");
    EXPECT_EQ(Artists(e.views.indexRows), (QStringList{"two", "five", "eight"}));
    expectIdle(e);
    // A cleared editor in IndexCreation: empty texts, the last-written choices, a grey links
    // list holding only " NEW LINK ".
    EXPECT_EQ(e.views.shownFields, (IndexEditorFields{{}, {}, {}, 0, 0, {}}));
    EXPECT_EQ(e.views.newLinkRows, 1);
    EXPECT_TRUE(e.views.linksGrey);
}

TEST_F(IndexEditorTest, NewItemIsWrittenInTimeOrderWithTheFieldsAndBecomesTheLastChoices) {
    Engine& e = loaded();
    // 6.5 s lies between "five" (5 s) and "eight" (8 s), so the new item must end up at row 2.
    placeAt(e, Seconds(6.5));
    e.editor.BeginNewIndexItem();
    EXPECT_TRUE(e.state.editedItem.has_value());
    EXPECT_EQ(e.state.editedPosition, -1);
    // The locator shows the position taken at the start of the new item, written as h:mm:ss.t.
    EXPECT_EQ(e.views.locatorTime, "0:00:06.5");
    EXPECT_EQ(e.views.editorEnabling, kEditingIndexing);
    EXPECT_FALSE(e.views.linksGrey);
    EXPECT_EQ(e.views.focus, "artist");
    EXPECT_EQ(e.state.index.size(), 3); // not in the list before WRITE

    // Typing is simulated by setting the fields the view holds; the commit takes its values from
    // them.
    e.views.shownFields = Typed("new", 2, 6, {"Z:\\a\\b.cassette"});
    e.editor.CommitIndexItem();
    // The model gets a single insert at row 2, where time order puts 6.5 s.
    EXPECT_EQ(e.views.indexLog.last(), "insert 2");
    EXPECT_EQ(Artists(e.state.index.items()), (QStringList{"two", "five", "new", "eight"}));
    const IndexItem written = e.state.index.at(2);
    EXPECT_EQ(written.time, Seconds(6.5));
    EXPECT_EQ(written.title, "new t");
    EXPECT_EQ(written.note, "new n");
    EXPECT_EQ(written.channels, 2);
    EXPECT_EQ(written.state, 6);
    EXPECT_EQ(written.links, QStringList{"Z:\\a\\b.cassette"});
    EXPECT_TRUE(e.state.indexModified);
    expectIdle(e);
    EXPECT_EQ(e.views.focus, "indexList");
    // The cleared editor starts from the choices just written.
    EXPECT_EQ(e.editor.lastChannels(), 2);
    EXPECT_EQ(e.editor.lastState(), 6);
    EXPECT_EQ(e.views.shownFields, (IndexEditorFields{{}, {}, {}, 2, 6, {}}));
    // The expected list is taken before saved() runs, so the file is compared with the list as the
    // commit left it.
    const QList<IndexItem> expected = e.state.index.items();
    EXPECT_EQ(saved(e), expected);
}

TEST_F(IndexEditorTest, NewLocatorAtAnExistingTimeOffersThatItemAndOneUnitLaterMakesANewOne) {
    struct Case {
        MediaTime position;
        MessageAnswer answer;
        bool asked;
        int editedRow; // -2: nothing edited
    };
    // Exactly on an item's time the user is asked whether to edit that item: Yes edits row 1 and
    // No leaves the editor idle. One time unit later nothing is asked and a new item begins, with
    // editedPosition -1.
    const Case cases[] = {
        {Seconds(5), MessageAnswer::Yes, true, 1},
        {Seconds(5), MessageAnswer::No, true, -2},
        {Seconds(5) + 1, MessageAnswer::Yes, false, -1},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, so each case starts from the three loaded items and an
        // idle editor.
        Engine& e = loaded();
        // Only this case's messages are counted, and answerNext scripts the reply to the next
        // question.
        messages.shown.clear();
        messages.answerNext(c.answer);
        placeAt(e, c.position);
        e.editor.BeginNewIndexItem();
        ASSERT_EQ(messages.shown.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(messages.shown[0].text, kIndexTimeTakenQuestion);
            EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
            EXPECT_EQ(e.views.selectedIndexRow, 1); // the item found is selected
        }
        EXPECT_EQ(e.state.editedItem.has_value(), c.editedRow != -2);
        if (c.editedRow == 1) {
            EXPECT_EQ(e.state.editedPosition, 1);
            EXPECT_EQ(e.views.shownFields.artist, "five");
            EXPECT_EQ(e.views.newLinkRows, 1);
            EXPECT_EQ(e.views.locatorTime, "0:00:05.0");
            EXPECT_EQ(e.views.focus, "artist");
        } else if (c.editedRow == -1) {
            EXPECT_EQ(e.state.editedPosition, -1);
        } else {
            expectIdle(e);
        }
        // Declining gives the idle enabling; an offered edit and a new item both give the editing
        // one.
        EXPECT_EQ(e.views.editorEnabling, c.editedRow != -2 ? kEditingIndexing : kIdleIndexing);
    }
}

TEST_F(IndexEditorTest, WritingAnEditedItemNeverChangesItsTimeOrPlace) {
    Engine& e = loaded();
    // Starting away from the item shows that BeginEditIndexItem itself seeks to the item's time, 2
    // s.
    placeAt(e, Seconds(9));
    e.editor.BeginEditIndexItem(0);
    // The transport went to the item's time and stays stopped.
    EXPECT_EQ(e.position(), Seconds(2));
    EXPECT_NE(e.transportState(), TransportState::Playing);
    EXPECT_EQ(
        e.views.shownFields,
        (IndexEditorFields{"two", "two title", "note", 1, 2, {"Z:\\x\\l1.txt", "rel\\l2.txt"}}));
    EXPECT_EQ(e.views.newLinkRows, 1);
    EXPECT_EQ(e.views.focus, "artist");
    placeAt(e, Seconds(9)); // moving on while editing changes nothing of the item's time
    // Channels 0, state 7 and one link fewer replace the item's values, but its time stays 2 s
    // even though the position is now 9 s.
    e.views.shownFields = Typed("TWO", 0, 7, {"rel\\l2.txt"});
    e.editor.CommitIndexItem();
    // A change of row 0, not a remove and an insert: the item keeps its place in the list.
    EXPECT_EQ(e.views.indexLog.last(), "change 0");
    EXPECT_EQ(e.state.index.at(0).time, Seconds(2));
    EXPECT_EQ(e.state.index.at(0).artist, "TWO");
    EXPECT_EQ(e.state.index.at(0).links, QStringList{"rel\\l2.txt"});
    EXPECT_EQ(Artists(e.state.index.items()), (QStringList{"TWO", "five", "eight"}));
    expectIdle(e);
}

TEST_F(IndexEditorTest, CancelDropsAPendingItemAndLeavesAnEditedOneAsItWas) {
    Engine& e = loaded();
    const QList<IndexItem> before = e.state.index.items();
    // No item is at 3 s, so this begins a pending new item without a question.
    placeAt(e, Seconds(3));
    e.editor.BeginNewIndexItem();
    e.views.shownFields = Typed("dropped", 1, 1, {});
    e.editor.CancelIndexItem();
    expectIdle(e);
    EXPECT_EQ(e.views.focus, "indexList");

    // Editing row 0 and then removing a link from the shown fields: the cancel must not carry that
    // removal into the item.
    e.editor.BeginEditIndexItem(0);
    e.views.shownFields.links.removeFirst(); // a link row deleted in the editor
    e.editor.CancelIndexItem();
    expectIdle(e);
    // After both cancels the list equals what was loaded, and the index is not marked modified.
    EXPECT_EQ(e.state.index.items(), before);
    EXPECT_FALSE(e.state.indexModified);
    EXPECT_EQ(e.views.focus, "indexList");
}

TEST_F(IndexEditorTest, EditingAnotherItemWhileEditingAsksFirst) {
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        Engine& e = loaded();
        e.editor.BeginEditIndexItem(0);
        messages.shown.clear();
        messages.answerNext(answer);
        // A second edit while row 0 is open raises a warning. Yes switches to row 2 ("eight"),
        // while No keeps row 0 and its shown fields.
        e.editor.BeginEditIndexItem(2);
        ASSERT_EQ(messages.texts(), QStringList{kIndexAlreadyEditingQuestion});
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(e.state.editedPosition, answer == MessageAnswer::Yes ? 2 : 0);
        EXPECT_EQ(e.views.shownFields.artist, answer == MessageAnswer::Yes ? "eight" : "two");
    }
}

TEST_F(IndexEditorTest, RetimeMovesTheItemInOrderAndKeepsAnotherEditPointingAtItsItem) {
    Engine& e = loaded();
    e.editor.BeginEditIndexItem(2); // "eight" is being edited
    placeAt(e, Seconds(1));
    // Moving "five" to 1 s makes it the earliest item, so the model sees it removed from row 1 and
    // inserted at row 0.
    e.editor.RetimeIndexItem(1); // "five" moves before "two"
    EXPECT_EQ(Artists(e.state.index.items()), (QStringList{"five", "two", "eight"}));
    EXPECT_EQ(e.state.index.at(0).time, Seconds(1));
    EXPECT_EQ(e.views.indexLog.mid(e.views.indexLog.size() - 2),
              (QStringList{"remove 1", "insert 0"}));
    EXPECT_EQ(e.views.indexRows, e.state.index.items());
    // "eight" stays at row 2: "five" moved from one row before it to another row before it, so the
    // edit still points at the same item.
    EXPECT_EQ(e.state.editedPosition, 2);
    EXPECT_TRUE(e.state.indexModified);

    // A position already taken is refused.
    messages.shown.clear();
    const QList<IndexItem> before = e.state.index.items();
    placeAt(e, Seconds(2));
    // 2 s is now the time of "two" at row 1, so retiming "eight" there is refused with a message
    // and the list stays as it was.
    e.editor.RetimeIndexItem(2);
    EXPECT_EQ(messages.texts(), QStringList{kIndexRetimeTakenMessage});
    EXPECT_EQ(e.state.index.items(), before);
}

TEST_F(IndexEditorTest, RetimingOrDeletingTheEditedItemAsksAndCancelsTheEdit) {
    struct Case {
        bool retime;
        MessageAnswer answer;
    };
    // Every pairing of retime or delete with No or Yes, each on a fresh engine editing row 1
    // ("five").
    for (const Case c : {Case{true, MessageAnswer::No}, Case{true, MessageAnswer::Yes},
                         Case{false, MessageAnswer::No}, Case{false, MessageAnswer::Yes}}) {
        Engine& e = loaded();
        e.editor.BeginEditIndexItem(1);
        const QList<IndexItem> before = e.state.index.items();
        placeAt(e, Seconds(9));
        messages.shown.clear();
        messages.answerNext(c.answer);
        c.retime ? e.editor.RetimeIndexItem(1) : e.editor.DeleteIndexItem(1);
        EXPECT_EQ(messages.texts(),
                  QStringList{c.retime ? kIndexRetimeEditedQuestion : kIndexDeleteEditedQuestion});
        // No keeps both the list and the open edit on row 1.
        if (c.answer == MessageAnswer::No) {
            EXPECT_EQ(e.state.index.items(), before);
            EXPECT_EQ(e.state.editedPosition, 1);
            continue;
        }
        expectIdle(e);
        // Yes cancels the edit, then acts: retiming "five" to 9 s puts it after "eight", and
        // deleting removes it.
        const QStringList expected =
            c.retime ? QStringList{"two", "eight", "five"} : QStringList{"two", "eight"};
        EXPECT_EQ(Artists(e.state.index.items()), expected);
    }
}

TEST_F(IndexEditorTest, DeleteWorksWithoutAGraphAndShiftsTheEditedRow) {
    Engine& e = loaded();
    e.editor.BeginEditIndexItem(2);
    // The engine no longer has a readable graph, while the edit on row 2 stays open.
    e.loader.ReleaseGraph();
    // Without a readable graph the actions that need audio do nothing.
    e.editor.BeginEditIndexItem(0);
    e.editor.RetimeIndexItem(0);
    EXPECT_EQ(e.state.editedPosition, 2);
    EXPECT_EQ(Artists(e.state.index.items()), (QStringList{"two", "five", "eight"}));

    e.editor.DeleteIndexItem(0);
    EXPECT_EQ(Artists(e.state.index.items()), (QStringList{"five", "eight"}));
    EXPECT_EQ(e.views.indexLog.last(), "remove 0");
    EXPECT_EQ(e.views.indexRows, e.state.index.items());
    // Deleting row 0 shifts the edited row from 2 to 1, so the edit still points at "eight".
    EXPECT_EQ(e.state.editedPosition, 1);
    e.views.shownFields = Typed("EIGHT", 0, 0, {});
    e.editor.CommitIndexItem(); // WRITE works without a graph too
    EXPECT_EQ(Artists(e.state.index.items()), (QStringList{"five", "EIGHT"}));
    // Rows out of range are ignored.
    e.editor.DeleteIndexItem(5);
    e.editor.DeleteIndexItem(-1);
    EXPECT_EQ(e.state.index.size(), 2);
}

TEST_F(IndexEditorTest, ItemsLessThanATenthApartAreBothKeptInTimeOrder) {
    Engine& e = loaded();
    // Seconds counts 10 000 000 units a second, so these are 0.03 s and then 0.01 s after "five".
    // The second must be placed before the first.
    for (MediaTime position : {Seconds(5) + 300'000, Seconds(5) + 100'000}) {
        placeAt(e, position);
        e.editor.BeginNewIndexItem();
        // The artist is the position as text, which keeps the two new items apart.
        e.views.shownFields = Typed(QString::number(position), 0, 0, {});
        e.editor.CommitIndexItem();
    }
    // Three loaded items plus both new ones: neither new item replaced a neighbour less than a
    // tenth of a second away.
    ASSERT_EQ(e.state.index.size(), 5);
    EXPECT_EQ(e.state.index.at(1).time, Seconds(5));
    EXPECT_EQ(e.state.index.at(2).time, Seconds(5) + 100'000);
    EXPECT_EQ(e.state.index.at(3).time, Seconds(5) + 300'000);
    EXPECT_EQ(e.views.indexRows, e.state.index.items());
    const QList<IndexItem> expected = e.state.index.items();
    // The file keeps both items as well, in the same order.
    EXPECT_EQ(saved(e), expected);
}

TEST_F(IndexEditorTest, PlaybackTestShowsTheSelectedRowReadOnly) {
    Engine& e = loaded(WorkPhase::PlaybackTest);
    expectIdle(e, kIdleTesting);
    EXPECT_EQ(e.views.newLinkRows, 0); // no " NEW LINK " row outside IndexCreation
    EXPECT_FALSE(e.views.linksGrey);
    // In PlaybackTest, selecting a row shows that item's fields read-only in the editor.
    e.editor.OnIndexRowSelected(2);
    EXPECT_EQ(e.views.shownFields.artist, "eight");
    e.editor.OnIndexRowSelected(0);
    EXPECT_EQ(e.views.shownFields.links, (QStringList{"Z:\\x\\l1.txt", "rel\\l2.txt"}));
    e.editor.OnIndexRowSelected(-1); // no selection keeps what is shown
    EXPECT_EQ(e.views.shownFields.artist, "two");

    // In IndexCreation a selection does not touch the editor.
    Engine& indexing = loaded(); // e ends here
    // editorShows counts how often the editor's fields were shown; a selection in IndexCreation
    // must not raise it.
    const int shows = indexing.views.editorShows;
    indexing.editor.OnIndexRowSelected(1);
    EXPECT_EQ(indexing.views.editorShows, shows);
}

TEST_F(IndexEditorTest, LoadingAnotherFileDropsTheEditWithoutMovingFocus) {
    Engine& e = loaded();
    placeAt(e, Seconds(3));
    e.editor.BeginNewIndexItem();
    // Focus is cleared first, so any move of focus caused by the file change would show.
    e.views.focus.clear();
    // Selecting a1.wav, which has no index file, drops the pending new item and leaves an empty
    // index.
    e.transport.SelectAudioFile(1);
    expectIdle(e);
    EXPECT_TRUE(e.views.focus.isEmpty());
    EXPECT_TRUE(e.state.index.isEmpty());
}

} // namespace
} // namespace reelhouse::testing

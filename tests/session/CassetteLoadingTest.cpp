// Loading and saving the loaded cassette on real files and real playback graphs.
#include "EngineFixture.h"
#include "ScriptedSaveFaults.h"
#include "app/Settings.h"
#include "cassette/Bytes.h"
#include "cassette/CassetteReference.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <thread>

namespace reelhouse::testing {
namespace {

// Base fixture for every case here: each test starts from a cassette folder with two audio files
// on side A and one on side B, played into a sink that needs no audio device. Engines come from
// engine(phase) and live until engines.clear() or the end of the test.
class CassetteLoadingTest : public EngineTest {
protected:
    // The base SetUp must run first, since the sink and folder set here are used by every engine
    // the test later creates.
    void SetUp() override {
        EngineTest::SetUp();
        // GStreamer's fakesink with sync=false drops buffers without waiting on the clock, so
        // loads and seeks finish at once rather than in real time.
        setSink("fakesink sync=false");
        // Side A gets files of 2.0 s and 3.0 s and side B one of 2.0 s; the 2.0 s of a0.wav is why
        // later tests expect a time range of 20 tenths.
        folder.writeCassette({{"a0.wav", 2.0}, {"a1.wav", 3.0}}, {{"b0.wav", 2.0}});
    }
    // A reference with a start-up command.
    QString reference(QChar mode, QChar side, QChar file, MediaTime position) const {
        // Builds "<cassette>/" followed by one mode character, one side letter, one file digit and
        // the position in base 62, padded to kPositionDigits characters. The failure cases below
        // spell the same layout out by hand with seven position characters.
        return folder.cassetteStored() + u'/' + mode + side + file +
               *EncodeBase62(kPositionDigits, position);
    }
};

// A reference with no start-up command opens side A, file 0, and places the position at the
// BEGINNING stored in that file's command file, not at zero.
TEST_F(CassetteLoadingTest, PlainReferenceLoadsSideAFirstFileAtBeginning) {
    // BEGINNING 3 and END 15 are in tenths, so the expected texts are 0:00:00.3 and 0:00:01.5, and
    // the volume command at 0.5 s lies after the start position.
    folder.writeCommands("a0.wav", {3, 15, {{CommandFunction::Volume, Seconds(0.5), -900}}});
    folder.writeIndex("a0.wav", {Item(Seconds(0.2), "x"), Item(Seconds(1.0), "y")});
    Engine& e = engine(WorkPhase::PlaybackTest);

    ASSERT_TRUE(e.load(folder.cassetteStored()));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(e.state.currentSide, 0);
    EXPECT_EQ(e.state.currentAudioFile, 0);
    EXPECT_EQ(e.views.cassetteTitle, "テープ 1");
    EXPECT_EQ(e.views.cassetteFileName, "t1.cassette");
    EXPECT_EQ(e.views.sideTitle, "A面");
    EXPECT_EQ(e.views.markedSide, 0);
    EXPECT_EQ(e.views.audioFileNames, QStringList({"a0.wav", "a1.wav"}));
    EXPECT_EQ(e.views.selectedAudioFile, 0);
    // 20 tenths is the 2.0 s length of a0.wav given in SetUp.
    EXPECT_EQ(e.views.timeMax, 20);
    EXPECT_EQ(e.views.timePage, 2);
    EXPECT_EQ(e.state.beginning, 3);
    EXPECT_EQ(e.state.end, 15);
    EXPECT_EQ(e.views.selectionBegin, 3);
    EXPECT_EQ(e.views.selectionEnd, 15);
    EXPECT_EQ(e.views.beginningText, "0:00:00.3");
    EXPECT_EQ(e.views.endText, "0:00:01.5");
    EXPECT_EQ(e.views.timeValue(), 3);
    EXPECT_EQ(e.position(), Seconds(0.3));
    EXPECT_EQ(e.views.commandRows.size(), 1);
    EXPECT_EQ(e.views.indexRows.size(), 2);
    EXPECT_EQ(e.views.levels[LevelSlider::Volume], -600); // no command in force at BEGINNING
    EXPECT_EQ(e.views.waitCursorDepth, 0);
    EXPECT_TRUE(e.views.deck.contains("refresh"));
    EXPECT_FALSE(e.state.loadErrorReported);
}

// A null reference counts as success, so callers can pass an absent argument straight through;
// nothing is loaded and no message is expected.
TEST_F(CassetteLoadingTest, EmptyReferenceSucceedsWithoutLoading) {
    Engine& e = engine();
    EXPECT_TRUE(e.load(QString()));
    EXPECT_FALSE(e.state.cassetteLoaded());
}

// Each case loads a fresh engine with a start-up command and checks where side, file and position
// end up. A position equal to an index item's time (1.25 s) selects that row, a position between
// items (1.3 s) selects none (-1), and mode P also presses play once.
TEST_F(CassetteLoadingTest, StartupCommandsPlaceSideFileAndPosition) {
    folder.writeIndex("a1.wav", {Item(Seconds(1.25), "here")});
    struct Case {
        QChar mode;
        QChar side;
        QChar file;
        MediaTime position;
        int expectSide, expectFile;
        MediaTime expectPosition;
        int expectIndexRow;
        int expectPlayPresses;
    };
    const Case cases[] = {
        {u' ', u'A', u'1', Seconds(1.25), 0, 1, Seconds(1.25), 0, 0},
        {u' ', u'A', u'1', Seconds(1.3), 0, 1, Seconds(1.3), -1, 0},
        // 'C' opens side and file at BEGINNING; its position digits are not read.
        {u'C', u'B', u'0', Seconds(1.5), 1, 0, 0, -1, 0},
        {u'P', u'A', u'1', Seconds(1.25), 0, 1, Seconds(1.25), 0, 1},
    };
    for (const Case& c : cases) {
        // The trace shows the mode, side and file of a failing case, since all cases share one
        // loop.
        SCOPED_TRACE((QString(c.mode) + c.side + c.file).toStdString());
        Engine& e = engine(WorkPhase::PlaybackTest);
        ASSERT_TRUE(e.load(reference(c.mode, c.side, c.file, c.position)));
        EXPECT_TRUE(messages.texts().isEmpty());
        EXPECT_EQ(e.state.currentSide, c.expectSide);
        EXPECT_EQ(e.state.currentAudioFile, c.expectFile);
        EXPECT_EQ(e.views.markedSide, c.expectSide);
        EXPECT_EQ(e.views.selectedAudioFile, c.expectFile);
        EXPECT_EQ(e.position(), c.expectPosition);
        EXPECT_EQ(e.views.timeValue(), ToTenths(c.expectPosition));
        EXPECT_EQ(e.views.selectedIndexRow, c.expectIndexRow);
        EXPECT_EQ(e.views.playPresses, c.expectPlayPresses);
        EXPECT_EQ(e.views.deck.contains("playbackStarted"), c.expectPlayPresses > 0);
        // Mode C never moves the transport slider from the command, so the last slider value is
        // only checked for the other modes.
        if (c.mode != u'C') {
            EXPECT_EQ(e.transport.lastSliderTenths(), ToTenths(c.expectPosition));
        }
        // The next case needs a new engine that loads from scratch rather than one that already
        // holds this cassette.
        engines.clear();
    }
}

// The largest accepted start-up position is the graph's own duration; one MediaTime unit more is
// rejected with the position message, and the load reports its error and asks to close once.
TEST_F(CassetteLoadingTest, PositionEqualToDurationIsAcceptedOneUnitMoreIsNot) {
    // The probe load is only there to learn the duration the graph reports for a0.wav.
    Engine& probe = engine(WorkPhase::PlaybackTest);
    ASSERT_TRUE(probe.load(folder.cassetteStored()));
    const MediaTime duration = probe.state.graph.Duration();
    ASSERT_GT(duration, 0);
    engines.clear();

    Engine& atEnd = engine(WorkPhase::PlaybackTest);
    EXPECT_TRUE(atEnd.load(reference(u' ', u'A', u'0', duration)));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(atEnd.position(), duration);
    engines.clear();

    Engine& beyond = engine(WorkPhase::PlaybackTest);
    EXPECT_FALSE(beyond.load(reference(u' ', u'A', u'0', duration + 1)));
    EXPECT_EQ(messages.texts(), QStringList{kStartupPositionMessage});
    EXPECT_TRUE(beyond.state.loadErrorReported);
    EXPECT_EQ(beyond.views.closeRequests, 1);
}

// Every load failure is expected to show exactly one message, set loadErrorReported, request one
// close and leave no wait cursor behind.
TEST_F(CassetteLoadingTest, LoadFailuresShowOneMessageSetTheFlagAndClose) {
    // Rewriting the cassette with an empty side A makes the plain path itself fail with the
    // load-failure message.
    folder.writeCassette({}, {{"b0.wav", 1.0}});
    CassetteFolder empty;
    struct Case {
        const char* name;
        QString reference;
        QString message;
    };
    const QString path = folder.cassetteStored();
    // Side and audio-file problems have their own messages; a bad character in the file digit or
    // position, or too few characters, gives the general command message.
    const Case cases[] = {
        {"missing cassette", folder.stored("none.cassette"), kLoadFailureMessage},
        {"side without audio files", path, kLoadFailureMessage},
        {"side letter", path + "/ C0" + "0000000", kStartupSideMessage},
        {"missing side letter", path + "/", kStartupSideMessage},
        {"audio-file digit", path + "/ B-" + "0000000", kStartupCommandMessage},
        {"audio-file number", path + "/ B1" + "0000000", kStartupAudioFileMessage},
        {"position digits", path + "/ B0" + "00-0000", kStartupCommandMessage},
        {"command cut short", path + "/ B0" + "000", kStartupCommandMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages from the previous case are cleared so each case is checked on its own.
        messages.shown.clear();
        Engine& e = engine(WorkPhase::PlaybackTest);
        EXPECT_FALSE(e.load(c.reference));
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_TRUE(e.state.loadErrorReported);
        EXPECT_EQ(e.views.closeRequests, 1);
        EXPECT_EQ(e.views.waitCursorDepth, 0);
        // Later failures add no message, and saving writes nothing.
        EXPECT_FALSE(e.load(path));
        EXPECT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(e.loader.SaveCurrentWork());
        engines.clear();
    }
}

// An audio file listed in the cassette but absent on disk fails the load with a single message,
// not one per step that touches it.
TEST_F(CassetteLoadingTest, MissingAudioFileIsReportedOnce) {
    folder.writeCassette({{"gone.wav", 0}}, {{"b0.wav", 1.0}});
    Engine& e = engine(WorkPhase::PlaybackTest);
    EXPECT_FALSE(e.load(folder.cassetteStored()));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(e.state.loadErrorReported);
    EXPECT_EQ(e.views.closeRequests, 1);
}

// Mode P switches to the configured link-target phase before loading, so the phase changes even
// though the cassette does not exist; only one phase request is expected.
TEST_F(CassetteLoadingTest, ModePSwitchesToTheLinkTargetPhaseEvenWhenTheLoadFails) {
    Engine& e = engine(WorkPhase::IndexCreation);
    e.state.settings.linkTargetPhase = WorkPhase::Visual;
    EXPECT_FALSE(e.load(folder.stored("none.cassette") + "/PA00000000"));
    EXPECT_EQ(e.state.phase, WorkPhase::Visual);
    EXPECT_EQ(e.views.phaseRequests, QList<WorkPhase>{WorkPhase::Visual});
}

// Work edited in IndexCreation is saved under that phase's rules before mode P moves to the
// link-target phase, so the appended item reaches a0.wav's index file.
TEST_F(CassetteLoadingTest, ModePSavesTheWorkOfThePhaseItWasDoneIn) {
    Engine& e = engine(WorkPhase::IndexCreation);
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    e.state.index.append(Item(Seconds(0.5), "kept"));
    e.state.indexModified = true;
    ASSERT_TRUE(e.load(folder.cassetteStored() + "/PB00000000"));
    EXPECT_EQ(e.state.phase, WorkPhase::PlaybackTest);
    const QList<IndexItem> items = folder.readIndex("a0.wav");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].artist, "kept");
}

// The result of load is ignored because decoding an MP3 may not be possible here; only the phase
// change is checked.
TEST_F(CassetteLoadingTest, NonPcmFileInPitchAdjustMovesToIndexCreation) {
    // Any file that is not WAV or AC3 takes away pitch adjustment; a failed build still leaves
    // the phase changed, as the change comes first.
    folder.writeCassette({{"song.mp3", 0}}, {{"b0.wav", 1.0}});
    Engine& e = engine(WorkPhase::PitchAdjust);
    e.load(folder.cassetteStored());
    EXPECT_TRUE(e.state.noPitch);
    EXPECT_EQ(e.state.phase, WorkPhase::IndexCreation);
    ASSERT_FALSE(e.views.phaseRequests.isEmpty());
    EXPECT_EQ(e.views.phaseRequests.front(), WorkPhase::IndexCreation);
}

// A real MP3 is made with GStreamer so the load can succeed; the test is skipped where the encoder
// or muxer element is missing.
TEST_F(CassetteLoadingTest, Mp3LoadedInPitchAdjustIsWorkedOnInIndexCreation) {
    if (!FactoryExists("lamemp3enc") || !FactoryExists("xingmux")) {
        GTEST_SKIP() << "no MP3 encoder (lamemp3enc, xingmux) to make the test file";
    }
    // With the Xing header encoders write: the duration is known at once.
    ASSERT_TRUE(RunLaunchLine("audiotestsrc num-buffers=40 ! audioconvert ! lamemp3enc ! "
                              "xingmux ! filesink location=\"" +
                              QFile::encodeName(folder.native("song.mp3")) + "\""));
    folder.writeCassette({{"song.mp3", 0}}, {{"b0.wav", 1.0}});
    Engine& e = engine(WorkPhase::PitchAdjust);
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(e.state.noPitch);
    EXPECT_EQ(e.state.phase, WorkPhase::IndexCreation);
    EXPECT_EQ(e.views.phaseRequests, QList<WorkPhase>{WorkPhase::IndexCreation});
    // A positive END shows the MP3's duration was read at load time.
    EXPECT_GT(e.state.end, 0);
    // Its files are open for editing: the index file is written back in this phase.
    EXPECT_TRUE(QFileInfo::exists(folder.indexNative("song.mp3")));
    e.state.index.append(Item(Seconds(0.1), "mp3"));
    e.state.indexModified = true;
    ASSERT_TRUE(e.loader.SaveCurrentWork());
    // More than a handful of bytes shows the index item was written in IndexCreation even though
    // the file came from PitchAdjust.
    EXPECT_GT(ReadBytes(folder.indexNative("song.mp3")).size(), 5);
}

// Opening in PitchAdjust creates an empty command file, and saving writes the whole command file
// from the loaded state; the exact bytes are compared, along with the 37-byte length.
TEST_F(CassetteLoadingTest, PitchAdjustSaveWritesTheCommandFileByteForByte) {
    Engine& e = engine(WorkPhase::PitchAdjust);
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    EXPECT_TRUE(QFileInfo::exists(folder.commandNative("a0.wav"))); // created on opening
    EXPECT_EQ(ReadBytes(folder.commandNative("a0.wav")).size(), 0);
    ASSERT_TRUE(e.loader.SaveCurrentWork());
    const QByteArray expected = QByteArray::fromHex("01"
                                                    "04000000"
                                                    "00000000"
                                                    "04000000"
                                                    "14000000" // END = 20 tenths
                                                    "04000000"
                                                    "00000000"
                                                    "08000000"
                                                    "0000000000000000");
    EXPECT_EQ(ReadBytes(folder.commandNative("a0.wav")), expected);
    EXPECT_EQ(expected.size(), 37);
    // SaveCurrentWork also leaves the graph unusable and the command rows empty, so a save here
    // ends the current file's work.
    EXPECT_FALSE(e.state.graph.usable());
    EXPECT_TRUE(e.views.commandRows.isEmpty());
    EXPECT_EQ(ReadBytes(folder.indexNative("a0.wav")).size(), 0); // never written here
}

// In IndexCreation, saving writes the index through WriteIndexItems and leaves the existing
// command file exactly as it was.
TEST_F(CassetteLoadingTest, IndexCreationSaveWritesTheIndexAndLeavesCommandsAlone) {
    const CommandFileData commands{0, 20, {{CommandFunction::Pitch, Seconds(1), 100}}};
    folder.writeCommands("a0.wav", commands);
    const QByteArray commandBytes = ReadBytes(folder.commandNative("a0.wav"));
    Engine& e = engine(WorkPhase::IndexCreation);
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    e.state.index.append(Item(Seconds(0.75), "アーティスト"));
    e.state.indexModified = true;
    ASSERT_TRUE(e.loader.SaveCurrentWork());

    // The expected bytes come from the same writer the engine uses, written to a memory buffer, so
    // the comparison checks what was saved rather than the format.
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteIndexItems(buffer, {Item(Seconds(0.75), "アーティスト")}));
    EXPECT_EQ(ReadBytes(folder.indexNative("a0.wav")), expected);
    EXPECT_EQ(ReadBytes(folder.commandNative("a0.wav")), commandBytes);
    // After a save the in-memory index is emptied and the modified flag cleared.
    EXPECT_TRUE(e.state.index.isEmpty());
    EXPECT_FALSE(e.state.indexModified);
}

// Without indexModified, a save leaves the index file byte for byte as it was.
TEST_F(CassetteLoadingTest, UnmodifiedIndexIsLeftUnchanged) {
    folder.writeIndex("a0.wav", {Item(Seconds(0.5), "a")});
    const QByteArray before = ReadBytes(folder.indexNative("a0.wav"));
    Engine& e = engine(WorkPhase::IndexCreation);
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    ASSERT_TRUE(e.loader.SaveCurrentWork());
    EXPECT_EQ(ReadBytes(folder.indexNative("a0.wav")), before);
}

// In the reading phases a modified flag is ignored: closing creates neither a command nor an index
// file, and closing empties side A's file list.
TEST_F(CassetteLoadingTest, ReadingPhasesWriteNothingAndCreateNothing) {
    for (WorkPhase phase : {WorkPhase::PlaybackTest, WorkPhase::Visual}) {
        Engine& e = engine(phase);
        ASSERT_TRUE(e.load(folder.cassetteStored()));
        e.state.indexModified = true;
        ASSERT_TRUE(e.loader.SaveAndCloseCassette());
        EXPECT_FALSE(QFileInfo::exists(folder.commandNative("a0.wav")));
        EXPECT_FALSE(QFileInfo::exists(folder.indexNative("a0.wav")));
        EXPECT_TRUE(e.state.cassette.sides[0].audioFiles.isEmpty());
        engines.clear();
    }
}

// An editing phase holds the cassette's files for editing: a reader in PlaybackTest may still
// load, but a second editor in IndexCreation or PitchAdjust is refused with the load-failure
// message and a close request.
TEST_F(CassetteLoadingTest, SecondOpenerIsRefusedInEditingPhasesOnly) {
    Engine& first = engine(WorkPhase::IndexCreation);
    ASSERT_TRUE(first.load(folder.cassetteStored()));

    Engine& reader = engine(WorkPhase::PlaybackTest);
    EXPECT_TRUE(reader.load(folder.cassetteStored()));
    EXPECT_TRUE(messages.texts().isEmpty());

    for (WorkPhase phase : {WorkPhase::IndexCreation, WorkPhase::PitchAdjust}) {
        messages.shown.clear();
        Engine& second = engine(phase);
        EXPECT_FALSE(second.load(folder.cassetteStored()));
        EXPECT_EQ(messages.texts(), QStringList{kLoadFailureMessage});
        EXPECT_EQ(second.views.closeRequests, 1);
    }
    // Once the first lets go, the file can be edited again.
    ASSERT_TRUE(first.loader.SaveAndCloseCassette());
    messages.shown.clear();
    Engine& third = engine(WorkPhase::IndexCreation);
    EXPECT_TRUE(third.load(folder.cassetteStored()));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// A reference that changes side first saves the current work; when that save fails, the load stops
// with the write-failure message and keeps side, index and the window.
TEST_F(CassetteLoadingTest, SaveFailureKeepsTheLoadedCassette) {
    Engine& e = engine(WorkPhase::IndexCreation);
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    e.state.index.append(Item(Seconds(0.5), "a"));
    e.state.indexModified = true;
    // Replace the open index file's folder entry by a folder, so writing cannot succeed.
    e.state.indexFile.close();
    QFile::remove(folder.indexNative("a0.wav"));
    ASSERT_TRUE(QDir().mkdir(folder.indexNative("a0.wav")));

    EXPECT_FALSE(e.load(folder.cassetteStored() + "/ B00000000"));
    EXPECT_EQ(messages.texts(), QStringList{kWriteFailureMessage});
    EXPECT_EQ(e.state.currentSide, 0);
    EXPECT_EQ(e.views.closeRequests, 0);
    EXPECT_FALSE(e.state.loadErrorReported);
    EXPECT_EQ(e.state.index.size(), 1); // the work is still there
}

// LoadCassette with these arguments reads the cassette's file lists without building a graph, and
// a later close writes nothing to the command file.
TEST_F(CassetteLoadingTest, CassetteOnlyLoadWritesNothingLater) {
    folder.writeCommands("a0.wav", {5, 15, {{CommandFunction::Balance, Seconds(1), 600}}});
    const QByteArray before = ReadBytes(folder.commandNative("a0.wav"));
    Engine& e = engine(WorkPhase::PitchAdjust);
    ASSERT_TRUE(e.loader.LoadCassette(folder.cassetteStored(), false, true));
    EXPECT_EQ(e.state.cassette.sides[0].audioFiles.size(), 2);
    EXPECT_FALSE(e.state.graph.usable());
    ASSERT_TRUE(e.loader.SaveAndCloseCassette());
    EXPECT_EQ(ReadBytes(folder.commandNative("a0.wav")), before);
}

// The next file's index is read ahead while the current file plays; the advance still shows
// the index file as it is on disk at the advance, in the phase's open mode.
TEST_F(CassetteLoadingTest, AdvanceShowsTheNextIndexAsItIsOnDiskThen) {
    // Both a reading and an editing phase are checked, as the open mode of the index file differs
    // between them.
    for (WorkPhase phase : {WorkPhase::PlaybackTest, WorkPhase::IndexCreation}) {
        folder.writeIndex("a1.wav", {Item(Seconds(0.5), "old"), Item(Seconds(1.0), "old")});
        Engine& e = engine(phase);
        ASSERT_TRUE(e.load(folder.cassetteStored()));
        e.transport.SelectAudioFile(1);
        ASSERT_EQ(e.state.currentAudioFile, 1);
        // The loaded index must match the file on disk before the file is changed.
        ASSERT_EQ(e.state.index.items(), folder.readIndex("a1.wav"));
        EXPECT_EQ(e.views.indexRows, e.state.index.items());

        // Changed after the read ahead (which begins a moment after the load and takes a
        // moment) and before the advance.
        e.transport.SelectAudioFile(0);
        // The predicate never holds, so this simply waits the read-ahead delay plus 300 ms, long
        // enough for the read ahead of a1.wav to have run.
        WaitUntil([] { return false; }, IndexReadAhead::kDefaultDelayMs + 300);
        const QList<IndexItem> changed{Item(Seconds(0.25), "new")};
        folder.writeIndex("a1.wav", changed);
        // The advance must show the rewritten file, not what was read ahead before the change.
        e.transport.SelectAudioFile(1);
        EXPECT_EQ(e.state.index.items(), changed);
        EXPECT_EQ(e.views.indexRows, changed);
        EXPECT_TRUE(messages.texts().isEmpty());

        // Taken for editing in the editing phase, as a load without reading ahead takes it.
        LockedFile other;
        // Another opener may take the index file for editing only when the engine's phase is a
        // reading phase.
        EXPECT_EQ(other.open(folder.indexNative("a1.wav"), OpenMode::EditKeep),
                  !IsEditingPhase(phase));
        engines.clear();
    }
}

// With room for one row the list stops after a0.wav, and the load still succeeds.
TEST_F(CassetteLoadingTest, AudioFileListStopsFillingWhenARowCannotBeAdded) {
    Engine& e = engine(WorkPhase::PlaybackTest);
    e.views.audioFileCapacity = 1;
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    EXPECT_EQ(e.views.audioFileNames, QStringList{"a0.wav"});
}

} // namespace
} // namespace reelhouse::testing

namespace reelhouse::testing {
namespace {

// A command file whose second record has a function length of 8: the reader stops there.
QByteArray DamagedCommandFile() {
    // Built with the Bytes writer in the order the command-file reader expects; only the second
    // record differs from a well-formed file.
    Bytes file;
    file.byte(1).i32(4).i32(5).i32(4).i32(15);
    file.i32(4).i32(int(CommandFunction::Volume)).i32(8).i64(Seconds(0.5)).i32(4).i32(-900);
    file.i32(8).i64(int(CommandFunction::Pitch)).i32(8).i64(Seconds(1.0)).i32(4).i32(100);
    file.i32(4).i32(0).i32(8).i64(0);
    return file.data;
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UnusableCommandFileTest : public CassetteLoadingTest {};

// A command file the reader rejects is not partly applied: no commands, BEGINNING 0 and END 20
// taken from the 2.0 s audio file, and one message naming the path.
TEST_F(UnusableCommandFileTest, ARejectedFileIsNeitherAppliedNorWrittenOver) {
    const QString path = folder.commandNative("a0.wav");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(DamagedCommandFile());
    }
    const QByteArray before = ReadAll(path);
    // The length is checked so the test fails early if the damaged bytes are not what was written.
    ASSERT_EQ(before.size(), 97);
    Engine& e = engine(WorkPhase::PitchAdjust);
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    EXPECT_TRUE(e.state.commands.isEmpty()) << "not even the part before the damage";
    EXPECT_EQ(e.state.beginning, 0);
    EXPECT_EQ(e.state.end, 20);
    EXPECT_EQ(messages.texts(), QStringList{kCommandFileUnreadableMessage.arg(path)});

    // Recording is refused with a word, and nothing is written at close.
    e.transport.WriteTimedCommand(CommandFunction::Volume, -300);
    e.transport.WriteBeginning();
    EXPECT_TRUE(e.state.commands.isEmpty());
    EXPECT_EQ(messages.texts().size(), 3);
    EXPECT_EQ(messages.texts().last(), kCommandsNotRecordedMessage);
    // Closing must not replace the rejected file with the empty command list held in memory.
    ASSERT_TRUE(e.loader.SaveAndCloseCassette());
    EXPECT_EQ(ReadAll(path), before);

    // Loaded again in this run, it is not told again.
    messages.shown.clear();
    // The unreadable message is shown once per run for a file; a reload stays silent and still
    // writes nothing.
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    EXPECT_TRUE(messages.texts().isEmpty());
    ASSERT_TRUE(e.loader.SaveAndCloseCassette());
    EXPECT_EQ(ReadAll(path), before);
}

// A command file another editor has open with EditKeep is treated like an unreadable one; even
// after that editor closes, the engine's close leaves the two commands on disk.
TEST_F(UnusableCommandFileTest, AFileHeldByAnotherEditorIsNotWrittenAtClose) {
    folder.writeCommands("a0.wav", {3,
                                    15,
                                    {{CommandFunction::Volume, Seconds(0.5), -900},
                                     {CommandFunction::Pitch, Seconds(0.7), 40}}});
    const QString path = folder.commandNative("a0.wav");
    const QByteArray before = ReadAll(path);
    LockedFile other;
    ASSERT_TRUE(other.open(path, OpenMode::EditKeep));
    Engine& e = engine(WorkPhase::PitchAdjust);
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    EXPECT_TRUE(e.state.commands.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{kCommandFileUnreadableMessage.arg(path)});
    other.close();
    ASSERT_TRUE(e.loader.SaveAndCloseCassette());
    EXPECT_EQ(ReadAll(path), before) << "the two commands it held are still there";
}

} // namespace
} // namespace reelhouse::testing

namespace reelhouse::testing {
namespace {

class FailedSaveTest : public CassetteLoadingTest {};

// A failed save when moving to another audio file keeps the current file, its unsaved items and
// the old index file, without a load error or close request.
TEST_F(FailedSaveTest, AtAFileAdvanceTheWorkAndTheFileStayAsTheyAre) {
    folder.writeIndex("a0.wav", {Item(Seconds(0.2), "old")});
    const QByteArray before = ReadAll(folder.indexNative("a0.wav"));
    Engine& e = engine(WorkPhase::IndexCreation);
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    e.state.index.append(Item(Seconds(1.0), "new"));
    e.state.indexModified = true;
    {
        // Only saves made while this object exists meet the scripted ENOSPC failure; after the
        // block writing works again.
        ScriptedSaveFaults diskFull(SaveStep::Write, 1, ENOSPC);
        EXPECT_FALSE(e.transport.LoadAudioFileAt(1));
    }
    EXPECT_EQ(messages.texts(), QStringList{kWriteFailureMessage});
    EXPECT_EQ(e.state.currentAudioFile, 0);
    EXPECT_EQ(e.views.selectedAudioFile, 0);
    EXPECT_EQ(e.state.index.size(), 2);
    EXPECT_FALSE(e.state.loadErrorReported);
    EXPECT_EQ(e.views.closeRequests, 0);
    EXPECT_EQ(ReadAll(folder.indexNative("a0.wav")), before);

    // With room again the same advance saves both items.
    ASSERT_TRUE(e.transport.LoadAudioFileAt(1));
    const QList<IndexItem> saved = folder.readIndex("a0.wav");
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[1].artist, "new");
}

// A failed save before a side change keeps side A and the recorded command; the retry writes that
// one command into a0.wav's command file.
TEST_F(FailedSaveTest, AtASideChangeTheSideStays) {
    Engine& e = engine(WorkPhase::PitchAdjust);
    ASSERT_TRUE(e.load(folder.cassetteStored()));
    e.transport.WriteTimedCommand(CommandFunction::Volume, -600);
    {
        ScriptedSaveFaults diskFull(SaveStep::Write, 1, ENOSPC);
        EXPECT_FALSE(e.transport.SelectSide(1));
    }
    EXPECT_EQ(messages.texts(), QStringList{kWriteFailureMessage});
    EXPECT_EQ(e.state.currentSide, 0);
    EXPECT_EQ(e.views.markedSide, 0);
    EXPECT_EQ(e.state.commands.size(), 1);
    ASSERT_TRUE(e.transport.SelectSide(1));
    EXPECT_EQ(folder.readCommands("a0.wav").commands.size(), 1);
}

// The audio name is 254 characters (250 plus ".wav"); in an editing phase the derived command file
// name is too long for the file system, and load reports that path and closes.
TEST_F(CassetteLoadingTest, ANameTooLongForTheFileSystemIsToldAtLoad) {
    const QString longName = QString(250, u'y') + ".wav";
    folder.writeCassette({{longName, 1.0}}, {{"b0.wav", 1.0}});
    Engine& editing = engine(WorkPhase::IndexCreation);
    EXPECT_FALSE(editing.load(folder.cassetteStored()));
    EXPECT_EQ(messages.texts(),
              QStringList{kNameTooLongMessage.arg(folder.commandNative(longName))});
    EXPECT_EQ(editing.views.closeRequests, 1);

    // Playing it only reads, and a file of that name cannot exist: it loads.
    messages.shown.clear();
    Engine& playing = engine(WorkPhase::PlaybackTest);
    EXPECT_TRUE(playing.load(folder.cassetteStored()));
    EXPECT_TRUE(messages.texts().isEmpty());
}

} // namespace
} // namespace reelhouse::testing

// The cassette editor on the running program: a new cassette and an edited one, checked on
// their cassette files' bytes and on the cassette loaded afterwards; the empty-side warning,
// cancelling, the stored forms of picked files, the side images among the cassette visual
// data, and saves that fail.
#include "UiTestKit.h"
#include "app/CassetteEditorCommands.h"
#include "cassette/Bytes.h"
#include "phaseview/CCreateCassette.h"
#include "platform/Paths.h"
#include "session/CassetteLoading.h"
#include "support/ScriptedSaveFaults.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cerrno>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// Titles of the file dialogs that the menus and the editor open. env.dialogs.titles records them
// in the order shown, and the tests compare that list against these.
const QString kNewTitle = QStringLiteral("新規カセットファイルの場所と名前を指定してください");
const QString kEditTitle = QStringLiteral("編集するカセットファイルを指定してください");
const QString kAudioTitle = QStringLiteral("wavファイルを指定してください");
const QString kImageTitle = QStringLiteral("イメージファイルを指定してください");
const QString kDocumentTitle = QStringLiteral("ドキュメントファイルを指定してください");

// A cassette file's bytes, field by field, as the format lays them out.
QByteArray CassetteBytes(const CassetteRecord& cassette) {
    // Built by hand, not through the program's writer, so any change to the written layout shows
    // as a mismatch. The layout is format byte 1, then the cassette's title, image and document.
    // Then comes each side's audio file names, an int32 0, and that side's title, image and
    // document.
    Bytes bytes;
    bytes.byte(1).text(cassette.title).text(cassette.image).text(cassette.document);
    for (const CassetteSide& side : cassette.sides) {
        for (const QString& audio : side.audioFiles)
            bytes.text(audio);
        bytes.i32(0).text(side.title).text(side.image).text(side.document);
    }
    return bytes.data;
}

// Sets only the title and the audio file lists; tests add side titles, images and documents
// themselves.
CassetteRecord Cassette(const QString& title, const QStringList& sideA, const QStringList& sideB) {
    CassetteRecord cassette;
    cassette.title = title;
    cassette.sides[0].audioFiles = sideA;
    cassette.sides[1].audioFiles = sideB;
    return cassette;
}

// Scripted handlers receive the editor as a QDialog; this cast holds only for the cassette
// editor's own dialog.
CCreateCassette& Editor(QDialog& dialog) {
    return static_cast<CCreateCassette&>(dialog);
}

// What the test saw inside the editor while it ran.
struct Seen {
    // Set by Look, so a test can tell that its handler ran at all.
    bool ran = false;
    QString title;
    QString cassetteTitle;
    std::array<QString, 2> sideTitles;
    std::array<QStringList, 2> rows;
    // -2 is neither a row nor the -1 that QListWidget gives for no current row, so a value never
    // written shows up in a comparison.
    std::array<int, 2> currentRows{-2, -2};
    std::array<bool, 2> removeEnabled{};
    bool acceptedWithEmptySide = false;
    // The target file's bytes, read right after an OK that the editor refused.
    QByteArray bytesAfterRefusedOk;
    // Whether the cassette file existed while the editor was open.
    bool fileExisted = false;
};

// Copies what the editor shows at the moment of the call. Tests call it at different points
// (before any edit, or after a refused OK), and some then overwrite single fields.
void Look(Seen& seen, CCreateCassette& editor) {
    const CreateCassetteControls& c = editor.controls();
    seen.ran = true;
    seen.title = editor.windowTitle();
    seen.cassetteTitle = c.title->text();
    for (int side = 0; side < 2; ++side) {
        seen.sideTitles[side] = c.sides[side].title->text();
        seen.rows[side] = editor.audioFiles(side);
        seen.currentRows[side] = c.sides[side].audioFiles->currentRow();
        seen.removeEnabled[side] = c.sides[side].removeAudioFile->isEnabled();
    }
}

// Types an index item at the current position and writes it into the list (not the file).
void WriteNewItem(RunningApp& run, const QString& artist) {
    // A failed QVERIFY returns from this helper only; the caller's own check on the index size
    // then catches it.
    PhaseViewControls& c = run.controls();
    QTest::mouseClick(c.newLocator, Qt::LeftButton);
    // New locator must open an item for editing, and write locator must close it again.
    QVERIFY(run.state().editedItem.has_value());
    c.artist->setText(artist);
    QTest::mouseClick(c.writeLocator, Qt::LeftButton);
    QVERIFY(!run.state().editedItem.has_value());
}

} // namespace

class CassetteEditorTest : public QObject {
    Q_OBJECT

private slots:
    void menuEntriesAreOfferedInEveryPhaseButPlaybackTest();
    void newCassetteHoldsFilesInAndOutsideItsFolder();
    void draggedRowsAreWrittenInTheirNewOrder();
    void okWithAnEmptySideKeepsTheDialogAndWritesNothing();
    void cancellingANewCassetteLeavesNoFileAndReloadsThePrevious();
    void editingShowsTheCassetteAndRemovesItsLastFileOnASide();
    void cancellingAnEditLeavesTheFileAndReloadsThePrevious();
    void shiftPicksSideImagesAmongTheCassetteVisualData();
    void workThatCannotBeSavedIsKeptAndNoEditorOpens();
    void aFailedWriteKeepsTheOldCassetteFile();
};

void CassetteEditorTest::menuEntriesAreOfferedInEveryPhaseButPlaybackTest() {
    for (WorkPhase phase :
         {WorkPhase::PitchAdjust, WorkPhase::IndexCreation, WorkPhase::PlaybackTest}) {
        UiEnvironment env(phase);
        RunningApp run(env.demo().stored);
        const MainFrameMenus& m = run.frame().menus();
        // Emitting aboutToShow makes the File menu update its entries as it would when opened; the
        // phase must stay as set.
        emit m.file->aboutToShow();
        QCOMPARE(run.state().phase, phase);
        // Both entries are disabled only in PlaybackTest.
        QCOMPARE(m.newCassette->isEnabled(), phase != WorkPhase::PlaybackTest);
        QCOMPARE(m.editCassette->isEnabled(), phase != WorkPhase::PlaybackTest);
    }
}

void CassetteEditorTest::newCassetteHoldsFilesInAndOutsideItsFolder() {
    UiEnvironment env;
    const QString folder = env.work() + "/new";
    const QString other = env.work() + "/other";
    // Three audio files go in a subfolder of the new cassette's folder, and the other picks go in
    // a folder beside it, so both stored forms appear.
    QDir().mkpath(folder + "/sideA");
    QDir().mkpath(other);
    for (const char* name : {"tape 1.wav", "tape 2.wav", "tape 10.wav"})
        QVERIFY(WriteWavFile(folder + "/sideA/" + name, 2));
    QVERIFY(WriteWavFile(other + "/b.wav", 2));
    QVERIFY(WriteBytes(other + "/cover.jpg", "jpeg"));
    QVERIFY(WriteBytes(folder + "/notes.txt", "notes"));
    const QString path = folder + "/t2.cassette";

    RunningApp run;
    Seen seen;
    // The paths queue answers the file dialogs in order, and the dialogs queue runs the modal
    // editor. This first path names the new cassette file.
    env.dialogs.paths.push_back(path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CCreateCassette& editor = Editor(dialog);
        const CreateCassetteControls& c = editor.controls();
        Look(seen, editor);
        // The file already exists once its name is chosen, before the editor closes.
        seen.fileExisted = QFile::exists(path);
        c.title->setText("新しいテープ");
        c.sides[0].title->setText("A面");
        c.sides[1].title->setText("B面");
        // Three files in one choice, in the order the dialog gives them.
        env.dialogs.pathLists.push_back(QStringList{folder + "/sideA/tape 10.wav",
                                                    folder + "/sideA/tape 1.wav",
                                                    folder + "/sideA/tape 2.wav"});
        // Each click opens one file dialog, so its answer is queued just before the click.
        c.sides[0].addAudioFile->click();
        seen.currentRows[0] = c.sides[0].audioFiles->currentRow();
        seen.removeEnabled[0] = c.sides[0].removeAudioFile->isEnabled();
        env.dialogs.paths.push_back(other + "/b.wav");
        c.sides[1].addAudioFile->click();
        env.dialogs.paths.push_back(other + "/cover.jpg");
        c.image->click();
        env.dialogs.paths.push_back(folder + "/notes.txt");
        c.sides[1].document->click();
        c.ok->click();
        return dialog.result();
    });
    run.frame().menus().newCassette->trigger();

    QVERIFY(seen.ran);
    QVERIFY(seen.fileExisted);
    QCOMPARE(seen.title, QStringLiteral("新規カセットファイルを作成します"));
    QCOMPARE(seen.cassetteTitle, QString());
    QCOMPARE(seen.rows[0], QStringList());
    QCOMPARE(seen.removeEnabled[1], false);
    // The last added row is selected, and can be removed.
    QCOMPARE(seen.currentRows[0], 2);
    QVERIFY(seen.removeEnabled[0]);

    // The dialog gave tape 10, tape 1, tape 2, but the list holds them in numeric order. Files
    // under the cassette's folder are stored relative with backslashes, and files elsewhere
    // through StoredPath.
    CassetteRecord expected =
        Cassette("新しいテープ", {"sideA\\tape 1.wav", "sideA\\tape 2.wav", "sideA\\tape 10.wav"},
                 {StoredPath(other + "/b.wav")});
    expected.image = StoredPath(other + "/cover.jpg");
    expected.sides[0].title = "A面";
    expected.sides[1].title = "B面";
    // notes.txt lies in the cassette's own folder, so only its name is stored.
    expected.sides[1].document = "notes.txt";
    QCOMPARE(run.state().cassette.image, expected.image);
    QCOMPARE(run.state().cassette.sides[0].audioFiles, expected.sides[0].audioFiles);
    QCOMPARE(run.state().cassette.sides[1].audioFiles, expected.sides[1].audioFiles);
    QCOMPARE(run.state().cassette.sides[1].document, expected.sides[1].document);
    // The written file must match the hand-built layout byte for byte.
    QCOMPARE(ReadBytes(path), CassetteBytes(expected));
    QVERIFY(env.messages.texts().isEmpty());

    // The dialogs, with their titles and filters; the folders they remember.
    QCOMPARE(env.dialogs.titles,
             (QStringList{kNewTitle, kAudioTitle, kAudioTitle, kImageTitle, kDocumentTitle}));
    QCOMPARE(
        env.dialogs.filters,
        (QStringList{"カセットファイル (*.cassette)", "wavファイル (*.wav);;すべてのファイル (*)",
                     "wavファイル (*.wav);;すべてのファイル (*)",
                     "イメージファイル (*.bmp *.jpg *.jpeg *.png *.gif)",
                     "ドキュメントファイル (*.txt *.rtf *.doc *.docx);;すべてのファイル (*)"}));
    QCOMPARE(env.dialogs.defaultSuffixes, QStringList{"cassette"});
    // One entry, true: only the new cassette's file dialog asks before replacing a file.
    QCOMPARE(env.dialogs.overwriteConfirmations, QList<bool>{true});
    const Settings& settings = run.app().settings();
    // Each kind of pick remembers the folder of its last choice. The cassette and the document use
    // the cassette's folder, and the audio file and the image use the other folder.
    QCOMPARE(settings.openCassette, StoredPath(folder));
    QCOMPARE(settings.openWav, StoredPath(other));
    QCOMPARE(settings.openImage, StoredPath(other));
    QCOMPARE(settings.openDocument, StoredPath(folder));

    // Loaded afterwards, at side A's first file.
    QCOMPARE(run.state().cassettePath, StoredPath(path));
    QCOMPARE(run.state().cassette, expected);
    // Loading starts at side A's first file.
    QCOMPARE(run.state().currentSide, 0);
    QCOMPARE(run.state().currentAudioFile, 0);
    QVERIFY(run.state().graph.usable());
    QCOMPARE(run.controls().audioFiles->count(), 3);
    QCOMPARE(run.controls().cassetteTitle->text(), QStringLiteral("新しいテープ"));

    // The next new cassette's dialog starts in the folder of this one.
    env.dialogs.paths.push_back(std::nullopt);
    run.frame().menus().newCassette->trigger();
    QCOMPARE(env.dialogs.folders.last(), folder);
}

void CassetteEditorTest::draggedRowsAreWrittenInTheirNewOrder() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    // The demo's side A holds a1.wav and a2.wav; a3.wav is written beside them so it can be added
    // as a third row.
    QVERIFY(WriteWavFile(demo.folder + "/a3.wav", 2));
    RunningApp run(demo.stored);
    QStringList before;
    env.dialogs.paths.push_back(demo.path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CCreateCassette& editor = Editor(dialog);
        QListWidget& list = *editor.controls().sides[0].audioFiles;
        env.dialogs.paths.push_back(demo.folder + "/a3.wav");
        editor.controls().sides[0].addAudioFile->click();
        before = editor.audioFiles(0);
        // What a drag within the list does: the last row moved to the top.
        if (list.dragDropMode() == QAbstractItemView::InternalMove &&
            list.item(2)->flags().testFlag(Qt::ItemIsDragEnabled) &&
            !list.item(0)->flags().testFlag(Qt::ItemIsDropEnabled))
            list.model()->moveRow(QModelIndex(), 2, QModelIndex(), 0);
        // If the list's drag settings differ from those tested above, no row moves and the
        // expected order a3, a1, a2 below is not met.
        editor.controls().ok->click();
        return dialog.result();
    });
    run.frame().menus().editCassette->trigger();
    // Confirms that a3.wav was appended last before the move.
    QCOMPARE(before, (QStringList{"a1.wav", "a2.wav", "a3.wav"}));
    CassetteRecord expected = Cassette("デモ カセット", {"a3.wav", "a1.wav", "a2.wav"}, {"b1.wav"});
    expected.sides[0].title = "A面";
    expected.sides[1].title = "B面";
    QCOMPARE(ReadBytes(demo.path), CassetteBytes(expected));
    QCOMPARE(run.state().cassette.sides[0].audioFiles, expected.sides[0].audioFiles);
}

void CassetteEditorTest::okWithAnEmptySideKeepsTheDialogAndWritesNothing() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    RunningApp run;
    const QString path = demo.folder + "/t2.cassette";
    Seen seen;
    env.dialogs.paths.push_back(path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CCreateCassette& editor = Editor(dialog);
        env.dialogs.paths.push_back(demo.folder + "/a1.wav");
        // Only side A gets a file, so side B is empty when OK is clicked.
        editor.controls().sides[0].addAudioFile->click();
        editor.controls().ok->click();
        // Recorded right after the refused OK, while the editor is still open.
        seen.acceptedWithEmptySide = dialog.result() == QDialog::Accepted;
        seen.bytesAfterRefusedOk = ReadBytes(path);
        Look(seen, editor);
        // The editor stayed open after the warning, so the test closes it itself.
        dialog.reject();
        return dialog.result();
    });
    run.frame().menus().newCassette->trigger();
    QVERIFY(seen.ran);
    QVERIFY(!seen.acceptedWithEmptySide);
    // Empty bytes, because nothing was written at the chosen path; the existence check below
    // confirms it.
    QCOMPARE(seen.bytesAfterRefusedOk, QByteArray());
    QCOMPARE(seen.rows[0], QStringList{"a1.wav"});
    QCOMPARE(env.messages.texts(), QStringList{kEmptySideWarning});
    QCOMPARE(env.messages.shown[0].icon, MessageIcon::Warning);
    QCOMPARE(env.messages.shown[0].caption, QStringLiteral("リールハウス"));
    QVERIFY(!QFile::exists(path));
    // The app started without a cassette and stays without one.
    QVERIFY(!run.state().cassetteLoaded());
}

void CassetteEditorTest::cancellingANewCassetteLeavesNoFileAndReloadsThePrevious() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.stored);
    // The previous cassette was left on side B.
    QTest::mouseClick(run.controls().sideB, Qt::LeftButton);
    // Left on side B, so the reload after cancelling can be seen starting at side A again.
    QCOMPARE(run.state().currentSide, 1);

    const QString path = demo.folder + "/t9.cassette";
    Seen seen;
    env.dialogs.paths.push_back(path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        seen.fileExisted = QFile::exists(path);
        env.dialogs.paths.push_back(demo.folder + "/a1.wav");
        Editor(dialog).controls().sides[0].addAudioFile->click();
        Editor(dialog).controls().cancel->click();
        return dialog.result();
    });
    run.frame().menus().newCassette->trigger();
    // The new file is created before the editor opens, and cancelling removes it again.
    QVERIFY(seen.fileExisted);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(run.state().cassettePath, demo.stored);
    QCOMPARE(run.state().cassette.title, QStringLiteral("デモ カセット"));
    QCOMPARE(run.state().cassette.sides[0].audioFiles, (QStringList{"a1.wav", "a2.wav"}));
    // Reloaded at side A, not at side B where it was left.
    QCOMPARE(run.state().currentSide, 0);
    QVERIFY(run.state().graph.usable());
    QCOMPARE(run.controls().audioFiles->count(), 2);
    QVERIFY(env.messages.texts().isEmpty());

    // A file chosen to be replaced is left as it was.
    const QString existing = demo.folder + "/old.cassette";
    const QByteArray old = CassetteBytes(Cassette("old", {"x.wav"}, {"y.wav"}));
    QVERIFY(WriteBytes(existing, old));
    env.dialogs.paths.push_back(existing);
    // Rejects without touching the editor.
    env.dialogs.dialogs.push_back([](QDialog&) { return int(QDialog::Rejected); });
    run.frame().menus().newCassette->trigger();
    // A file chosen for replacement, then cancelled, keeps its old bytes.
    QCOMPARE(ReadBytes(existing), old);
    QCOMPARE(run.state().cassettePath, demo.stored);

    // With no cassette loaded before, none is loaded after.
    UiEnvironment fresh;
    // A second environment and app with no cassette. After cancelling, neither a file at the path
    // nor a loaded cassette exists.
    RunningApp empty;
    fresh.dialogs.paths.push_back(path);
    fresh.dialogs.dialogs.push_back([](QDialog&) { return int(QDialog::Rejected); });
    empty.frame().menus().newCassette->trigger();
    QVERIFY(!QFile::exists(path));
    QVERIFY(!empty.state().cassetteLoaded());
}

void CassetteEditorTest::editingShowsTheCassetteAndRemovesItsLastFileOnASide() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    // b2.wav is written next to the demo cassette, so it can be added to side B after that side's
    // only file is removed.
    QVERIFY(WriteWavFile(demo.folder + "/b2.wav", 2));
    // Kept to show that the refused OK leaves the file as it was.
    const QByteArray original = ReadBytes(demo.path);
    RunningApp run(demo.stored);
    Seen seen;
    int removedRowSelected = -2;
    bool removeEnabledOnEmptySide = true;
    env.dialogs.paths.push_back(demo.path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CCreateCassette& editor = Editor(dialog);
        const CreateCassetteControls& c = editor.controls();
        Look(seen, editor);
        // Removing the first of two rows selects the row now in its place.
        c.sides[0].removeAudioFile->click();
        // Rows were a1.wav and a2.wav with row 0 current; after the removal, a2.wav is row 0 and
        // current.
        removedRowSelected = c.sides[0].audioFiles->currentRow();
        // Side B's last file.
        c.sides[1].removeAudioFile->click();
        // Side B is now empty, so its remove button must be disabled.
        removeEnabledOnEmptySide = c.sides[1].removeAudioFile->isEnabled();
        // Refused with the empty-side warning; the dialog stays open, and the script goes on in
        // it.
        c.ok->click();
        seen.acceptedWithEmptySide = dialog.result() == QDialog::Accepted;
        seen.bytesAfterRefusedOk = ReadBytes(demo.path);
        env.dialogs.paths.push_back(demo.folder + "/b2.wav");
        // Filling side B again lets the second OK through.
        c.sides[1].addAudioFile->click();
        c.title->setText("改めたテープ");
        c.ok->click();
        return dialog.result();
    });
    run.frame().menus().editCassette->trigger();

    QCOMPARE(seen.title, QStringLiteral("既存のカセットファイルを編集します"));
    QCOMPARE(seen.cassetteTitle, QStringLiteral("デモ カセット"));
    QCOMPARE(seen.sideTitles[0], QStringLiteral("A面"));
    QCOMPARE(seen.sideTitles[1], QStringLiteral("B面"));
    QCOMPARE(seen.rows[0], (QStringList{"a1.wav", "a2.wav"}));
    QCOMPARE(seen.rows[1], QStringList{"b1.wav"});
    // Editing opens with the first row of each side current.
    QCOMPARE(seen.currentRows[0], 0);
    QCOMPARE(seen.currentRows[1], 0);
    QVERIFY(seen.removeEnabled[0] && seen.removeEnabled[1]);
    QCOMPARE(removedRowSelected, 0);
    QVERIFY(!removeEnabledOnEmptySide);
    QVERIFY(!seen.acceptedWithEmptySide);
    QCOMPARE(seen.bytesAfterRefusedOk, original);
    QCOMPARE(env.messages.texts(), QStringList{kEmptySideWarning});
    QCOMPARE(env.dialogs.titles.first(), kEditTitle);
    // The edit dialog opens an existing file, so it asks nothing about overwriting.
    QCOMPARE(env.dialogs.overwriteConfirmations, QList<bool>{false});
    QCOMPARE(env.dialogs.defaultSuffixes, QStringList{"cassette"});

    // a1.wav is removed from side A, b1.wav is replaced by b2.wav, and the title is new; the side
    // titles are unchanged.
    CassetteRecord expected = Cassette("改めたテープ", {"a2.wav"}, {"b2.wav"});
    expected.sides[0].title = "A面";
    expected.sides[1].title = "B面";
    QCOMPARE(ReadBytes(demo.path), CassetteBytes(expected));
    QCOMPARE(run.state().cassette, expected);
    // The edited file is also the loaded one, so it stays the cassette path.
    QCOMPARE(run.state().cassettePath, demo.stored);
    QVERIFY(run.state().graph.usable());
    QCOMPARE(run.controls().audioFiles->item(0)->text(), QStringLiteral("a2.wav"));
}

void CassetteEditorTest::cancellingAnEditLeavesTheFileAndReloadsThePrevious() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    // A second cassette in its own folder, opened in the editor while the demo cassette is loaded.
    const DemoCassette second = MakeDemoCassette(env.work() + "/second", "t2", 2);
    const QByteArray original = ReadBytes(second.path);
    RunningApp run(demo.stored);
    QString shownTitle;
    env.dialogs.paths.push_back(second.path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CCreateCassette& editor = Editor(dialog);
        shownTitle = editor.controls().title->text();
        editor.controls().sides[1].removeAudioFile->click();
        editor.controls().title->setText("x");
        editor.controls().cancel->click();
        return dialog.result();
    });
    run.frame().menus().editCassette->trigger();
    // The second cassette, made by the same helper, shows the same title as the demo.
    QCOMPARE(shownTitle, QStringLiteral("デモ カセット"));
    // Removing a file and changing the title, then cancelling, writes nothing.
    QCOMPARE(ReadBytes(second.path), original);
    QCOMPARE(run.state().cassettePath, demo.stored);
    QVERIFY(run.state().graph.usable());
    // The folder of the file picked for editing is remembered even though the edit was cancelled.
    QCOMPARE(run.app().settings().openCassette, StoredPath(second.folder));
}

void CassetteEditorTest::shiftPicksSideImagesAmongTheCassetteVisualData() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    CassetteRecord cassette = Cassette("デモ カセット", {"a1.wav"}, {"b1.wav"});
    // Side A's image starts as old.png, so the test can see it replaced.
    cassette.sides[0].image = "old.png";
    QVERIFY(WriteBytes(demo.path, CassetteBytes(cassette)));
    // The default cassette visual data folder: "cassettes" in the current directory.
    const QString visual = env.work() + "/cassettes";
    QDir().mkpath(visual);
    QVERIFY(WriteBytes(visual + "/PONY N60 GREEN.png", "png"));
    QVERIFY(WriteBytes(visual + "/BLACK CHROME C60.png", "png"));
    QVERIFY(WriteBytes(env.work() + "/photo.png", "png"));

    RunningApp run(demo.stored);
    env.dialogs.paths.push_back(demo.path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        const CreateCassetteControls& c = Editor(dialog).controls();
        // With Shift held, the side image dialogs start in the visual data folder.
        env.keys.shift = true;
        env.dialogs.paths.push_back(visual + "/PONY N60 GREEN.png");
        c.sides[0].image->click();
        env.dialogs.paths.push_back(visual + "/BLACK CHROME C60.png");
        c.sides[1].image->click();
        env.keys.shift = false;
        // Without Shift the image dialog starts in its own folder and remembers the choice.
        env.dialogs.paths.push_back(env.work() + "/photo.png");
        c.image->click();
        c.ok->click();
        return dialog.result();
    });
    run.frame().menus().editCassette->trigger();

    // The first recorded dialog picked the cassette to edit, so it is skipped.
    QCOMPARE(env.dialogs.titles.mid(1), (QStringList{kImageTitle, kImageTitle, kImageTitle}));
    // The third dialog starts with an empty folder, which shows that the Shift picks left no image
    // folder remembered.
    QCOMPARE(env.dialogs.folders.mid(1), (QStringList{visual, visual, QString()}));
    QCOMPARE(run.app().settings().openImage, StoredPath(env.work()));
    cassette.image = StoredPath(env.work() + "/photo.png");
    cassette.sides[0].image = QString(); // named like the default
    // A pick from the visual data folder, other than the default, is stored as '>' followed by the
    // file name without its extension.
    cassette.sides[1].image = ">BLACK CHROME C60";
    QCOMPARE(ReadBytes(demo.path), CassetteBytes(cassette));
    QCOMPARE(run.state().cassette, cassette);
}

// Work that cannot be written before the editor would be lost if the editor went on and a
// cassette were loaded without saving: the failure is told and nothing else happens.
void CassetteEditorTest::workThatCannotBeSavedIsKeptAndNoEditorOpens() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.stored);
    // The item goes into the list but not into the file, so there is unsaved work when a menu
    // entry is chosen.
    WriteNewItem(run, "残す");
    QCOMPARE(run.state().index.size(), 1);
    const QString path = demo.folder + "/t9.cassette";
    bool editorRan = false;
    const MainFrameMenus& m = run.frame().menus();
    for (QAction* entry : {m.newCassette, m.editCassette}) {
        // Lives for one iteration: the first write in it fails with ENOSPC, so the pending save
        // fails for each entry.
        ScriptedSaveFaults faults(SaveStep::Write, 1, ENOSPC);
        // New is given a new path to create, Edit the demo cassette.
        env.dialogs.paths.push_back(entry == m.newCassette ? path : demo.path);
        env.dialogs.dialogs.push_back([&](QDialog&) {
            editorRan = true;
            return int(QDialog::Rejected);
        });
        entry->trigger();
        // The handler was never used, so it is cleared before the next entry queues its own.
        env.dialogs.dialogs.clear();
    }
    QVERIFY(!editorRan);
    // Exactly one write-failure message per menu entry, and nothing else.
    QCOMPARE(env.messages.texts(), (QStringList{kWriteFailureMessage, kWriteFailureMessage}));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(run.state().cassettePath, demo.stored);
    QCOMPARE(run.state().index.size(), 1);
    QVERIFY(run.state().graph.usable());
    // Written at the close, once the file can be written again.
    const QList<IndexItem> items = run.state().index.items();
    QCOMPARE(items[0].artist, QStringLiteral("残す"));
    // With no fault left, closing writes the item to the index file of a1.wav.
    QVERIFY(run.close());
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes(items));
}

void CassetteEditorTest::aFailedWriteKeepsTheOldCassetteFile() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    const QByteArray original = ReadBytes(demo.path);
    RunningApp run(demo.stored);
    env.dialogs.paths.push_back(demo.path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        const CreateCassetteControls& c = Editor(dialog).controls();
        c.title->setText("書けないテープ");
        // Covers only the save that OK triggers: its rename step fails with EIO.
        ScriptedSaveFaults faults(SaveStep::Rename, 1, EIO);
        c.ok->click();
        return dialog.result();
    });
    run.frame().menus().editCassette->trigger();
    QCOMPARE(env.messages.texts(), QStringList{kWriteFailureMessage});
    // Reloaded from the file, which holds the old cassette whole.
    QCOMPARE(ReadBytes(demo.path), original);
    QCOMPARE(run.state().cassette.title, QStringLiteral("デモ カセット"));
    QVERIFY(run.state().graph.usable());
    // The reload reads the old file without error, so no load error is reported.
    QVERIFY(!run.state().loadErrorReported);
}

// Creates the application and runs each private slot as a test.
QTEST_MAIN(CassetteEditorTest)
#include "CassetteEditorTest.moc"

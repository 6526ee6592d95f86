// The rack windows on the offscreen platform, with real rack files in a private data folder and
// every dialog, message and the shell scripted: the three modes of the main rack and of a
// minirack, the clicks, pop-up menus and name dialogs, the move of a filed cassette, the titles,
// choosing through the session or the shell, the exclusion between instances, the write at
// closing and its failure, and the File menu's minirack entries.
#include "RackBytes.h"
#include "ScriptedSaveFaults.h"
#include "TestFiles.h"
#include "UiTestKit.h"
#include "app/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"
#include "racks/CCreateMinirackDlg.h"
#include "racks/CMinirack.h"
#include "racks/CRack.h"
#include "racks/CRenameHeaderDlg.h"
#include "racks/MinirackMenus.h"
#include "racks/RackMessages.h"
#include "racks/RackStorage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cerrno>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// Message texts are compared verbatim with what the scripted message boxes recorded, so any change
// to the wording shown by the windows must be copied here.
const QString kUnregisterQuestion =
    QStringLiteral("この場所のカセットファイルを登録解除します．よろしいですか？");
// Expected only when the shell is scripted to fail opening a chosen picture; a cassette that
// cannot be loaded is not checked against this text.
const QString kFileNotOpened = QStringLiteral(
    "目的のファイルが開けません．ファイルが移動・削除・名前変更された可能性があります．");

// visualRect is in viewport coordinates, so the point is only meaningful for events sent to the
// list's viewport, never to the list widget itself.
QPoint RowCenter(CListDrawer& list, int row) {
    return list.visualRect(list.model()->index(row, 0)).center();
}

// Item views take mouse input on their viewport, which is why the click goes there rather than to
// the list.
void Click(CListDrawer& list, int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowCenter(list, row));
}

// The event is sent synchronously, so any menu or dialog it opens runs and returns before this
// call does. The global position is mapped from the widget so a pop-up appears at the clicked
// spot.
void RightClick(QWidget& widget, const QPoint& at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &event);
}

// Right-clicks a row and, when a pop-up menu comes, records its items and chooses the first.
QStringList RightClickRowAndChoose(CListDrawer& list, int row) {
    // Left empty when no menu appears, which is how the Choose mode's lack of menus shows up in
    // the results.
    QStringList items;
    // The timer must be queued before the right click because a menu's exec blocks; the callback
    // then runs inside the menu's own event loop. With no menu it fires at the processEvents below
    // and finds no active pop-up.
    QTimer::singleShot(0, [&items] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            items << action->text();
        // A freshly opened menu has no active action, so Down moves to the first item and Return
        // triggers it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    RightClick(*list.viewport(), RowCenter(list, row));
    // Runs the queued timer when no menu opened, so a stale callback cannot fire later inside
    // another test's menu.
    QCoreApplication::processEvents();
    return items;
}

// A name dialog's answer: records its caption and initial text, then types and presses OK.
std::function<int(QDialog&)> NameAnswer(const QString& text, QString* caption = nullptr,
                                        QString* initial = nullptr) {
    // The pointers are captured by value and written when the dialog opens, so the strings they
    // point to must outlive the ShowRack call that consumes this answer.
    return [=](QDialog& dialog) {
        // The reference cast throws if a different dialog opens at this point, so queued answers
        // must match the order in which dialogs open.
        auto& rename = dynamic_cast<CRenameHeaderDlg&>(dialog);
        if (caption)
            *caption = rename.windowTitle();
        if (initial)
            *initial = rename.text();
        rename.field().setText(text);
        rename.accept();
        return rename.result();
    };
}

// The window shown as its modal loop shows it: `act` runs while it is up, then Escape closes it.
std::function<int(QDialog&)> WhileShown(std::function<void(RackWindow&)> act) {
    // Answers are taken from the queue one per opened dialog; dialogs opened while `act` runs,
    // such as name dialogs, take the entries queued after this one.
    return [act = std::move(act)](QDialog& dialog) {
        dialog.show();
        act(dynamic_cast<RackWindow&>(dialog));
        // A click in Choose mode can already have closed the window, so Escape is only sent if it
        // is still up; Escape is what makes a Register or Unregister window close and write its
        // file.
        if (dialog.isVisible())
            QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    };
}

// Only the title is set; the tests use it for both the title stored inside a cassette file and the
// one expected on its place.
CassetteRecord Titled(const QString& title) {
    CassetteRecord cassette;
    cassette.title = title;
    return cassette;
}

} // namespace

// Qt Test runs each private slot as a test in the order declared, calling init before each one;
// the three members below hold state that the windows write into during a test.
class RackWindowTest : public QObject {
    Q_OBJECT

private:
    // The window's surroundings in the private data folder; a chosen cassette is recorded.
    RackEnvironment Environment(UiEnvironment& env) {
        // The rack files live in the data folder, and a fresh environment may not have created it
        // yet.
        QDir().mkpath(env.dataFolder());
        // The window writes the folder of a picked cassette through the pointer
        // (firstRegisterOnANewInstallation checks that it ends up as the work folder) and hands
        // each chosen cassette path to the callback.
        return {env.dataFolder(), common, &cassetteFolder,
                [this](const QString& path) { loaded << path; }};
    }
    // The main rack's file inside the current data folder; minirack files are found through
    // MinirackDataPath instead.
    QString rackFile(UiEnvironment& env) { return RackFilePath(env.dataFolder()); }

    // Default-constructed before each test, so no common path is applied unless a test sets one.
    CommonPaths common;
    QString cassetteFolder;
    // Only cleared in init, so every load made during one test accumulates here, as
    // minirackWindows relies on.
    QStringList loaded;

private slots:
    // Without this reset, a cassette folder or loaded path recorded by one test would still be
    // visible in the next.
    void init() {
        common = {};
        cassetteFolder.clear();
        loaded.clear();
    }
    void firstRegisterOnANewInstallation();
    void closingUnchangedWritesTheEmptyRack();
    void aFiledCassetteMovesFromDrawer3To7();
    void titlesOfAnMp3AndACapitalisedCassette();
    void clicksAndPointersByMode();
    void unregisterAsksFirst();
    void rightClickMenusOfThePlaces();
    void drawerAndRackNames();
    void anotherInstanceRegisteringLeavesOnlyChoosing();
    void unreadableFilesKeepTheWindowClosed();
    void aWriteFailureIsToldAndKeepsTheFile();
    void choosingAPictureOpensItThroughTheShell();
    void aCommonPathPlaceChoosesTheRightFileAfterCommonPathChanges();
    void minirackWindows();
    void minirackWithoutItsFile();
    void creatingMiniracksAndTheirMenus();
};

// Starts from an environment with no rack file, so the window begins with all places free.
void RackWindowTest::firstRegisterOnANewInstallation() {
    UiEnvironment env;
    const QString tape = env.work() + "/t1.cassette";
    QVERIFY(WriteCassette(tape, Titled("テープ一")));
    // The file dialog's answer; the click on a free place below consumes it.
    env.dialogs.paths.push_back(tape);
    QStringList headers;
    QList<QRect> geometry;
    QSize client;
    bool stayedAfterEnter = false;
    QString caption;
    // This is the only answer queued, so it serves the rack window itself; no name dialog is
    // opened here.
    env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
        caption = window.windowTitle();
        for (CListDrawer* list : window.lists()) {
            headers << list->headerText();
            geometry << list->geometry();
        }
        client = window.size();
        // Return must not close the window the way a dialog's default button would; the click that
        // follows still needs it open.
        QTest::keyClick(&window, Qt::Key_Return);
        stayedAfterEnter = window.isVisible();
        // Drawer 1, place 1. The window stays open after registering, and WhileShown's Escape then
        // closes it, which writes the file checked at the end.
        Click(*window.lists()[0], 0);
    }));
    // A null parent is accepted, and the call returns only once the window has closed.
    ShowRack(RackMode::Register, Environment(env), nullptr);

    QCOMPARE(caption, "ラックにカセットを登録します．登録する場所をクリックしてください．");
    QVERIFY(stayedAfterEnter);
    QCOMPARE(headers, (QStringList{" 1番目の引き出し", " 2番目の引き出し", " 3番目の引き出し",
                                   " 4番目の引き出し", " 5番目の引き出し", " 6番目の引き出し",
                                   " 7番目の引き出し", " 8番目の引き出し", " 9番目の引き出し",
                                   "10番目の引き出し", "11番目の引き出し", "12番目の引き出し"}));
    // Two rows of six, 150 wide at steps of 151, the second row one pixel below the first.
    const int h = geometry[0].height();
    // For example, drawer index 7 is in the second row and second column: x = 1 * 151 = 151 and y
    // = h + 1. The last column starts at 5 * 151 = 755 and ends at 905.
    for (int d = 0; d < 12; ++d)
        QCOMPARE(geometry[d], QRect((d % 6) * 151, d < 6 ? 0 : h + 1, 150, h));
    // 6 * 150 + 6 gives 906, one pixel beyond the right edge of the last column at 905.
    QCOMPARE(client, QSize(6 * 150 + 6, 2 * h + 2));
    QCOMPARE(env.dialogs.titles, QStringList{"ラックに登録するカセットファイルを指定してください"});
    // The cassette folder records the folder of the picked file in its stored form, not the file
    // itself.
    QCOMPARE(cassetteFolder, StoredPath(env.work()));
    QVERIFY(env.messages.shown.empty());

    RackData expected;
    // Only this place is set, so every other drawer and place must be written as empty for the
    // bytes to match.
    expected.drawers[0].places[0] = {0, StoredPath(tape), "テープ一"};
    QCOMPARE(ReadBytes(rackFile(env)), RackBytes(expected));
}

// The checks below show that a Register or Unregister window writes the rack file on closing even
// when nothing changed, creating it when it was missing.
void RackWindowTest::closingUnchangedWritesTheEmptyRack() {
    UiEnvironment env;
    for (RackMode mode : {RackMode::Register, RackMode::Unregister}) {
        // Removed first so each mode's write is seen starting from a missing file.
        QFile::remove(rackFile(env));
        env.dialogs.dialogs.push_back(WhileShown([](RackWindow&) {}));
        ShowRack(mode, Environment(env), nullptr);
        // The size is compared rather than the bytes, so this only pins the empty rack's length in
        // each writing mode.
        QCOMPARE(QFileInfo(rackFile(env)).size(), 3396);
    }
    // Choosing never writes, and makes no file.
    QFile::remove(rackFile(env));
    env.dialogs.dialogs.push_back(WhileShown([](RackWindow&) {}));
    // The Choose window does appear; the next check shows its queued answer was consumed.
    ShowRack(RackMode::Choose, Environment(env), nullptr);
    // The queued answer was consumed, so the window opened, yet no file was created.
    QVERIFY(env.dialogs.dialogs.empty());
    QVERIFY(!QFileInfo::exists(rackFile(env)));
}

// The first field of a place is set to 5 here and is expected to survive the move unchanged.
void RackWindowTest::aFiledCassetteMovesFromDrawer3To7() {
    UiEnvironment env;
    const QString tape = env.work() + "/t1.cassette";
    QVERIFY(WriteCassette(tape, Titled("新しい題")));
    RackData rack;
    // The stored path is upper-cased while the picked path is not, so the move below only happens
    // if paths are matched without regard to case.
    rack.drawers[2].places[4] = {5, StoredPath(tape).toUpper(), "登録時の題"};
    QDir().mkpath(env.dataFolder());
    QVERIFY(WriteBytes(rackFile(env), RackBytes(rack)));
    env.dialogs.paths.push_back(tape);
    QString oldText, newText;
    bool oldIcon = true, newIcon = false;
    env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
        // Registering a file that is already filed moves its place rather than adding a second
        // one.
        Click(*window.lists()[6], 0);
        const QTableWidgetItem* old = window.lists()[2]->item(4, 0);
        const QTableWidgetItem* moved = window.lists()[6]->item(0, 0);
        oldText = old->text();
        oldIcon = !old->icon().isNull();
        newText = moved->text();
        newIcon = !moved->icon().isNull();
    }));
    ShowRack(RackMode::Register, Environment(env), nullptr);
    QCOMPARE(oldText, "");
    QVERIFY(!oldIcon);
    QCOMPARE(newText, "登録時の題");
    QVERIFY(newIcon);
    RackData expected;
    // The moved place is copied whole: its upper-cased path and the title from when it was filed
    // are kept, not the title now inside the file.
    expected.drawers[6].places[0] = rack.drawers[2].places[4];
    QCOMPARE(ReadBytes(rackFile(env)), RackBytes(expected));
}

// The three titles come from three sources: an mp3 gives its file name without extension, an
// upper-case .CASSETTE extension is still read for the title inside it, and the wav gives its long
// base name.
void RackWindowTest::titlesOfAnMp3AndACapitalisedCassette() {
    UiEnvironment env;
    const QString mp3 = env.work() + "/ライブ 1982.mp3";
    const QString capitalised = env.work() + "/T2.CASSETTE";
    QVERIFY(WriteBytes(mp3, "ID3"));
    QVERIFY(WriteCassette(capitalised, Titled("ファイルの中の題")));
    const QString longTitle = "渋谷公会堂 1982年12月24日 クリスマス・ライブ 第二部 アンコール";
    const QString longName = env.work() + '/' + longTitle + ".wav";
    QVERIFY(WriteBytes(longName, "RIFF"));
    // Consumed in order by the three clicks on rows 0, 1 and 2.
    env.dialogs.paths = {mp3, capitalised, longName};
    QStringList texts;
    QList<bool> cutShort;
    env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
        CListDrawer& list = *window.lists()[0];
        // Each click registers the next path into a free place, so row i receives path i.
        for (int row : {0, 1, 2}) {
            Click(list, row);
            texts << list.item(row, 0)->text();
            cutShort << list.isCutShort(row);
        }
    }));
    ShowRack(RackMode::Register, Environment(env), nullptr);
    QCOMPARE(texts, (QStringList{"ライブ 1982", "ファイルの中の題", longTitle}));
    // Only the title the column cannot hold has the tool tip that shows it whole.
    QCOMPARE(cutShort, (QList<bool>{false, false, true}));
}

// The table of the modes: a click on a place that suits the mode acts, on another place it
// tells which places do; the pointer is the hand exactly where a click acts.
void RackWindowTest::clicksAndPointersByMode() {
    // Place 1 of drawer 1 is taken and place 0 is free, and every case below uses only these two
    // places.
    UiEnvironment env;
    const QString picture = env.work() + "/cover.jpg";
    QVERIFY(WriteBytes(picture, "jpg"));
    RackData rack;
    rack.drawers[0].places[1] = {0, StoredPath(picture), "cover"};
    QDir().mkpath(env.dataFolder());
    // In each case the click lands on the place that does not suit the mode: a taken place when
    // registering, a free place when unregistering or choosing.
    const struct {
        RackMode mode;
        int clicked;
        QString message;
    } cases[] = {
        {RackMode::Register, 1, kPlaceTakenMessage},
        {RackMode::Unregister, 0, kPlaceFreeMessage},
        {RackMode::Choose, 0, kPlaceFreeMessage},
    };
    for (const auto& c : cases) {
        // Rewritten on every pass, because the Register and Unregister windows write the file
        // again when they close.
        QVERIFY(WriteBytes(rackFile(env), RackBytes(rack)));
        env.messages.shown.clear();
        std::vector<Qt::CursorShape> pointers;
        bool stayed = false;
        env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
            CListDrawer& list = *window.lists()[0];
            QCOMPARE(list.mode(), c.mode);
            for (int row : {0, 1})
                pointers.push_back(list.pointerAt(RowCenter(list, row)));
            // Fifty pixels below the viewport's bottom lies outside every row, where the pointer
            // must stay an arrow.
            pointers.push_back(list.pointerAt(QPoint(5, list.viewport()->height() + 50)));
            Click(list, c.clicked);
            stayed = window.isVisible();
        }));
        ShowRack(c.mode, Environment(env), nullptr);
        const bool registering = c.mode == RackMode::Register;
        // Row 0 is free, so the hand shows there only when registering; row 1 is taken, so it
        // shows the hand in the other two modes.
        QCOMPARE(pointers[0], registering ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QCOMPARE(pointers[1], registering ? Qt::ArrowCursor : Qt::PointingHandCursor);
        QCOMPARE(pointers[2], Qt::ArrowCursor);
        QCOMPARE(env.messages.texts(), QStringList{c.message});
        QCOMPARE(env.messages.shown[0].icon, MessageIcon::Information);
        QVERIFY(stayed);
    }
    QVERIFY(env.dialogs.titles.isEmpty()); // no file dialog was opened
    QVERIFY(env.shell.opened.isEmpty());
}

void RackWindowTest::unregisterAsksFirst() {
    UiEnvironment env;
    RackData rack;
    rack.drawers[4].places[2] = {3, "a.cassette", "a"};
    QDir().mkpath(env.dataFolder());
    QVERIFY(WriteBytes(rackFile(env), RackBytes(rack)));
    // Answers are used in order: the first unregister question is cancelled, the second is
    // confirmed.
    env.messages.answerNext(MessageAnswer::Cancel);
    env.messages.answerNext(MessageAnswer::Ok);
    QStringList texts;
    bool selectedAfter = true;
    env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
        CListDrawer& list = *window.lists()[4];
        // Cancelled, so the place keeps its title.
        Click(list, 2);
        texts << list.item(2, 0)->text();
        // Confirmed this time, so the place empties and its selection is cleared.
        Click(list, 2);
        texts << list.item(2, 0)->text();
        selectedAfter = list.selectionModel()->hasSelection();
    }));
    ShowRack(RackMode::Unregister, Environment(env), nullptr);
    QCOMPARE(texts, (QStringList{"a", ""}));
    QVERIFY(!selectedAfter);
    QCOMPARE(env.messages.texts(), (QStringList{kUnregisterQuestion, kUnregisterQuestion}));
    QCOMPARE(env.messages.shown[0].buttons, MessageButtons::OkCancel);
    QCOMPARE(env.messages.shown[0].icon, MessageIcon::Information);
    // After unregistering its only place, the rack is written exactly like an empty rack, with the
    // name fields left as in RackData's default.
    QCOMPARE(ReadBytes(rackFile(env)), RackBytes(RackData{}));
}

// Drawer 2's place 0 is taken and place 1 is free; in each mode the first menu item is chosen on
// both places.
void RackWindowTest::rightClickMenusOfThePlaces() {
    UiEnvironment env;
    const QString song = env.work() + "/song.mp3";
    QVERIFY(WriteBytes(song, "ID3"));
    RackData rack;
    rack.drawers[1].places[0] = {0, "a.cassette", "a"};
    QDir().mkpath(env.dataFolder());
    for (RackMode mode : {RackMode::Register, RackMode::Unregister, RackMode::Choose}) {
        QVERIFY(WriteBytes(rackFile(env), RackBytes(rack)));
        // Refilled on each pass because registering through the menu consumes the path.
        env.dialogs.paths = {song};
        QList<QStringList> menus;
        QStringList texts;
        env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
            CListDrawer& list = *window.lists()[1];
            // Both right clicks go to the same list in one window. In Register and Unregister
            // modes, the first one empties place 0 and the second one files the song in place 1.
            menus << RightClickRowAndChoose(list, 0) << RightClickRowAndChoose(list, 1);
            texts << list.item(0, 0)->text() << list.item(1, 0)->text();
        }));
        ShowRack(mode, Environment(env), nullptr);
        if (mode == RackMode::Choose) {
            // No pop-up menus while choosing, and nothing changes.
            QCOMPARE(menus, (QList<QStringList>{{}, {}}));
            QCOMPARE(texts, (QStringList{"a", ""}));
            continue;
        }
        // Whatever the mode, the item fits the place.
        QCOMPARE(menus, (QList<QStringList>{{"カセットファイルを登録解除"},
                                            {"カセットファイルをここに登録"}}));
        // The song's title is its file name without the .mp3 extension, as with the mp3 in
        // titlesOfAnMp3AndACapitalisedCassette.
        QCOMPARE(texts, (QStringList{"", "song"}));
    }
}

// Drawer 4 already has a name, yet the check below expects its name dialog to open with empty
// text, while the rack's dialog shows the current rack name.
void RackWindowTest::drawerAndRackNames() {
    UiEnvironment env;
    RackData rack;
    rack.name = "昭和のテープ";
    rack.drawers[3].name = "前の名前";
    QDir().mkpath(env.dataFolder());
    QVERIFY(WriteBytes(rackFile(env), RackBytes(rack)));
    QString drawerCaption, drawerInitial, rackCaption, rackInitial, header;
    env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
        CListDrawer& list = *window.lists()[3];
        // A right click on a drawer's header opens that drawer's name dialog, which takes the
        // first NameAnswer queued below.
        RightClick(*list.header().viewport(), QPoint(10, 5));
        header = list.headerText();
        // The gap between the first two drawers.
        RightClick(window, QPoint(150, 20));
    }));
    // Queued after the window's answer, in the order the two right clicks open the dialogs: drawer
    // first, then rack.
    env.dialogs.dialogs.push_back(NameAnswer("ジャズ", &drawerCaption, &drawerInitial));
    env.dialogs.dialogs.push_back(NameAnswer("平成のテープ", &rackCaption, &rackInitial));
    ShowRack(RackMode::Unregister, Environment(env), nullptr);
    QCOMPARE(drawerCaption, "引き出しの名前を設定");
    // Empty although the drawer was stored with a name.
    QCOMPARE(drawerInitial, "");
    QCOMPARE(header, "ジャズ");
    QCOMPARE(rackCaption, "カセットラック名");
    QCOMPARE(rackInitial, "昭和のテープ");
    RackData expected = rack;
    expected.name = "平成のテープ";
    expected.drawers[3].name = "ジャズ";
    QCOMPARE(ReadBytes(rackFile(env)), RackBytes(expected));

    // While choosing, neither name dialog opens.
    env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
        RightClick(*window.lists()[3]->header().viewport(), QPoint(10, 5));
        RightClick(window, QPoint(150, 20));
    }));
    env.dialogs.dialogs.push_back(NameAnswer("x"));
    ShowRack(RackMode::Choose, Environment(env), nullptr);
    // The "x" answer is never consumed, which shows that neither right click opened a dialog while
    // choosing.
    QCOMPARE(env.dialogs.dialogs.size(), size_t(1));
}

// While one instance holds the rack for registering, another is refused the register and
// unregister windows, with the open message, and can only choose.
void RackWindowTest::anotherInstanceRegisteringLeavesOnlyChoosing() {
    // Another program instance is played by LockedFile objects opened on the same rack file from
    // inside the test.
    UiEnvironment env;
    RackData rack;
    rack.drawers[0].places[0] = {0, "a.cassette", "登録済み"};
    QDir().mkpath(env.dataFolder());
    QVERIFY(WriteBytes(rackFile(env), RackBytes(rack)));
    // The first instance's window, open for registering.
    bool othersRefused = false;
    // The open fails while the window is up, which shows the Register window holds the rack file
    // locked for its whole life.
    env.dialogs.dialogs.push_back(WhileShown([&](RackWindow&) {
        LockedFile other;
        othersRefused = !other.open(rackFile(env), OpenMode::EditKeep);
    }));
    ShowRack(RackMode::Register, Environment(env), nullptr);
    QVERIFY(othersRefused);

    // Held until the end of the test so that every window below finds the file locked.
    LockedFile first;
    QVERIFY(first.open(rackFile(env), OpenMode::EditKeep));
    for (RackMode mode : {RackMode::Register, RackMode::Unregister}) {
        env.messages.shown.clear();
        env.dialogs.dialogs.push_back(WhileShown([](RackWindow&) {}));
        ShowRack(mode, Environment(env), nullptr);
        QCOMPARE(env.messages.texts(), QStringList{kRackNotOpenedMessage});
        // The answer is still queued, so the refusal comes before any window is shown; it is
        // cleared by hand for the next mode.
        QCOMPARE(env.dialogs.dialogs.size(), size_t(1)); // the window did not appear
        env.dialogs.dialogs.clear();
    }
    env.messages.shown.clear();
    QString text;
    env.dialogs.dialogs.push_back(
        WhileShown([&](RackWindow& window) { text = window.lists()[0]->item(0, 0)->text(); }));
    ShowRack(RackMode::Choose, Environment(env), nullptr);
    QCOMPARE(text, "登録済み");
    QVERIFY(env.messages.shown.empty());
}

// Both files are made invalid, and each mode is tried on the main rack and then on the minirack.
void RackWindowTest::unreadableFilesKeepTheWindowClosed() {
    UiEnvironment env;
    QDir().mkpath(env.dataFolder());
    const QString minirackFolder = MinirackFolderPath(env.dataFolder(), "Jazz");
    QVERIFY(QDir().mkpath(minirackFolder));
    // A file holding a single 32-bit integer, which the reader must refuse as invalid.
    QVERIFY(WriteBytes(rackFile(env), Bytes().i32(523).data));
    QVERIFY(WriteBytes(MinirackDataPath(env.dataFolder(), "Jazz"),
                       Word(Bytes(), 0).text("Jazz").byte(16).data));
    // Kept to show that a refused window never rewrites the invalid file.
    const QByteArray rackBytes = ReadBytes(rackFile(env));
    for (RackMode mode : {RackMode::Register, RackMode::Unregister, RackMode::Choose}) {
        env.messages.shown.clear();
        env.dialogs.dialogs.push_back(WhileShown([](RackWindow&) {}));
        ShowRack(mode, Environment(env), nullptr);
        ShowMinirack("Jazz", mode, Environment(env), nullptr);
        QCOMPARE(env.messages.texts(), (QStringList{kRackInvalidMessage, kMinirackInvalidMessage}));
        QCOMPARE(env.dialogs.dialogs.size(), size_t(1));
        env.dialogs.dialogs.clear();
    }
    QCOMPARE(ReadBytes(rackFile(env)), rackBytes);
}

// The same scenario runs for the main rack and for a minirack with 3 places; both start as valid
// files whose bytes are kept for comparison.
void RackWindowTest::aWriteFailureIsToldAndKeepsTheFile() {
    UiEnvironment env;
    const QString song = env.work() + "/song.mp3";
    QVERIFY(WriteBytes(song, "ID3"));
    QDir().mkpath(env.dataFolder());
    // Created with 3 places, so place 0 exists for the click below.
    QVERIFY(CreateMinirackFiles(env.dataFolder(), "Jazz", 3) == MinirackCreation::Created);
    const QString minirackFile = MinirackDataPath(env.dataFolder(), "Jazz");
    QVERIFY(WriteBytes(rackFile(env), RackBytes(RackData{})));
    const QByteArray rackBefore = ReadBytes(rackFile(env));
    const QByteArray minirackBefore = ReadBytes(minirackFile);
    for (bool mini : {false, true}) {
        env.messages.shown.clear();
        env.dialogs.paths = {song};
        // A plain lambda rather than WhileShown, so that the fault can be scoped to cover only the
        // Escape that closes the window and saves.
        env.dialogs.dialogs.push_back([](QDialog& dialog) {
            auto& window = dynamic_cast<RackWindow&>(dialog);
            dialog.show();
            Click(*window.lists()[0], 0);
            // Scripts a write failure with ENOSPC on the save that runs when the window closes; it
            // goes out of scope when the lambda returns.
            ScriptedSaveFaults full(SaveStep::Write, 1, ENOSPC);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return dialog.result();
        });
        if (mini)
            ShowMinirack("Jazz", RackMode::Register, Environment(env), nullptr);
        else
            ShowRack(RackMode::Register, Environment(env), nullptr);
        QCOMPARE(env.messages.texts(),
                 QStringList{mini ? kMinirackNotWrittenMessage : kRackNotWrittenMessage});
    }
    QCOMPARE(ReadBytes(rackFile(env)), rackBefore);
    QCOMPARE(ReadBytes(minirackFile), minirackBefore);
    // The file was let go: it can be edited again.
    LockedFile again;
    // Succeeds only if the window released its lock even though its save failed.
    QVERIFY(again.open(rackFile(env), OpenMode::EditKeep));
}

// A place naming a picture opens it with the desktop's program and loads nothing; when that
// fails, the user is told. The window closes either way.
void RackWindowTest::choosingAPictureOpensItThroughTheShell() {
    // The extension is upper-case, and a picture is still recognised by it.
    UiEnvironment env;
    const QString picture = env.work() + "/表紙.JPG";
    QVERIFY(WriteBytes(picture, "jpg"));
    QDir().mkpath(env.dataFolder());
    RackData rack;
    rack.drawers[9].places[14] = {0, StoredPath(picture), "表紙"};
    QVERIFY(WriteBytes(rackFile(env), RackBytes(rack)));
    // The full application is used here so that choosing goes through the File menu and the
    // loaded-cassette state can be checked.
    RunningApp run;
    for (bool opens : {true, false}) {
        env.shell.succeed = opens;
        env.shell.opened.clear();
        env.messages.shown.clear();
        bool closed = false;
        env.dialogs.dialogs.push_back([&](QDialog& dialog) {
            dialog.show();
            Click(*dynamic_cast<RackWindow&>(dialog).lists()[9], 14);
            // Read at once after the click: choosing closes the window whether or not the shell
            // managed to open the file.
            closed = !dialog.isVisible();
            return dialog.result();
        });
        run.frame().menus().rackChoose->trigger();
        QVERIFY(closed);
        QCOMPARE(env.shell.opened, QStringList{picture});
        QCOMPARE(env.messages.texts(), opens ? QStringList() : QStringList{kFileNotOpened});
        // A picture is never loaded as a cassette, so the application state stays without one in
        // both passes.
        QVERIFY(!run.state().cassetteLoaded());
    }
    QCOMPARE(ReadBytes(rackFile(env)), RackBytes(rack));
}

// A cassette under COMMON PATH is filed relative to it; after the collection has moved and
// COMMON PATH with it, choosing the place loads the cassette from its new folder.
void RackWindowTest::aCommonPathPlaceChoosesTheRightFileAfterCommonPathChanges() {
    // The collection sits under before/tapes and is later renamed to after/tapes; only the common
    // path setting follows the move.
    UiEnvironment env;
    const QString before = env.work() + "/before";
    const QString after = env.work() + "/after";
    const DemoCassette demo = MakeDemoCassette(before + "/tapes");
    QDir().mkpath(env.dataFolder());
    IniFile settings(env.settingsFile());
    // Written to the settings file before RunningApp starts, so the app begins with this common
    // path.
    QVERIFY(settings.writeString("initialize", "commonpath", StoredPath(before)));
    RunningApp run;
    env.dialogs.paths.push_back(demo.path);
    env.dialogs.dialogs.push_back(
        WhileShown([](RackWindow& window) { Click(*window.lists()[5], 3); }));
    run.frame().menus().rackRegister->trigger();
    RackData rack;
    QCOMPARE(ReadRackFile(rackFile(env), rack), RackFileStatus::Done);
    // Stored relative to the common path, with a backslash separator whatever the platform.
    QCOMPARE(rack.drawers[5].places[3].path, "tapes\\t1.cassette");
    QCOMPARE(rack.drawers[5].places[3].title, "デモ カセット");
    QCOMPARE(run.app().settings().openCassette, StoredPath(before + "/tapes"));

    // The app keeps running while the folder moves and the setting is rewritten, so choosing must
    // resolve the relative path against the new common path.
    QVERIFY(QDir().rename(before, after));
    QVERIFY(settings.writeString("initialize", "commonpath", StoredPath(after)));
    env.dialogs.dialogs.push_back([](QDialog& dialog) {
        dialog.show();
        Click(*dynamic_cast<RackWindow&>(dialog).lists()[5], 3);
        return dialog.result();
    });
    run.frame().menus().rackChoose->trigger();
    QVERIFY2(env.messages.shown.empty(), qPrintable(env.messages.texts().join('\n')));
    // Loading succeeded through the new folder, and no message reported a missing file.
    QCOMPARE(run.state().cassettePath, StoredPath(after + "/tapes/t1.cassette"));
    QVERIFY(run.state().graphReadable());
    QVERIFY(env.shell.opened.isEmpty());
}

// The minirack has 5 places; the main rack's file is also written so that the test can check it is
// left untouched.
void RackWindowTest::minirackWindows() {
    UiEnvironment env;
    QDir().mkpath(env.dataFolder());
    QVERIFY(CreateMinirackFiles(env.dataFolder(), "Jazz", 5) == MinirackCreation::Created);
    const QString file = MinirackDataPath(env.dataFolder(), "Jazz");
    const QString tape = env.work() + "/t1.cassette";
    QVERIFY(WriteCassette(tape, Titled("ジャズ 1")));
    // The cassette is in the main rack too: a minirack searches its own places only.
    RackData rack;
    rack.drawers[0].places[0] = {0, StoredPath(tape), "main"};
    QVERIFY(WriteBytes(rackFile(env), RackBytes(rack)));
    // Both clicks below register the same file, each consuming one path.
    env.dialogs.paths = {tape, tape};
    QString caption, header;
    QSize listSize, client;
    int rows = 0;
    env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
        caption = window.windowTitle();
        CListDrawer& list = *window.lists()[0];
        QCOMPARE(window.lists().size(), qsizetype(1));
        rows = list.rowCount();
        header = list.headerText();
        listSize = list.size();
        client = window.size();
        Click(list, 1);
        // Row 1 empties and the cassette moves to row 4, as in the main rack.
        Click(list, 4); // the same file again: it moves
        RightClick(*list.header().viewport(), QPoint(10, 5));
        header = list.headerText();
    }));
    env.dialogs.dialogs.push_back(NameAnswer("ジャズの名盤"));
    ShowMinirack("Jazz", RackMode::Register, Environment(env), nullptr);
    QCOMPARE(caption, "カセットを登録");
    QCOMPARE(rows, 5);
    QCOMPARE(header, "ジャズの名盤");
    // A minirack window holds a single list 200 wide, and the window is exactly that size.
    QCOMPARE(listSize.width(), 200);
    QCOMPARE(client, listSize);
    QCOMPARE(env.dialogs.titles, (QStringList{"ミニラックに登録するカセットファイルを指定してくだ"
                                              "さい",
                                              "ミニラックに登録するカセットファイルを指定してくだ"
                                              "さい"}));
    MinirackData expected = NewMinirack("ジャズの名盤", 5);
    expected.places[4] = {0, StoredPath(tape), "ジャズ 1"};
    QCOMPARE(ReadBytes(file), MinirackBytes(expected));
    // Registering in the minirack leaves the main rack's file byte for byte unchanged.
    QCOMPARE(ReadBytes(rackFile(env)), RackBytes(rack));

    const struct {
        RackMode mode;
        QString caption;
    } captions[] = {{RackMode::Unregister, "登録解除"}, {RackMode::Choose, "カセットを選択"}};
    for (const auto& c : captions) {
        env.dialogs.dialogs.push_back(
            WhileShown([&](RackWindow& window) { caption = window.windowTitle(); }));
        ShowMinirack("Jazz", c.mode, Environment(env), nullptr);
        QCOMPARE(caption, c.caption);
    }
    // Choosing the cassette loads it.
    env.dialogs.dialogs.push_back(
        WhileShown([](RackWindow& window) { Click(*window.lists()[0], 4); }));
    ShowMinirack("Jazz", RackMode::Choose, Environment(env), nullptr);
    // The loader was called once with the stored path; the register clicks above did not load
    // anything.
    QCOMPARE(loaded, QStringList{StoredPath(tape)});
}

// Choosing from a minirack whose file is gone shows 15 free places under its name; registering
// recreates the file empty, with no places.
void RackWindowTest::minirackWithoutItsFile() {
    // The minirack folder is created through CreateMinirackFiles, then only its data file is
    // deleted.
    UiEnvironment env;
    QDir().mkpath(env.dataFolder());
    QVERIFY(CreateMinirackFiles(env.dataFolder(), "Jazz", 5) == MinirackCreation::Created);
    const QString file = MinirackDataPath(env.dataFolder(), "Jazz");
    QVERIFY(QFile::remove(file));
    int rows = -1;
    QString header;
    env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
        rows = window.lists()[0]->rowCount();
        header = window.lists()[0]->headerText();
    }));
    ShowMinirack("Jazz", RackMode::Choose, Environment(env), nullptr);
    // With no file, choosing shows 15 free places under the minirack's folder name instead of the
    // 5 it was created with.
    QCOMPARE(rows, 15);
    QCOMPARE(header, "Jazz");
    QVERIFY(!QFileInfo::exists(file));

    env.dialogs.dialogs.push_back(
        WhileShown([&](RackWindow& window) { rows = window.lists()[0]->rowCount(); }));
    ShowMinirack("Jazz", RackMode::Unregister, Environment(env), nullptr);
    // Unregistering starts from an empty minirack with no places, and closing writes it as
    // MinirackData's default.
    QCOMPARE(rows, 0);
    QCOMPARE(ReadBytes(file), MinirackBytes(MinirackData{}));
    QVERIFY(env.messages.shown.empty());
}

// Uses the running application's File menu, whose minirack submenus are filled when the menu is
// about to show.
void RackWindowTest::creatingMiniracksAndTheirMenus() {
    UiEnvironment env;
    RunningApp run;
    const MainFrameMenus& m = run.frame().menus();
    for (QAction* entry : {m.rackRegister, m.rackUnregister, m.rackChoose, m.newMinirack})
        QVERIFY(entry->isEnabled());
    const auto submenuTexts = [&m] {
        QList<QStringList> all;
        for (QMenu* submenu : {m.minirackRegister, m.minirackUnregister, m.minirackChoose}) {
            QStringList texts;
            for (QAction* action : submenu->actions())
                texts << action->text();
            all << texts;
        }
        return all;
    };
    // Emitted by hand because the menu is never actually opened; the submenus are filled from the
    // minirack list at this point.
    emit m.file->aboutToShow();
    for (QMenu* submenu : {m.minirackRegister, m.minirackUnregister, m.minirackChoose})
        QVERIFY(submenu->isEnabled());
    const QStringList none{MinirackMenus::kNoMiniracksItem};
    QCOMPARE(submenuTexts(), (QList<QStringList>{none, none, none}));
    // The entry shown when there are no miniracks; triggering it opens no window and shows no
    // message.
    m.minirackChoose->actions().first()->trigger(); // does nothing
    QVERIFY(env.messages.shown.empty());

    // OK with an empty name is told and the dialog stays; then Jazz with 5 places.
    bool stayed = false;
    int initialPlaces = 0;
    QString caption;
    // One dialog answer drives two attempts: an empty name first, then a valid one after the
    // dialog refused to close.
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        auto& create = dynamic_cast<CCreateMinirackDlg&>(dialog);
        caption = create.windowTitle();
        initialPlaces = create.placesField().value();
        // The name field is still empty, so accept must warn and leave result() not Accepted.
        create.accept();
        stayed = create.result() != QDialog::Accepted;
        create.nameField().setText("Jazz");
        create.placesField().setValue(5);
        create.accept();
        return create.result();
    });
    m.newMinirack->trigger();
    QVERIFY(stayed);
    QCOMPARE(caption, "ミニラックの新規作成");
    QCOMPARE(initialPlaces, 15);
    QCOMPARE(env.messages.texts(),
             (QStringList{kMinirackNameMissingMessage, kMinirackCreatedMessage}));
    QCOMPARE(env.messages.shown[0].icon, MessageIcon::Warning);
    QCOMPARE(env.messages.shown[1].icon, MessageIcon::Information);
    // The size of a new 5-place minirack file, compared by length only.
    QCOMPARE(QFileInfo(MinirackDataPath(env.dataFolder(), "Jazz")).size(), 111);
    // Names are listed one per line with CRLF endings, in the order they were created.
    QCOMPARE(ReadBytes(MinirackListPath(env.dataFolder())), "Jazz\r\n");

    // The same name again is refused; a second minirack joins the list.
    const auto create = [&env, &m](const QString& name) {
        env.dialogs.dialogs.push_back([name](QDialog& dialog) {
            auto& create = dynamic_cast<CCreateMinirackDlg&>(dialog);
            create.nameField().setText(name);
            create.accept();
            return create.result();
        });
        env.messages.shown.clear();
        m.newMinirack->trigger();
        return env.messages.texts();
    };
    // The helper clears earlier messages, so each call returns only the messages from its own
    // attempt.
    QCOMPARE(create("Jazz"), QStringList{kMinirackNameTakenMessage});
    QCOMPARE(create("Rock"), QStringList{kMinirackCreatedMessage});
    // Rock's answer leaves the places field at its initial 15, and the expected size adds up to 21
    // + 270 = 291 bytes.
    QCOMPARE(QFileInfo(MinirackDataPath(env.dataFolder(), "Rock")).size(),
             4 + 2 + 4 + 10 + 1 + 15 * 18);

    // A list that opens but cannot be written is not reported as created.
    {
        // The fault is scoped to this one attempt; Blues must then be missing from the list.
        ScriptedSaveFaults listNotWritten(SaveStep::Rename, 2, EIO);
        QCOMPARE(create("Blues"), QStringList{kMinirackListNotOpenedMessage});
    }
    // The failed attempt leaves the list with only the two miniracks created before.
    QCOMPARE(ReadBytes(MinirackListPath(env.dataFolder())), "Jazz\r\nRock\r\n");

    emit m.file->aboutToShow();
    const QStringList both{"Jazz", "Rock"};
    // Both names appear in every submenu, in list order.
    QCOMPARE(submenuTexts(), (QList<QStringList>{both, both, both}));
    // A renamed minirack keeps its name in the menus.
    env.dialogs.dialogs.push_back(WhileShown([](RackWindow& window) {
        RightClick(*window.lists()[0]->header().viewport(), QPoint(10, 5));
    }));
    env.dialogs.dialogs.push_back(NameAnswer("ロック"));
    // Index 1 is Rock, following the list order; the window's answer is queued before the name
    // dialog it opens.
    m.minirackUnregister->actions()[1]->trigger();
    emit m.file->aboutToShow();
    // The menus still show the folder name from the list, not the new name stored inside the file.
    QCOMPARE(submenuTexts(), (QList<QStringList>{both, both, both}));
    MinirackData rock;
    QCOMPARE(ReadMinirackFile(MinirackDataPath(env.dataFolder(), "Rock"), rock),
             RackFileStatus::Done);
    QCOMPARE(rock.name, "ロック");
    // Each submenu opens its mode.
    const QString captions[] = {"カセットを登録", "登録解除", "カセットを選択"};
    QMenu* submenus[] = {m.minirackRegister, m.minirackUnregister, m.minirackChoose};
    for (int i = 0; i < 3; ++i) {
        QString caption, header;
        env.dialogs.dialogs.push_back(WhileShown([&](RackWindow& window) {
            caption = window.windowTitle();
            header = window.lists()[0]->headerText();
        }));
        // Action 0 is Jazz in each submenu, and its header shows the name it was created with.
        submenus[i]->actions()[0]->trigger();
        QCOMPARE(caption, captions[i]);
        QCOMPARE(header, "Jazz");
    }
}

// Creates the application object and runs every private slot; the included moc file is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(RackWindowTest)
#include "RackWindowTest.moc"

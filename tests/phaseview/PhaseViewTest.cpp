// The phase view on the running program: its controls and layouts, the index editor with the
// index file it writes, the commands list with the command file, pop-ups, tool tips, the
// COMMON PATH procedure and dialog, the document buttons.
#include "TestFiles.h"
#include "UiTestKit.h"
#include "app/Settings.h"
#include "cassette/CassetteReference.h"
#include "cassette/MarkerInterchange.h"
#include "phaseview/CCommandPathExDlg.h"
#include "phaseview/PhaseViewLayout.h"
#include "platform/IniFile.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// Returns the first action whose text matches exactly, or nullptr when none does. Callers check
// the result before using it, so a renamed entry fails the check instead of crashing.
QAction* Item(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Collects every entry's text in menu order. Separators have empty text, so they show up as ""
// between groups, which is what the pop-up tests expect.
QStringList Texts(QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

// Runs one entry of a pop-up as the user picks it.
void Pick(QMenu* menu, const QString& text) {
    // On failure QVERIFY returns only from this helper. The caller goes on, and its next checks
    // then fail against the unchanged state.
    QVERIFY(menu);
    QAction* action = Item(*menu, text);
    QVERIFY2(action, qPrintable(text));
    // A disabled entry counts as a failure here. A test can therefore only pick entries the
    // current phase and row allow.
    QVERIFY(action->isEnabled());
    // trigger() runs the entry's handler right away without showing the menu. The menu is then
    // deleted, so it takes ownership and the caller must not touch the pointer again.
    action->trigger();
    delete menu;
}

// A row's texts as the list shows them.
QStringList RowTexts(const QAbstractItemView& list, int row) {
    // Reads the display text of each column through the model. This works for both the index list
    // and the commands tree, since both are item views. A row past the end yields empty strings
    // rather than an error.
    const QAbstractItemModel& model = *list.model();
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row, column).data().toString();
    return texts;
}

// Counts rows through the model rather than through row objects. This is what lets the large-index
// test check 100,000 items.
int RowCount(const QAbstractItemView& list) {
    return list.model()->rowCount();
}

// Defaults channels and state to 0, which are the first combo entries (STEREO and GOOD). Notes and
// links default to empty. Tests compare these items byte for byte against the index file, so every
// field counts.
IndexItem Item(MediaTime time, const QString& artist, const QString& title, int channels = 0,
               int state = 0, const QString& note = QString(), const QStringList& links = {}) {
    IndexItem item;
    item.time = time;
    item.artist = artist;
    item.title = title;
    item.channels = channels;
    item.state = state;
    item.note = note;
    item.links = links;
    return item;
}

// Typed text, committed the way an input method commits Japanese text.
void TypeInto(QLineEdit* field, const QString& text) {
    // Sends a commit through the input-method path rather than key presses, so non-ASCII text
    // arrives whole. The text is inserted at the cursor and does not replace existing text: a
    // field must be cleared first when the test wants a fresh value.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

// Types an item into the editor at the current position and writes it.
void WriteNewItem(RunningApp& run, const QString& artist, const QString& title,
                  const QString& note = QString(), int channels = -1, int state = -1) {
    // Puts the editor on the transport's current position. If an item already exists there, NEW
    // LOCATOR asks a question instead of opening an edit, and the has_value check below fails.
    PhaseViewControls& c = run.controls();
    QTest::mouseClick(c.newLocator, Qt::LeftButton);
    QVERIFY(run.state().editedItem.has_value());
    TypeInto(c.artist, artist);
    TypeInto(c.title, title);
    TypeInto(c.note, note);
    // A negative channels or state leaves the combos as they are. The item then takes the CHANNELS
    // and STATE the editor remembers from the last write.
    if (channels >= 0)
        c.channelsChoice->setCurrentIndex(channels);
    if (state >= 0)
        c.stateChoice->setCurrentIndex(state);
    QTest::mouseClick(c.writeLocator, Qt::LeftButton);
}

} // namespace

// QtTest runs each private slot as a separate test, in declaration order. Each one builds its own
// UiEnvironment and RunningApp, so no state carries over between them.
class PhaseViewTest : public QObject {
    Q_OBJECT

private slots:
    void controlsCarryTheirCaptions();
    void phaseLayoutShowsGroupsAndPlacesIndexList();
    void layoutIsTidyInEveryPhase();
    void editorEnablingFollowsEditorState();
    void newItemsAreWrittenInTimeOrder();
    void newLocatorAtExistingTimeOffersToEdit();
    void editingKeepsTimeAndPlace();
    void editingWhileEditingAsksFirst();
    void retimeMovesItemOrRefuses();
    void deleteAsksWhenItemIsBeingEdited();
    void retimingAnotherItemKeepsTheEdit();
    void itemsWithinOneTenthKeepTimeOrder();
    void deletedLinkIsKeptOnCancel();
    void playbackTestShowsSelectedItemReadOnly();
    void playbackTestFollowsClicksAndArrowKeys();
    void largeIndexIsShownWhole();
    void focusFollowsTheEditorButtons();
    void linksAreShownAsTheUserReadsPaths();
    void popupsFollowPhaseAndRow();
    void toolTipsShowWholeText();
    void commandsAreRecordedAndWritten();
    void commandsListGoesToAndDeletes();
    void commonPathButtonSetsCommonPath();
    void shiftRewritesLinksOfLoadedIndex();
    void commonPathExtensionDialog();
    void documentButtonsOpenTheirFiles();
    void indexExportsAsCueSheetAndLabelsFromTheFileMenu();
    void labelsImportIntoTheIndexKeepingItemsAtTheirTimes();
    void badMarkerFilesImportNothing();
    void markerEntriesFollowThePhase();
};

void PhaseViewTest::controlsCarryTheirCaptions() {
    UiEnvironment env;
    RunningApp run;
    // Each pair is an object name and the caption expected on that control.
    const QList<std::pair<const char*, QString>> captions = {
        {"cassetteTitleCaption", "CASSETTE TITLE"},
        {"selectSideCaption", "SELECT SIDE"},
        {"sideA", "A"},
        {"sideB", "B"},
        {"sideTitleCaption", "SIDE TITLE"},
        {"audioFilesCaption", "AUDIO FILES"},
        {"timeCaption", "TIME"},
        {"skipBack3min", "<< 3 min"},
        {"skipBack30sec", "< 30 sec"},
        {"skipBack5sec", "< 5 sec"},
        {"skipForward5sec", "5 sec >"},
        {"skipForward30sec", "30 sec >"},
        {"skipForward3min", "3 min >>"},
        {"rewind", "REWIND"},
        {"stop", "STOP"},
        {"play", "PLAY"},
        {"writeBeginning", "WRITE BEGINNING"},
        {"resetBeginning", "RESET BEGINNING"},
        {"writeEnd", "WRITE END"},
        {"resetEnd", "RESET END"},
        {"volumeCaption", "VOLUME"},
        {"volumeReset", "RESET"},
        {"volumeWrite", "WRITE"},
        {"pitchCaption", "PITCH"},
        {"pitchReset", "RESET"},
        {"pitchWrite", "WRITE"},
        {"balanceCaption", "BALANCE"},
        {"balanceCenter", "CENTER"},
        {"balanceWrite", "WRITE"},
        {"stereo", "STEREO"},
        {"mono", "MONO"},
        {"change", "CHANGE"},
        {"cassetteFileNameCaption", "CASSETTEFILE NAME"},
        {"cassetteImage", "CASSETTE IMAGE"},
        {"cassetteDocument", "CASSETTE DOCUMENT"},
        {"sideImage", "SIDE IMAGE"},
        {"sideDocument", "SIDE DOCUMENT"},
        {"reverseAB", "A / B"},
        {"reverseAtoB", "A to B"},
        {"reverseCont", "CONT"},
        {"artistCaption", "ARTIST"},
        {"titleCaption", "TITLE"},
        {"noteCaption", "NOTE"},
        {"channelsCaption", "CHANNELS"},
        {"stateCaption", "STATE"},
        {"linksCaption", "LINKS"},
        {"writeLocator", ">> WRITE LOCATOR"},
        {"cancelLocator", ">> CANCEL LOCATOR"},
        {"commonPathCaption", "COMMON PATH"},
        {"chooseCommonPath", "..."},
        {"newLocator", "NEW LOCATOR >>"},
    };
    // Every control is found by object name and read through its "text" property. Labels and
    // buttons are checked the same way, and a renamed control fails the null check with its name
    // in the message.
    for (const auto& [name, caption] : captions) {
        QObject* control = run.view().findChild<QObject*>(QLatin1String(name));
        QVERIFY2(control, name);
        const QString text = control->property("text").toString();
        QCOMPARE(text, caption);
    }
    // The group box carries its caption as a title, not as text, so it is compared on its own.
    QCOMPARE(static_cast<QGroupBox*>(run.controls().reverseBox)->title(),
             QStringLiteral("REVERSE MODE"));
    PhaseViewControls& c = run.controls();
    // Column order matters: RowTexts comparisons elsewhere index these same columns, with TIME at
    // 0 and LINKS at 6.
    const QStringList indexHeaders{"TIME", "ARTIST", "TITLE", "CHANNELS", "STATE", "NOTE", "LINKS"};
    for (int column = 0; column < indexHeaders.size(); ++column)
        QCOMPARE(c.indexList->model()->headerData(column, Qt::Horizontal).toString(),
                 indexHeaders[column]);
    QCOMPARE(c.commandsList->headerItem()->text(0), QStringLiteral("TIME"));
    QCOMPARE(c.commandsList->headerItem()->text(1), QStringLiteral("FUNCTION"));
    QCOMPARE(c.commandsList->headerItem()->text(2), QStringLiteral("VALUE"));
    QCOMPARE(c.commandsList->columnWidth(0), 75);
    QCOMPARE(c.commandsList->columnWidth(1), 75);
    QCOMPARE(c.commandsList->columnWidth(2), 60);
    QStringList channels, states;
    for (int i = 0; i < c.channelsChoice->count(); ++i)
        channels << c.channelsChoice->itemText(i);
    for (int i = 0; i < c.stateChoice->count(); ++i)
        states << c.stateChoice->itemText(i);
    // Both combos end in an empty entry. Index 2 of CHANNELS and index 7 of STATE are the blank
    // choices that imported items take.
    QCOMPARE(channels, (QStringList{"STEREO", "MONO", ""}));
    QCOMPARE(states,
             (QStringList{"GOOD", "HI-FI", "NORMAL", "AVERAGE", "PARTIAL", "BAD", "INFERIOR", ""}));
    // These widths appear again in the tool-tip HTML, where the index list's tip carries
    // width='400'.
    QCOMPARE(c.indexList->toolTipWidth(), 400);
    QCOMPARE(c.linksList->toolTipWidth(), 750);
    QCOMPARE(c.pitchSlider->minimum(), -400);
    QCOMPARE(c.pitchSlider->maximum(), 400);
    QCOMPARE(c.balanceSlider->minimum(), -6000);
    QCOMPARE(c.balanceSlider->maximum(), 6000);
    QCOMPARE(c.volumeSlider->minimum(), -3000);
    QCOMPARE(c.volumeSlider->maximum(), 0);
    QCOMPARE(c.timeSlider->maximum(), 100);
}

void PhaseViewTest::phaseLayoutShowsGroupsAndPlacesIndexList() {
    UiEnvironment env;
    RunningApp run;
    PhaseViewControls& c = run.controls();
    struct Expected {
        WorkPhase phase;
        bool commands, cassette, index, editorKeys, locatorButtons;
        QRect indexList;
        int noteWidth;
        QString caption;
    };
    // Each row gives a phase, the visibility expected for each control group, and the exact index
    // list rectangle, note width and window caption. The index list moves and shrinks between
    // phases, so any layout change must update these rectangles.
    const Expected table[] = {
        {WorkPhase::IndexCreation, false, false, true, true, true, QRect(297, 27, 576, 325), 293,
         QStringLiteral("リールハウス [インデックス作成フェーズ]")},
        {WorkPhase::PlaybackTest, false, true, true, false, false, QRect(627, 27, 246, 325), 545,
         QStringLiteral("リールハウス [再生テストフェーズ]")},
        {WorkPhase::PitchAdjust, true, true, false, false, false, QRect(627, 27, 246, 325), 293,
         QStringLiteral("リールハウス [ピッチ調整フェーズ]")},
    };
    // The same RunningApp is switched through all three phases in turn. This also checks that each
    // switch restores controls the previous phase hid.
    for (const Expected& expected : table) {
        run.frame().SwitchWorkPhase(expected.phase);
        QCOMPARE(run.frame().windowTitle(), expected.caption);
        QCOMPARE(c.commandsList->isVisible(), expected.commands);
        QCOMPARE(c.volumeSlider->isVisible(), expected.commands);
        QCOMPARE(c.channelBox->isVisible(), expected.commands);
        QCOMPARE(c.writeBeginning->isVisible(), expected.commands);
        QCOMPARE(c.cassetteFileName->isVisible(), expected.cassette);
        QCOMPARE(c.reverseBox->isVisible(), expected.cassette);
        QCOMPARE(c.sideDocument->isVisible(), expected.cassette);
        QCOMPARE(c.indexList->isVisible(), expected.index);
        QCOMPARE(c.artist->isVisible(), expected.index);
        QCOMPARE(c.linksList->isVisible(), expected.index);
        QCOMPARE(c.commonPath->isVisible(), expected.index);
        QCOMPARE(c.newLocator->isVisible(), expected.editorKeys);
        QCOMPARE(c.locatorTime->isVisible(), expected.editorKeys);
        QCOMPARE(c.writeLocator->isVisible(), expected.locatorButtons);
        QCOMPARE(c.cancelLocator->isVisible(), expected.locatorButtons);
        QCOMPARE(c.indexList->geometry(), expected.indexList);
        QCOMPARE(c.note->width(), expected.noteWidth);
        QCOMPARE(c.note->height(), 23);
        // Always visible.
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 c.cassetteTitle, c.sideA, c.sideB, c.sideTitle, c.audioFiles, c.timeSlider,
                 c.timeLabel, c.play, c.stop, c.rewind, c.skipBack[0], c.skipForward[2]})
            QVERIFY(widget->isVisible());
    }
}

void PhaseViewTest::layoutIsTidyInEveryPhase() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    CMainFrameView& view = run.view();
    // When this variable is set, a grab of each phase's window is saved as phase<number>.png in
    // that folder. Otherwise no files are written.
    const QString snapshots = qEnvironmentVariable("REELHOUSE_SNAPSHOT_DIR");
    for (WorkPhase phase :
         {WorkPhase::PitchAdjust, WorkPhase::IndexCreation, WorkPhase::PlaybackTest}) {
        run.frame().SwitchWorkPhase(phase);
        QList<QWidget*> shown;
        // Only direct children that are visible and named are checked. Unnamed helper widgets are
        // left out of the bounds and overlap rules.
        for (QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->objectName().isEmpty())
                shown << child;
        for (QWidget* widget : shown) {
            QVERIFY2(view.rect().contains(widget->geometry()), qPrintable(widget->objectName()));
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
                // A button must fit its caption with at least 8 pixels to spare. For example, a
                // 70-pixel caption needs a width of 78 or more.
                QVERIFY2(textWidth + 8 <= button->width(), qPrintable(button->objectName()));
            }
            // Every pair is compared twice, once from each side. The failure message names both
            // widgets so the overlapping pair can be found.
            for (QWidget* other : shown) {
                if (other != widget)
                    QVERIFY2(!widget->geometry().intersects(other->geometry()),
                             qPrintable(widget->objectName() + " / " + other->objectName()));
            }
        }
        if (!snapshots.isEmpty())
            run.frame().grab().save(snapshots + QStringLiteral("/phase%1.png").arg(int(phase)));
    }
}

void PhaseViewTest::editorEnablingFollowsEditorState() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    PhaseViewControls& c = run.controls();
    // The order of this list matters: the comparisons below line up with it entry by entry.
    auto editorEnabled = [&] {
        return QList<bool>{
            c.newLocator->isEnabled(),  c.locatorTime->isEnabled(),  c.channelsChoice->isEnabled(),
            c.stateChoice->isEnabled(), c.writeLocator->isEnabled(), c.cancelLocator->isEnabled(),
            c.artist->isEnabled(),      c.linksList->isEnabled(),    c.artistCaption->isEnabled()};
    };
    // At rest only NEW LOCATOR is enabled. Opening an edit inverts every flag, and CANCEL restores
    // this state.
    QCOMPARE(editorEnabled(),
             (QList<bool>{true, false, false, false, false, false, false, false, false}));
    // With nothing edited, the links list still holds the placeholder row used to add a link.
    QCOMPARE(c.linksList->topLevelItemCount(), 1);
    QCOMPARE(c.linksList->topLevelItem(0)->text(0), QStringLiteral(" NEW LINK "));
    QTest::mouseClick(c.newLocator, Qt::LeftButton);
    QCOMPARE(editorEnabled(), (QList<bool>{false, true, true, true, true, true, true, true, true}));
    // The locator time shows the transport position taken when NEW LOCATOR was pressed, here the
    // start of the file.
    QCOMPARE(c.locatorTime->text(), QStringLiteral("0:00:00.0"));
    QVERIFY(!c.artist->isReadOnly());
    QTest::mouseClick(c.cancelLocator, Qt::LeftButton);
    QCOMPARE(editorEnabled(),
             (QList<bool>{true, false, false, false, false, false, false, false, false}));
    QCOMPARE(c.locatorTime->text(), QString());
    QVERIFY(!run.state().editedItem);

    run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
    // Testing shows the fields for reading: enabled, not editable.
    QVERIFY(c.artist->isEnabled());
    QVERIFY(c.artist->isReadOnly());
    QVERIFY(c.title->isReadOnly());
    QVERIFY(c.note->isReadOnly());
    QVERIFY(c.linksList->isEnabled());
    QVERIFY(!c.writeLocator->isVisible());
}

void PhaseViewTest::newItemsAreWrittenInTimeOrder() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    {
        RunningApp run(demo.path);
        PhaseViewControls& c = run.controls();
        // skipForward[0] is "5 sec >", so each click adds 5 s.
        QTest::mouseClick(c.skipForward[0], Qt::LeftButton); // 5 s
        // Channels 1 and state 5 are MONO and BAD in the combo lists checked earlier. The two
        // items written after it leave the combos alone, so they inherit the same pair.
        WriteNewItem(run, "山下達郎", "クリスマス・イブ", "FM", 1, 5);
        QTest::mouseClick(c.skipForward[0], Qt::LeftButton); // 10 s
        WriteNewItem(run, "ARTIST 2", "TITLE 2");
        QTest::mouseClick(c.skipBack[0], Qt::LeftButton); // "<< 3 min" stops at BEGINNING
        QCOMPARE(run.state().graph.CurrentPosition(), MediaTime(0));
        // The item at 0 s is written last, yet it lands in row 0: rows follow time, not the order
        // of writing.
        WriteNewItem(run, "First", QString());
        QCOMPARE(RowCount(*c.indexList), 3);
        QCOMPARE(RowTexts(*c.indexList, 0),
                 (QStringList{"0:00:00.0", "First", "", "MONO", "BAD", "", "0件"}));
        QCOMPARE(
            RowTexts(*c.indexList, 1),
            (QStringList{"0:00:05.0", "山下達郎", "クリスマス・イブ", "MONO", "BAD", "FM", "0件"}));
        QCOMPARE(RowTexts(*c.indexList, 2).mid(0, 3),
                 (QStringList{"0:00:10.0", "ARTIST 2", "TITLE 2"}));
        QVERIFY(run.state().indexModified);
        // Closing writes the index file, so the byte comparison after this block sees what the
        // session held.
        QVERIFY(run.close());
    }
    // The editor starts from the CHANNELS and STATE last written.
    const QList<IndexItem> expected{Item(0, "First", "", 1, 5),
                                    Item(5 * kSecond, "山下達郎", "クリスマス・イブ", 1, 5, "FM"),
                                    Item(10 * kSecond, "ARTIST 2", "TITLE 2", 1, 5)};
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes(expected));
    const IniFile ini(env.settingsFile());
    // The CHANNELS and STATE last written are kept in the settings file under these keys. A
    // default of 0 means a missing key would fail the comparison.
    QCOMPARE(ini.readInt("initialize", "combochannels", 0), 1);
    QCOMPARE(ini.readInt("initialize", "combostate", 0), 5);
}

void PhaseViewTest::newLocatorAtExistingTimeOffersToEdit() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    PhaseViewControls& c = run.controls();
    // ShowPosition moves the transport without a click, so the item is written at exactly 5 s.
    run.app().transport().ShowPosition(5 * kSecond);
    WriteNewItem(run, "A", "T");
    // The next question shown is answered No; the recorded text, icon and buttons are checked
    // below.
    env.messages.answerNext(MessageAnswer::No);
    QTest::mouseClick(c.newLocator, Qt::LeftButton);
    QCOMPARE(env.messages.shown.size(), size_t(1));
    const RecordedMessage& question = env.messages.shown[0];
    QCOMPARE(question.text,
             QStringLiteral("このTIMEにはすでにインデックス項目があります．処理を続けると、新しい"
                            "項目を追加するのでなく既存の項目を編集します．処理を続けますか？"));
    QCOMPARE(question.icon, MessageIcon::Information);
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    QVERIFY(!run.state().editedItem);
    QVERIFY(c.newLocator->isEnabled());

    env.messages.answerNext(MessageAnswer::Yes);
    QTest::mouseClick(c.newLocator, Qt::LeftButton);
    QVERIFY(run.state().editedItem);
    // editedPosition is the row of the item being edited. Here it is 0, the only item.
    QCOMPARE(run.state().editedPosition, 0);
    QCOMPARE(c.artist->text(), QStringLiteral("A"));
    QCOMPARE(c.locatorTime->text(), QStringLiteral("0:00:05.0"));
    QTest::mouseClick(c.cancelLocator, Qt::LeftButton);

    // One 100-ns unit later is another time: a new item without a question.
    run.app().transport().ShowPosition(5 * kSecond + 1);
    // The message count stays at 2: the earlier question plus the Yes question above, and nothing
    // new is asked for this item.
    WriteNewItem(run, "B", "U");
    QCOMPARE(env.messages.shown.size(), size_t(2));
    QCOMPARE(run.state().index.size(), 2);
    // One unit is 100 ns, so 5 * kSecond + 1 is a distinct time that sorts after the item at 5 s.
    QCOMPARE(run.state().index.at(1).time, 5 * kSecond + 1);
}

void PhaseViewTest::editingKeepsTimeAndPlace() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    const QList<IndexItem> items{Item(2 * kSecond, "A1", "T1"), Item(6 * kSecond, "A2", "T2")};
    {
        RunningApp run(demo.path);
        // The app is run once and closed before the index file is written, and the second run then
        // loads that file.
        run.settle(10);
        QVERIFY(run.close());
    }
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"), IndexFileBytes(items)));
    {
        RunningApp run(demo.path);
        PhaseViewControls& c = run.controls();
        QCOMPARE(RowCount(*c.indexList), 2);
        c.indexList->selectRow(0);
        // Choosing the edit entry moves the transport to the item's time, 2 s, as the next check
        // shows.
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
        QCOMPARE(run.state().graph.CurrentPosition(), 2 * kSecond);
        QCOMPARE(c.locatorTime->text(), QStringLiteral("0:00:02.0"));
        QCOMPARE(c.title->text(), QStringLiteral("T1"));
        QCOMPARE(c.linksList->topLevelItemCount(), 1); // only " NEW LINK "
        // Moving the transport while editing does not move the item: the write keeps 2 s and row
        // 0.
        run.app().transport().ShowPosition(9 * kSecond);
        // The title is cleared first because TypeInto inserts text rather than replacing it.
        c.title->clear();
        TypeInto(c.title, "T1 live");
        QTest::mouseClick(c.writeLocator, Qt::LeftButton);
        QCOMPARE(RowTexts(*c.indexList, 0).mid(0, 3), (QStringList{"0:00:02.0", "A1", "T1 live"}));
        QCOMPARE(run.state().index.at(0).time, 2 * kSecond);
        QVERIFY(run.close());
    }
    QList<IndexItem> expected = items;
    expected[0].title = "T1 live";
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes(expected));
}

void PhaseViewTest::editingWhileEditingAsksFirst() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    PhaseViewControls& c = run.controls();
    run.app().transport().ShowPosition(3 * kSecond);
    WriteNewItem(run, "A", "T");
    run.app().transport().ShowPosition(7 * kSecond);
    // This opens an edit for a new item at 7 s, so a pending edit exists before the existing item
    // is chosen.
    QTest::mouseClick(c.newLocator, Qt::LeftButton);
    c.indexList->selectRow(0);
    env.messages.answerNext(MessageAnswer::No);
    Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
    QCOMPARE(env.messages.shown.back().text,
             QStringLiteral("既存のインデックス項目の編集が選択されましたが、すでに編集中の項目があ"
                            "ります．処理を続けると、編集中の項目を破棄してから既存の項目を編集し"
                            "ます．処理を続けますか？"));
    QCOMPARE(env.messages.shown.back().icon, MessageIcon::Warning);
    // -1 marks an edit of an item that is not yet in the index.
    QCOMPARE(run.state().editedPosition, -1); // the new item is still pending
    env.messages.answerNext(MessageAnswer::Yes);
    // The row is selected again before each pop-up, because the pop-up acts on the current
    // selection.
    c.indexList->selectRow(0);
    Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
    QCOMPARE(run.state().editedPosition, 0);
    QTest::mouseClick(c.writeLocator, Qt::LeftButton);
    // Writing after the Yes answer updates the existing item at 3 s. The pending item at 7 s never
    // reaches the index.
    QCOMPARE(run.state().index.size(), 1); // the pending new item was discarded
}

void PhaseViewTest::retimeMovesItemOrRefuses() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    {
        RunningApp run(demo.path);
        PhaseViewControls& c = run.controls();
        Transport& transport = run.app().transport();
        transport.ShowPosition(2 * kSecond);
        WriteNewItem(run, "early", "");
        transport.ShowPosition(5 * kSecond);
        WriteNewItem(run, "middle", "");

        // Onto a time that already has an item: refused.
        c.indexList->selectRow(0);
        // The item at 2 s is retimed to the current 5 s, where "middle" already stands. The
        // refusal is the only message shown so far.
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目のTIMEを現在TIMEに変更"));
        QCOMPARE(env.messages.texts(),
                 QStringList{QStringLiteral("この場所にはすでにインデックス項目があるので、指定イ"
                                            "ンデックス項目のTIMEをこの場所にすることができませ"
                                            "ん．")});

        // The item being edited: asked first; No keeps everything.
        transport.ShowPosition(8 * kSecond);
        c.indexList->selectRow(0);
        // The edit moves the transport back to the item's 2 s, so 8 s has to be set again before
        // retiming.
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
        transport.ShowPosition(8 * kSecond);
        env.messages.answerNext(MessageAnswer::No);
        c.indexList->selectRow(0);
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目のTIMEを現在TIMEに変更"));
        QCOMPARE(env.messages.shown.back().text,
                 QStringLiteral("指定インデックス項目は現在編集中です．TIMEを変更するには編集中"
                                "データを破棄しなければなりません．処理を続けますか？"));
        QCOMPARE(run.state().index.at(0).time, 2 * kSecond);
        QVERIFY(run.state().editedItem);

        // Yes cancels the edit and moves the item behind the other one.
        c.indexList->selectRow(0);
        // No answer is queued here, and the test expects the move to go ahead. The edit is dropped
        // and the item moves from 2 s to 8 s, after "middle" at 5 s.
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目のTIMEを現在TIMEに変更"));
        QVERIFY(!run.state().editedItem);
        QCOMPARE(RowTexts(*c.indexList, 0).mid(0, 2), (QStringList{"0:00:05.0", "middle"}));
        QCOMPARE(RowTexts(*c.indexList, 1).mid(0, 2), (QStringList{"0:00:08.0", "early"}));
        QVERIFY(run.close());
    }
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")),
             IndexFileBytes({Item(5 * kSecond, "middle", ""), Item(8 * kSecond, "early", "")}));
}

void PhaseViewTest::deleteAsksWhenItemIsBeingEdited() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    {
        RunningApp run(demo.path);
        PhaseViewControls& c = run.controls();
        Transport& transport = run.app().transport();
        // The items are written at 1, 4 and 7 s into rows 0, 1 and 2, with artists "1", "4" and
        // "7".
        for (int second : {1, 4, 7}) {
            transport.ShowPosition(second * kSecond);
            WriteNewItem(run, QString::number(second), "");
        }
        // Editing the last item, the first is deleted: the edit still writes the last one.
        c.indexList->selectRow(2);
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
        c.indexList->selectRow(0);
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を削除"));
        QVERIFY(env.messages.shown.empty());
        // Deleting row 0 shifts the edited item from row 2 to row 1. The edit follows it, so the
        // write below updates "7", not "4".
        QCOMPARE(run.state().editedPosition, 1);
        // The title was empty, so the inserted text becomes the whole title, "edited".
        TypeInto(c.title, "edited");
        QTest::mouseClick(c.writeLocator, Qt::LeftButton);
        QCOMPARE(RowTexts(*c.indexList, 1).mid(1, 2), (QStringList{"7", "edited"}));

        // Deleting the item being edited asks; No keeps it.
        c.indexList->selectRow(0);
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
        env.messages.answerNext(MessageAnswer::No);
        c.indexList->selectRow(0);
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を削除"));
        QCOMPARE(env.messages.shown.back().text,
                 QStringLiteral("既存のインデックス項目の削除が選択されましたが、この項目は現在"
                                "編集中です．処理を続けると、編集を無効にして項目を削除します．"
                                "処理を続けますか？"));
        QCOMPARE(run.state().index.size(), 2);
        c.indexList->selectRow(0);
        // No answer is queued here, and the delete goes ahead: the edit is cancelled and "4" is
        // removed, leaving "7".
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を削除"));
        QCOMPARE(run.state().index.size(), 1);
        QVERIFY(!run.state().editedItem);
        QVERIFY(run.close());
    }
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")),
             IndexFileBytes({Item(7 * kSecond, "7", "edited")}));
}

void PhaseViewTest::retimingAnotherItemKeepsTheEdit() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    {
        RunningApp run(demo.path);
        PhaseViewControls& c = run.controls();
        Transport& transport = run.app().transport();
        for (int second : {2, 6}) {
            transport.ShowPosition(second * kSecond);
            WriteNewItem(run, QString::number(second), "");
        }
        // The later item is edited while the earlier one moves behind it.
        c.indexList->selectRow(1);
        // The edit moves the transport to 6 s, so the transport is moved to 9 s before the other
        // item is retimed.
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
        transport.ShowPosition(9 * kSecond);
        c.indexList->selectRow(0);
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目のTIMEを現在TIMEに変更"));
        // The item at 2 s moves to 9 s and goes behind the edited one. The edited item shifts from
        // row 1 to row 0, and the write still reaches it.
        QCOMPARE(run.state().editedPosition, 0);
        TypeInto(c.title, "edited");
        QTest::mouseClick(c.writeLocator, Qt::LeftButton);
        QVERIFY(run.close());
    }
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")),
             IndexFileBytes({Item(6 * kSecond, "6", "edited"), Item(9 * kSecond, "2", "")}));
}

void PhaseViewTest::itemsWithinOneTenthKeepTimeOrder() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    {
        RunningApp run(demo.path);
        Transport& transport = run.app().transport();
        // 600'000 units of 100 ns is 60 ms, so the three items sit at 5.06, 5.02 and 5.04 s. They
        // are written in that order, and no duplicate-time question arises since their times
        // differ.
        transport.ShowPosition(5 * kSecond + 600'000);
        WriteNewItem(run, "late", "");
        transport.ShowPosition(5 * kSecond + 200'000);
        WriteNewItem(run, "early", "");
        transport.ShowPosition(5 * kSecond + 400'000);
        WriteNewItem(run, "between", "");
        PhaseViewControls& c = run.controls();
        QCOMPARE(RowCount(*c.indexList), 3);
        // Rows follow the list: each row shows its own item.
        const QStringList artists{"early", "between", "late"};
        for (int row = 0; row < 3; ++row) {
            // All three show "0:00:05.0": the one-tenth display drops the extra digits, so 5.06 s
            // does not round up to 5.1. The rows still follow the full stored times.
            QCOMPARE(RowTexts(*c.indexList, row).mid(0, 2),
                     (QStringList{"0:00:05.0", artists[row]}));
            QCOMPARE(run.state().index.at(row).artist, artists[row]);
        }
        QVERIFY(run.close());
    }
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")),
             IndexFileBytes({Item(5 * kSecond + 200'000, "early", ""),
                             Item(5 * kSecond + 400'000, "between", ""),
                             Item(5 * kSecond + 600'000, "late", "")}));
}

void PhaseViewTest::deletedLinkIsKeptOnCancel() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    // Each link's text is taken as it is stored in the index file, with backslash separators.
    const QStringList links{"tapes\\t2.cassette/PA000000000 a / b / STEREO GOOD n",
                            "docs\\liner.pdf"};
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"),
                       IndexFileBytes({Item(kSecond, "A", "T", 0, 0, "", links)})));
    {
        RunningApp run(demo.path);
        PhaseViewControls& c = run.controls();
        // The LINKS column counts links, here 2件 for two links.
        QCOMPARE(RowTexts(*c.indexList, 0)[6], QStringLiteral("2件"));
        c.indexList->selectRow(0);
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
        // An edit lists the item's links followed by the placeholder row for a new link.
        QCOMPARE(c.linksList->topLevelItemCount(), 3);
        QCOMPARE(c.linksList->topLevelItem(2)->text(0), QStringLiteral(" NEW LINK "));
        c.linksList->selectRow(0);
        QMenu* linkMenu = run.view().CreateLinkPopup();
        QCOMPARE(linkMenu->objectName(), QStringLiteral("link"));
        Pick(linkMenu, QStringLiteral("このリンクを削除"));
        // The delete changes only the editor's copy of the links. The item in the index keeps both
        // until WRITE, so CANCEL leaves them as they were.
        QCOMPARE(run.view().EditorLinks(), QStringList{links[1]});
        QTest::mouseClick(c.cancelLocator, Qt::LeftButton);
        QCOMPARE(run.state().index.at(0).links, links);

        c.indexList->selectRow(0);
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
        // This time the second link is removed and the edit is written, so the item keeps only the
        // first link and the column shows 1件.
        c.linksList->selectRow(1);
        Pick(run.view().CreateLinkPopup(), QStringLiteral("このリンクを削除"));
        QTest::mouseClick(c.writeLocator, Qt::LeftButton);
        QCOMPARE(run.state().index.at(0).links, QStringList{links[0]});
        QCOMPARE(RowTexts(*c.indexList, 0)[6], QStringLiteral("1件"));
        QVERIFY(run.close());
    }
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")),
             IndexFileBytes({Item(kSecond, "A", "T", 0, 0, "", {links[0]})}));
}

void PhaseViewTest::playbackTestShowsSelectedItemReadOnly() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    const DemoCassette& demo = env.demo();
    const QList<IndexItem> items{Item(kSecond, "A1", "T1", 1, 2, "N1", {"x\\y.txt"}),
                                 Item(3 * kSecond, "A2", "T2")};
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"), IndexFileBytes(items)));
    RunningApp run(demo.path);
    PhaseViewControls& c = run.controls();
    // In this phase, selecting a row fills the editor fields from that item, without any pop-up.
    c.indexList->selectRow(0);
    QCOMPARE(c.artist->text(), QStringLiteral("A1"));
    QCOMPARE(c.title->text(), QStringLiteral("T1"));
    QCOMPARE(c.note->text(), QStringLiteral("N1"));
    QCOMPARE(c.channelsChoice->currentIndex(), 1);
    QCOMPARE(c.stateChoice->currentIndex(), 2);
    QCOMPARE(run.view().EditorLinks(), QStringList{"x\\y.txt"});
    // The fields are read-only in this phase, so typed keys leave the text unchanged.
    QTest::keyClicks(c.artist, "typed");
    QCOMPARE(c.artist->text(), QStringLiteral("A1"));
    c.indexList->selectRow(1);
    QCOMPARE(c.artist->text(), QStringLiteral("A2"));
    // Testing never writes the index.
    QVERIFY(run.close());
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes(items));
}

// The user's own ways of selecting a row: a click on it and the arrow keys.
void PhaseViewTest::playbackTestFollowsClicksAndArrowKeys() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    const DemoCassette& demo = env.demo();
    const QList<IndexItem> items{Item(kSecond, "A1", "T1", 0, 0, "N1", {"one.txt"}),
                                 Item(3 * kSecond, "A2", "T2", 1, 3, "N2", {"two.txt", "2b.txt"}),
                                 Item(5 * kSecond, "A3", "T3", 2, 7, "N3")};
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"), IndexFileBytes(items)));
    RunningApp run(demo.path);
    // The frame is shown so visualRect and the viewport click hit real on-screen geometry.
    run.frame().show();
    PhaseViewControls& c = run.controls();
    auto expectShown = [&](int row) {
        const IndexItem& item = items[row];
        QCOMPARE(c.artist->text(), item.artist);
        QCOMPARE(c.title->text(), item.title);
        QCOMPARE(c.note->text(), item.note);
        // Combo indexes are compared with the stored numbers directly. Channels 2 and state 7
        // select the blank entries of the two combos.
        QCOMPARE(c.channelsChoice->currentIndex(), item.channels);
        QCOMPARE(c.stateChoice->currentIndex(), item.state);
        QCOMPARE(run.view().EditorLinks(), item.links);
    };
    const QRect second = c.indexList->visualRect(c.indexList->model()->index(1, 0));
    QTest::mouseClick(c.indexList->viewport(), Qt::LeftButton, {}, second.center());
    expectShown(1);
    QTest::keyClick(c.indexList, Qt::Key_Down);
    expectShown(2);
    // Two Up presses from row 2 end on row 0.
    QTest::keyClick(c.indexList, Qt::Key_Up);
    QTest::keyClick(c.indexList, Qt::Key_Up);
    expectShown(0);
}

// The list shows the session's items without a row object per item: a long index arrives
// whole, the last row reads like any other and selects like any other.
void PhaseViewTest::largeIndexIsShownWhole() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    const DemoCassette& demo = env.demo();
    constexpr int kItems = 100'000;
    QList<IndexItem> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i)
        items << Item(MediaTime(i) * 1000, QStringLiteral("歌手%1").arg(i), "T", 1, 5, "",
                      i % 2 ? QStringList{"a.txt"} : QStringList{});
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"), IndexFileBytes(items)));
    RunningApp run(demo.path);
    PhaseViewControls& c = run.controls();
    QCOMPARE(run.state().index.size(), kItems);
    QCOMPARE(RowCount(*c.indexList), kItems);
    // 99999 * 1000 units of 100 ns is 9.9999 s, which shows as "0:00:09.9" because the display
    // drops digits past one tenth.
    QCOMPARE(RowTexts(*c.indexList, kItems - 1),
             (QStringList{"0:00:09.9", "歌手99999", "T", "MONO", "BAD", "", "1件"}));
    c.indexList->selectRow(kItems - 1);
    QCOMPARE(c.artist->text(), QStringLiteral("歌手99999"));
    // Selecting the last row must scroll it into view, so its rectangle meets the visible
    // viewport.
    QVERIFY(c.indexList->visualRect(c.indexList->model()->index(kItems - 1, 0))
                .intersects(c.indexList->viewport()->rect()));
}

// NEW LOCATOR >> and "この項目を編集" put the caret in ARTIST; WRITE and CANCEL give the focus
// back to the index list.
void PhaseViewTest::focusFollowsTheEditorButtons() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"), IndexFileBytes({Item(kSecond, "A", "T")})));
    RunningApp run(demo.path);
    run.frame().show();
    // Focus checks need the frame to be the active window. Otherwise focusWidget() may stay null.
    QApplication::setActiveWindow(&run.frame());
    QVERIFY(QTest::qWaitForWindowActive(&run.frame()));
    PhaseViewControls& c = run.controls();
    // The existing item is at 1 s, so the new item at 4 s becomes row 1, which the check of
    // index.at(1) relies on.
    run.app().transport().ShowPosition(4 * kSecond);

    QTest::mouseClick(c.newLocator, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), c.artist);
    // Real key presses are used here, since ARTIST is editable once the edit opens.
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    QTest::mouseClick(c.writeLocator, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), c.indexList);
    QCOMPARE(run.state().index.at(1).artist, QStringLiteral("typed"));

    c.indexList->selectRow(0);
    Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
    QCOMPARE(QApplication::focusWidget(), c.artist);
    QTest::mouseClick(c.cancelLocator, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), c.indexList);
    QVERIFY(!run.state().editedItem.has_value());
}

// Absolute links show in the native form; the item keeps them stored as they were.
void PhaseViewTest::linksAreShownAsTheUserReadsPaths() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    // The two absolute links begin with a drive-style prefix and use backslashes. The third is
    // relative.
    const QStringList links{"Z:\\home\\u\\doc.txt", "Z:\\home\\u\\t.cassette/PA000000000",
                            "rel\\x.txt"};
    const QList<IndexItem> items{Item(kSecond, "A", "T", 0, 0, "", links)};
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"), IndexFileBytes(items)));
    {
        RunningApp run(demo.path);
        PhaseViewControls& c = run.controls();
        c.indexList->selectRow(0);
        Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
        QStringList shown;
        for (int row = 0; row < c.linksList->topLevelItemCount(); ++row)
            shown << c.linksList->topLevelItem(row)->text(0);
        // The absolute links are shown without their prefix and with forward slashes. The relative
        // link is shown exactly as stored, backslash included.
        QCOMPARE(shown, (QStringList{"/home/u/doc.txt", "/home/u/t.cassette/PA000000000",
                                     "rel\\x.txt", " NEW LINK "}));
        QCOMPARE(run.view().EditorLinks(), links);
        QTest::mouseClick(c.writeLocator, Qt::LeftButton);
        // Writing marks the index modified even though nothing changed, and the file then holds
        // the same bytes as before.
        QVERIFY(run.state().indexModified);
        QVERIFY(run.close());
    }
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")), IndexFileBytes(items));
}

void PhaseViewTest::popupsFollowPhaseAndRow() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"),
                       IndexFileBytes({Item(kSecond, "A", "T", 0, 0, "", {"x\\y.txt"})})));
    RunningApp run(demo.path);
    PhaseViewControls& c = run.controls();
    // The unique_ptr owns each pop-up. reset() deletes the previous menu before taking the next
    // one.
    std::unique_ptr<QMenu> menu(run.view().CreateIndexPopup());
    // This pop-up is built before any row is selected, and it still lists every entry. Its object
    // name tells the creation-phase index pop-up apart from the others.
    QCOMPARE(menu->objectName(), QStringLiteral("locator"));
    // The marker entries follow the editor's own below a separator.
    QCOMPARE(Texts(*menu), (QStringList{"この項目のTIMEへ移動", "この項目を編集",
                                        "この項目のTIMEを現在TIMEに変更", "この項目を削除", "",
                                        kMarkerExports[0].first, kMarkerExports[1].first,
                                        kMarkerImports[0].first, kMarkerImports[1].first}));
    c.indexList->selectRow(0);
    Pick(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集"));
    c.linksList->selectRow(0);
    menu.reset(run.view().CreateLinkPopup());
    QCOMPARE(Texts(*menu),
             (QStringList{"リンク先を参照する", "ここに新規リンク先を挿入", "このリンクを削除"}));
    QVERIFY(Item(*menu, "リンク先を参照する")->isEnabled());
    // Row 0 holds a real link, so its row number is reported. The placeholder row below reports
    // -1.
    QCOMPARE(run.view().selectedLinkRow(), 0);
    c.linksList->selectRow(1);
    menu.reset(run.view().CreateLinkPopup());
    QCOMPARE(menu->objectName(), QStringLiteral("newlink"));
    QCOMPARE(Texts(*menu), QStringList{"新規リンク先の作成"});
    QCOMPARE(run.view().selectedLinkRow(), -1);
    // The edit is cancelled before the phase switch, so the switch starts from a plain state.
    QTest::mouseClick(c.cancelLocator, Qt::LeftButton);

    run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
    menu.reset(run.view().CreateIndexPopup());
    QCOMPARE(menu->objectName(), QStringLiteral("locator2"));
    // In the test phase only the go-to entry and the export entries appear. The import entries are
    // absent.
    QCOMPARE(Texts(*menu), (QStringList{"この項目のタイムへ移動", "", kMarkerExports[0].first,
                                        kMarkerExports[1].first}));
    c.indexList->selectRow(0);
    c.linksList->selectRow(0);
    menu.reset(run.view().CreateLinkPopup());
    QCOMPARE(menu->objectName(), QStringLiteral("link2"));
    QCOMPARE(Texts(*menu), QStringList{"リンク先を参照する"});

    run.frame().SwitchWorkPhase(WorkPhase::PitchAdjust);
    menu.reset(run.view().CreateCommandPopup());
    QCOMPARE(menu->objectName(), QStringLiteral("command"));
    QCOMPARE(Texts(*menu), (QStringList{"このコマンドのタイムへ移動", "このコマンドを削除"}));

    // The right click itself opens the pop-up at the pointer.
    run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
    c.indexList->selectRow(0);
    QString shown;
    // The check right after the emit relies on the slot running the pop-up modally. The timer
    // fires while the pop-up is open, records its name and closes it, which lets the emit return.
    QTimer::singleShot(100, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = popup->objectName();
            popup->close();
        }
    });
    emit c.indexList->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(shown, QStringLiteral("locator2"));
}

void PhaseViewTest::toolTipsShowWholeText() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    const DemoCassette& demo = env.demo();
    // The title is repeated 20 times so it is far longer than the column and only the tool tip
    // shows it whole.
    const QString longTitle = QString("とても長いタイトル ").repeated(20);
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"),
                       IndexFileBytes({Item(kSecond, "A", longTitle, 0, 0, "", {"l&<link>"})})));
    RunningApp run(demo.path);
    PhaseViewControls& c = run.controls();
    const QModelIndex titleCell = c.indexList->model()->index(0, 2);
    const QString tip = c.indexList->ToolTipFor(titleCell);
    // The tip holds the HTML-escaped title, set to the same 400 width the index list reports.
    QVERIFY(tip.contains(longTitle.toHtmlEscaped()));
    QVERIFY(tip.contains("width='400'"));
    c.indexList->selectRow(0);
    const QString linkTip = c.linksList->ToolTipFor(c.linksList->model()->index(0, 0));
    // The ampersand and angle brackets of the link are escaped, so the tip shows the link text
    // rather than treating it as markup.
    QVERIFY(linkTip.contains(QStringLiteral("l&amp;&lt;link&gt;")));
    // An invalid index, such as a point below the last row, has no tip.
    QVERIFY(c.indexList->ToolTipFor(QModelIndex()).isEmpty());
    // Tool tips come at once, over the cell under the pointer.
    const QRect cell = c.indexList->visualRect(titleCell);
    QTest::mouseMove(c.indexList->viewport(), cell.center());
    // QTRY_VERIFY polls until the tip appears or the default timeout passes. Moving the pointer is
    // enough to show it.
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(longTitle.left(8)));
}

void PhaseViewTest::commandsAreRecordedAndWritten() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    // keys.shift stands for the Shift key state the app reads. It stays false except around the
    // CHANGE click below.
    env.keys.shift = false;
    {
        RunningApp run(demo.path);
        QCOMPARE(run.state().phase, WorkPhase::PitchAdjust);
        PhaseViewControls& c = run.controls();
        QTest::mouseClick(c.skipForward[0], Qt::LeftButton); // 5 s
        // Setting the slider position updates the value label at once, before WRITE records the
        // command.
        c.volumeSlider->setSliderPosition(-1200);
        QCOMPARE(c.volumeValue->text(), QStringLiteral("-1200"));
        QTest::mouseClick(c.volumeWrite, Qt::LeftButton);
        QTest::mouseClick(c.mono, Qt::LeftButton);
        // skipBack[2] is "< 5 sec": the path is 5 s back to 0, 5 s twice forward to 10 s, then
        // back to 5 s for the balance.
        QTest::mouseClick(c.skipBack[2], Qt::LeftButton); // 0 s
        QTest::mouseClick(c.skipForward[0], Qt::LeftButton);
        QTest::mouseClick(c.skipForward[0], Qt::LeftButton); // 10 s
        c.pitchSlider->setSliderPosition(120);
        QTest::mouseClick(c.pitchWrite, Qt::LeftButton);
        env.keys.shift = true;
        // With Shift held, CHANGE records the KARAOKE mode instead of toggling between the plain
        // modes. The command is stored with value 3.
        QTest::mouseClick(c.change, Qt::LeftButton);
        env.keys.shift = false;
        QVERIFY(c.change->isChecked());
        QTest::mouseClick(c.skipBack[2], Qt::LeftButton); // 5 s
        c.balanceSlider->setSliderPosition(-600);
        QTest::mouseClick(c.balanceWrite, Qt::LeftButton);
        // The list is sorted by time, and commands at the same time keep their order of writing:
        // VOLUME, MONO, then BALANCE at 5 s, although BALANCE was written after the 10 s commands.
        QCOMPARE(c.commandsList->topLevelItemCount(), 5);
        QCOMPARE(RowTexts(*c.commandsList, 0), (QStringList{"0:00:05.0", "VOLUME", "-1200"}));
        QCOMPARE(RowTexts(*c.commandsList, 1), (QStringList{"0:00:05.0", "Panswap", "MONO"}));
        QCOMPARE(RowTexts(*c.commandsList, 2), (QStringList{"0:00:05.0", "BALANCE", "-600"}));
        QCOMPARE(RowTexts(*c.commandsList, 3), (QStringList{"0:00:10.0", "PITCH", "120"}));
        QCOMPARE(RowTexts(*c.commandsList, 4), (QStringList{"0:00:10.0", "Panswap", "KARAOKE"}));
        // The channel buttons follow the mode in force at the current position, 5 s. That is MONO,
        // not the KARAOKE written at 10 s.
        QVERIFY(c.mono->isChecked()); // the mode in force at 5 s
        QCOMPARE(c.commandsList->topLevelItem(3)->toolTip(1), QStringLiteral("PITCH"));
        QVERIFY(run.close());
    }
    // MONO is stored as ChannelMode value 1 and KARAOKE as value 3, matching the rows shown above.
    const QList<TimedCommand> expected{{CommandFunction::Volume, 5 * kSecond, -1200},
                                       {CommandFunction::ChannelMode, 5 * kSecond, 1},
                                       {CommandFunction::Balance, 5 * kSecond, -600},
                                       {CommandFunction::Pitch, 10 * kSecond, 120},
                                       {CommandFunction::ChannelMode, 10 * kSecond, 3}};
    QCOMPARE(ReadBytes(demo.commandFile("a1.wav")), CommandFileBytes(0, 120, expected));
}

void PhaseViewTest::commandsListGoesToAndDeletes() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    QVERIFY(WriteBytes(demo.commandFile("a1.wav"),
                       CommandFileBytes(-1, -1,
                                        {{CommandFunction::Volume, 2 * kSecond, -900},
                                         {CommandFunction::Pitch, 4 * kSecond, 200}})));
    {
        RunningApp run(demo.path);
        PhaseViewControls& c = run.controls();
        QCOMPARE(c.commandsList->topLevelItemCount(), 2);
        // The current item decides which command the pop-up acts on.
        c.commandsList->setCurrentItem(c.commandsList->topLevelItem(1));
        Pick(run.view().CreateCommandPopup(), QStringLiteral("このコマンドのタイムへ移動"));
        QCOMPARE(run.state().graph.CurrentPosition(), 4 * kSecond);
        QCOMPARE(c.timeLabel->text(), QStringLiteral("0:00:04.0"));
        // After the jump to 4 s, the sliders show every command in force there: PITCH at 4 s and
        // the VOLUME written at 2 s.
        QCOMPARE(c.pitchSlider->value(), 200);
        QCOMPARE(c.volumeSlider->value(), -900);
        QVERIFY(run.state().graph.QueryTransportState() != TransportState::Playing);

        c.commandsList->setCurrentItem(c.commandsList->topLevelItem(0));
        Pick(run.view().CreateCommandPopup(), QStringLiteral("このコマンドを削除"));
        QCOMPARE(c.commandsList->topLevelItemCount(), 1);
        QCOMPARE(RowTexts(*c.commandsList, 0)[1], QStringLiteral("PITCH"));
        // With the VOLUME command gone, the reset volume is in force again.
        QCOMPARE(c.volumeSlider->value(), -600);
        QVERIFY(run.close());
    }
    QCOMPARE(ReadBytes(demo.commandFile("a1.wav")),
             CommandFileBytes(0, 120, {{CommandFunction::Pitch, 4 * kSecond, 200}}));
}

void PhaseViewTest::commonPathButtonSetsCommonPath() {
    UiEnvironment env(WorkPhase::IndexCreation);
    RunningApp run;
    PhaseViewControls& c = run.controls();
    const QString chosen = env.work() + "/collection";
    // dialogs.paths queues the answers of the folder chooser in order. dialogs.titles records the
    // title of each chooser that opens.
    env.dialogs.paths.push_back(chosen);
    QTest::mouseClick(c.chooseCommonPath, Qt::LeftButton);
    QCOMPARE(env.dialogs.titles,
             QStringList{QStringLiteral("将来のデータファイル移動に備え、全データファイルのパスに"
                                        "共通の部分を指定してください．")});
    // Setting COMMON PATH for the first time asks no question.
    QVERIFY(env.messages.shown.empty());
    // Shown as the user reads paths, stored in the stored form.
    QCOMPARE(c.commonPath->text(), chosen);
    QCOMPARE(IniFile(env.settingsFile()).readString("initialize", "commonpath"),
             StoredPath(chosen));
    // bases[0] is the plain commonpath key. In the extension dialog test, bases[n] matches key
    // commonpath<n>.
    QCOMPARE(run.state().settings.commonPaths().bases[0], StoredPath(chosen));

    // Once set, changing it is confirmed first; No changes nothing.
    env.dialogs.paths.push_back(env.work() + "/other");
    env.messages.answerNext(MessageAnswer::No);
    QTest::mouseClick(c.chooseCommonPath, Qt::LeftButton);
    QCOMPARE(env.messages.shown.size(), size_t(1));
    QCOMPARE(env.messages.shown[0].buttons, MessageButtons::YesNo);
    QCOMPARE(env.messages.shown[0].text,
             QStringLiteral("すでにパスが設定済みです．このソフト関係のデータを別のPCなどへ移動"
                            "した時だけ、それに合わせてパスを変更してください．データを移動しない"
                            "時にパスを変更すると、ソフトがデータを見つけられなくなります．処理を"
                            "続けますか？"));
    // Answering No opens no chooser, so the "/other" path stays queued and the menu entry below
    // consumes it.
    QCOMPARE(env.dialogs.titles.size(), 1);
    QCOMPARE(c.commonPath->text(), chosen);
    // The menu entry runs the same procedure.
    run.frame().menus().commonPath->trigger();
    QCOMPARE(c.commonPath->text(), env.work() + "/other");
    QVERIFY(run.close());
    QCOMPARE(IniFile(env.settingsFile()).readString("initialize", "commonpath"),
             StoredPath(env.work() + "/other"));
}

void PhaseViewTest::shiftRewritesLinksOfLoadedIndex() {
    UiEnvironment env(WorkPhase::IndexCreation);
    // The stored COMMON PATH uses the stored form. The field shows it as "/old".
    IniFile(env.settingsFile()).writeString("initialize", "commonpath", "Z:\\old");
    const DemoCassette& demo = env.demo();
    const QString linkTail = QStringLiteral("/PA000000000 a / b / STEREO GOOD n");
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"),
                       IndexFileBytes({Item(kSecond, "A", "T", 0, 0, "",
                                            {"tapes\\x.cassette" + linkTail, "Z:\\new\\doc.txt"}),
                                       Item(2 * kSecond, "B", "U", 0, 0, "",
                                            {"Z:\\new\\sub\\y.cassette" + linkTail})})));
    {
        RunningApp run(demo.path);
        env.keys.shift = true;
        env.dialogs.paths.push_back(QStringLiteral("/new"));
        env.messages.answerNext(MessageAnswer::Ok);
        // With Shift held, the button asks an OK/Cancel question and then opens a chooser with its
        // own title. The chosen "/new" is used only to rewrite the links of the index now loaded.
        QTest::mouseClick(run.controls().chooseCommonPath, Qt::LeftButton);
        env.keys.shift = false;
        QCOMPARE(env.messages.shown.size(), size_t(2));
        QCOMPARE(env.messages.shown[0].buttons, MessageButtons::OkCancel);
        QVERIFY(
            env.messages.shown[0].text.startsWith(QStringLiteral("Shiftキーが押されていました．")));
        QCOMPARE(env.dialogs.titles,
                 QStringList{QStringLiteral("修正後のCOMMON PATHを指定してください．ただしこの"
                                            "作業は現在のインデックス一覧だけを修正します．")});
        // All three links are rewritten. The relative link gets the old base prefixed, and the two
        // links under the new base become relative to it, e.g. the link to doc.txt becomes
        // "doc.txt".
        QCOMPARE(env.messages.shown[1].text, QStringLiteral("3件のリンク先パスを修正しました．"));
        QCOMPARE(env.messages.shown[1].icon, MessageIcon::Information);
        // COMMON PATH itself stays as it was.
        QCOMPARE(run.controls().commonPath->text(), QStringLiteral("/old"));
        QVERIFY(run.state().indexModified);
        QVERIFY(run.close());
    }
    QCOMPARE(
        ReadBytes(demo.indexFile("a1.wav")),
        IndexFileBytes({Item(kSecond, "A", "T", 0, 0, "",
                             {"Z:\\old\\tapes\\x.cassette" + linkTail, "doc.txt"}),
                        Item(2 * kSecond, "B", "U", 0, 0, "", {"sub\\y.cassette" + linkTail})}));
    // The settings file keeps the old COMMON PATH, since this procedure changes only the index.
    QCOMPARE(IniFile(env.settingsFile()).readString("initialize", "commonpath"),
             QStringLiteral("Z:\\old"));

    // Cancel at the question changes nothing.
    RunningApp again(demo.path);
    env.keys.shift = true;
    env.messages.answerNext(MessageAnswer::Cancel);
    QTest::mouseClick(again.controls().chooseCommonPath, Qt::LeftButton);
    env.keys.shift = false;
    // Cancel adds only the question itself and opens no chooser. The index stays unmodified.
    QCOMPARE(env.messages.shown.size(), size_t(3));
    QVERIFY(!again.state().indexModified);
}

void PhaseViewTest::commonPathExtensionDialog() {
    UiEnvironment env;
    QDir().mkpath(env.dataFolder());
    // The key number is the row number in the extension dialog: commonpath3 fills row 3.
    IniFile(env.settingsFile()).writeString("initialize", "commonpath3", "Z:\\three");
    // A stored text that does not read back from its native form is shown and kept as it is.
    IniFile(env.settingsFile()).writeString("initialize", "commonpath6", "Z:/six");
    IniFile(env.settingsFile()).writeString("initialize", "commonpath7", "Z:\\seven");
    RunningApp run;
    QStringList shown;
    // dialogs.dialogs queues callbacks that stand in for running the dialog. Each callback gets
    // the dialog, edits it, and returns its result code.
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        auto& paths = static_cast<CCommandPathExDlg&>(dialog);
        shown << dialog.windowTitle() << paths.pathField(3)->text() << paths.browseButton(5)->text()
              << paths.pathField(6)->text();
        // A cleared row is saved as an empty value, not removed. Read with default "x", the key
        // returns an empty string.
        paths.pathField(3)->clear();
        // Typed in either form.
        paths.pathField(2)->setText("Z:\\two");
        paths.pathField(4)->setText("/home/four");
        env.dialogs.paths.push_back(QStringLiteral("/five"));
        // Browsing fills the row with the chosen folder in native form, "/five", and saves it in
        // stored form, "Z:\\five".
        paths.browseButton(5)->click();
        shown << paths.pathField(5)->text();
        // Browsing starts from the row's folder in its native form.
        env.dialogs.paths.push_back(std::nullopt);
        paths.browseButton(7)->click();
        return int(QDialog::Accepted);
    });
    run.frame().menus().commonPathExtensions->trigger();
    // Row 3 shows its stored "Z:\\three" in native form, while row 6 shows its stored text
    // unchanged.
    QCOMPARE(shown, (QStringList{"COMMON PATH 拡張", "/three", "参照", "Z:/six", "/five"}));
    QCOMPARE(env.dialogs.folders.last(), QStringLiteral("/seven"));
    const QString browseTitle =
        QStringLiteral("各データファイルのパスに共通の部分を指定してください．");
    QCOMPARE(env.dialogs.titles, (QStringList{browseTitle, browseTitle}));
    const IniFile ini(env.settingsFile());
    QCOMPARE(ini.readString("initialize", "commonpath2"), QStringLiteral("Z:\\two"));
    QCOMPARE(ini.readString("initialize", "commonpath3", "x"), QString());
    QCOMPARE(ini.readString("initialize", "commonpath5"), QStringLiteral("Z:\\five"));
    QCOMPARE(ini.readString("initialize", "commonpath4"), QStringLiteral("Z:\\home\\four"));
    QCOMPARE(ini.readString("initialize", "commonpath6"), QStringLiteral("Z:/six"));
    QCOMPARE(ini.readString("initialize", "commonpath7"), QStringLiteral("Z:\\seven"));
    // The running settings take the new row at once, not only the settings file.
    QCOMPARE(run.state().settings.commonPaths().bases[5], QStringLiteral("Z:\\five"));

    // Cancel writes nothing.
    env.dialogs.dialogs.push_back([](QDialog& dialog) {
        // The edit is made but the dialog returns Rejected, so none of its rows reach the settings
        // file.
        static_cast<CCommandPathExDlg&>(dialog).pathField(2)->setText("Z:\\changed");
        return int(QDialog::Rejected);
    });
    run.frame().menus().commonPathExtensions->trigger();
    QCOMPARE(ini.readString("initialize", "commonpath2"), QStringLiteral("Z:\\two"));
}

void PhaseViewTest::documentButtonsOpenTheirFiles() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    const DemoCassette& demo = env.demo();
    CassetteRecord cassette;
    cassette.title = "docs";
    cassette.image = "cover.jpg";
    cassette.sides[0].audioFiles = {"a1.wav"};
    // The leading ">" makes the side image resolve to a .png of the remaining name in the
    // cassettes folder, as the expected paths show.
    cassette.sides[0].image = ">PONY N60 GREEN";
    cassette.sides[0].document = "Z:\\docs\\notes.pdf";
    QVERIFY(WriteCassette(demo.folder + "/d.cassette", cassette));
    // The cassette visual data folder of the settings (the current folder's "cassettes"); were
    // it missing, the sets shipped beside the program would be used.
    QVERIFY(QDir().mkpath(env.work() + "/cassettes"));
    RunningApp run(demo.folder + "/d.cassette");
    PhaseViewControls& c = run.controls();
    QVERIFY(c.cassetteImage->isEnabled());
    // The cassette has no document, so its button is disabled.
    QVERIFY(!c.cassetteDocument->isEnabled());
    QVERIFY(c.sideImage->isEnabled());
    QVERIFY(c.sideDocument->isEnabled());
    QTest::mouseClick(c.cassetteImage, Qt::LeftButton);
    QTest::mouseClick(c.sideImage, Qt::LeftButton);
    QTest::mouseClick(c.sideDocument, Qt::LeftButton);
    // The cassette image resolves beside the cassette file. The side document, stored with a
    // drive-style prefix, opens in native form.
    QCOMPARE(env.shell.opened,
             (QStringList{demo.folder + "/cover.jpg", env.work() + "/cassettes/PONY N60 GREEN.png",
                          "/docs/notes.pdf"}));
}

// --- Index markers to and from other audio tools ---------------------------------------------

void PhaseViewTest::indexExportsAsCueSheetAndLabelsFromTheFileMenu() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    const DemoCassette& demo = env.demo();
    const QList<IndexItem> items{Item(2 * kSecond, "A1", "T1", 0, 0, "n"),
                                 Item(6 * kSecond, "A2", "T2")};
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"), IndexFileBytes(items)));
    RunningApp run(demo.path);
    // UpdateMenus refreshes which File menu entries are enabled. Here export is allowed, while
    // import is disabled in the test phase.
    run.frame().UpdateMenus();
    const MainFrameMenus& m = run.frame().menus();
    QVERIFY(m.markerExports[0]->isEnabled());
    QVERIFY(!m.markerImports[0]->isEnabled());

    const QString cue = env.work() + "/a1.cue";
    env.dialogs.paths.push_back(cue);
    m.markerExports[0]->trigger();
    QCOMPARE(env.dialogs.titles.last(), QStringLiteral("CUEシートに書き出す"));
    // The save dialog proposes the audio file's name with .cue in the cassette's folder.
    QCOMPARE(env.dialogs.folders.last(), demo.folder + "/a1.cue");
    QCOMPARE(ReadBytes(cue), *CueSheetBytes(items, "a1.wav"));

    // The last label ends at the end of the 12-second file.
    const QString labels = env.work() + "/a1.txt";
    env.dialogs.paths.push_back(labels);
    m.markerExports[1]->trigger();
    QCOMPARE(QString::fromUtf8(ReadBytes(labels)),
             QStringLiteral("2.000000\t6.000000\tA1 / T1\n6.000000\t12.000000\tA2 / T2\n"));
    QVERIFY(env.messages.shown.empty());
}

void PhaseViewTest::labelsImportIntoTheIndexKeepingItemsAtTheirTimes() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    const QList<IndexItem> items{Item(5 * kSecond, "A", "T", 1, 2)};
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"), IndexFileBytes(items)));
    const QString labels = env.work() + "/in.txt";
    // The first label sits at 5.0 s, where an item already exists. Only the second, at 7.5 s, can
    // become a new item.
    QVERIFY(WriteBytes(labels, "5.0\t6\tX / kept out\n7.5\t8\tNew / Song\n"));
    {
        RunningApp run(demo.path);
        PhaseViewControls& c = run.controls();
        run.frame().UpdateMenus();
        QVERIFY(run.frame().menus().markerImports[1]->isEnabled());
        env.dialogs.paths.push_back(labels);
        env.messages.answerNext(MessageAnswer::Yes);
        run.frame().menus().markerImports[1]->trigger();
        QCOMPARE(env.dialogs.titles.last(), QStringLiteral("Audacityラベルから取り込む"));
        // The Yes question about the clashing label is followed by a report of one imported item.
        QCOMPARE(env.messages.shown.size(), size_t(2));
        QCOMPARE(env.messages.shown[0].text,
                 QStringLiteral("取り込む印のうち1件は、すでにインデックス項目があるTIMEにあります"
                                "．それらの項目はそのまま残し、その印は取り込みません．処理を続"
                                "けますか？"));
        QCOMPARE(env.messages.shown[0].buttons, MessageButtons::YesNo);
        QCOMPARE(env.messages.shown[1].text, QStringLiteral("1件の項目を取り込みました．"));
        QCOMPARE(RowCount(*c.indexList), 2);
        // The label text splits at " / " into ARTIST and TITLE.
        QCOMPARE(RowTexts(*c.indexList, 1).mid(0, 3), (QStringList{"0:00:07.5", "New", "Song"}));
        QVERIFY(run.state().indexModified);
        QVERIFY(run.close());
    }
    QCOMPARE(ReadBytes(demo.indexFile("a1.wav")),
             IndexFileBytes({items[0], Item(75 * kSecond / 10, "New", "Song", 2, 7)}));
}

void PhaseViewTest::badMarkerFilesImportNothing() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    const QList<IndexItem> items{Item(5 * kSecond, "A", "T")};
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"), IndexFileBytes(items)));
    const QString cue = env.work() + "/bad.cue";
    QVERIFY(WriteBytes(cue, "FILE \"a1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:05:00\n"
                            "  TRACK 02 AUDIO\n    INDEX 01 00:09:80\n"));
    RunningApp run(demo.path);
    run.frame().UpdateMenus();
    env.dialogs.paths.push_back(cue);
    run.frame().menus().markerImports[0]->trigger();
    QCOMPARE(env.messages.shown.size(), size_t(1));
    QCOMPARE(env.messages.shown[0].text,
             QStringLiteral("読めない行があるので、何も取り込みませんでした．\n"
                            "5行目: INDEX が読めません\n4行目: TRACK に INDEX 01 がありません"));
    QCOMPARE(env.messages.shown[0].icon, MessageIcon::Warning);
    QCOMPARE(RowCount(*run.controls().indexList), 1);
    QVERIFY(!run.state().indexModified);

    // Declining the question on a marker at an item's time imports nothing either.
    QVERIFY(WriteBytes(cue, "FILE \"a1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:05:00\n"
                            "  TRACK 02 AUDIO\n    INDEX 01 00:09:00\n"));
    env.dialogs.paths.push_back(cue);
    env.messages.answerNext(MessageAnswer::No);
    run.frame().menus().markerImports[0]->trigger();
    // Only the question was added, and no result message appeared.
    QCOMPARE(env.messages.shown.size(), size_t(2));
    QCOMPARE(RowCount(*run.controls().indexList), 1);
    QVERIFY(!run.state().indexModified);
}

void PhaseViewTest::markerEntriesFollowThePhase() {
    UiEnvironment env(WorkPhase::IndexCreation);
    const DemoCassette& demo = env.demo();
    QVERIFY(WriteBytes(demo.indexFile("a1.wav"), IndexFileBytes({Item(5 * kSecond, "A", "T")})));
    RunningApp run(demo.path);
    PhaseViewControls& c = run.controls();
    c.indexList->selectRow(0);
    // A selected row in the creation phase enables every export and import entry of the index
    // pop-up.
    QMenu* popup = run.view().CreateIndexPopup();
    for (const auto& [text, format] : kMarkerExports)
        QVERIFY(Item(*popup, text) && Item(*popup, text)->isEnabled());
    for (const auto& [text, format] : kMarkerImports)
        QVERIFY(Item(*popup, text) && Item(*popup, text)->isEnabled());
    delete popup;

    // While an item is edited nothing can be imported.
    QTest::mouseClick(c.newLocator, Qt::LeftButton);
    popup = run.view().CreateIndexPopup();
    QVERIFY(!Item(*popup, kMarkerImports[0].first)->isEnabled());
    delete popup;
    run.frame().UpdateMenus();
    QVERIFY(!run.frame().menus().markerImports[0]->isEnabled());
    QTest::mouseClick(c.cancelLocator, Qt::LeftButton);

    run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
    c.indexList->selectRow(0);
    popup = run.view().CreateIndexPopup();
    QVERIFY(Item(*popup, kMarkerExports[1].first));
    // In the test phase the import entries are absent from the pop-up, not just disabled.
    QVERIFY(!Item(*popup, kMarkerImports[1].first));
    delete popup;
}

// QTEST_MAIN creates the application object and runs every test slot. The moc include below is
// needed because the test class is declared in this .cpp file.
QTEST_MAIN(PhaseViewTest)
#include "PhaseViewTest.moc"

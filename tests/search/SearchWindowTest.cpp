// The search windows offscreen: the conditions dialog with its enabling rules and refusals, the
// search command with its settings, and the result window filled by its search thread over a
// real collection on disk, sorted by header clicks, opening hits through the shell, closing on
// the failures that end a search, cancelled while it runs, and keeping its layout.
#include "ScriptedSeams.h"
#include "search/CFindResult.h"
#include "search/CFindSet.h"
#include "search/FindCommand.h"
#include "search/SampleCollection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace reelhouse;
using namespace reelhouse::testing;

// Lets QVariant carry SearchStop, so the argument of searchEnded can be read back from a
// QSignalSpy.
Q_DECLARE_METATYPE(reelhouse::SearchStop)

namespace {

const QString kMainRack = QStringLiteral("メイン カセットラック");

// Only text and mask are set. AND/OR and fuzzy keep SearchConditions' defaults, which
// conditionsDialogFirstStart shows are AND with fuzzy on.
SearchConditions Conditions(const QString& text, std::uint8_t mask) {
    SearchConditions conditions;
    conditions.searchString = text;
    conditions.fieldMask = mask;
    return conditions;
}

// "SIDE TITLE RACK" of each row, as the list shows them.
QStringList Lines(const ResultListModel& model) {
    QStringList lines;
    // Columns 1, 3 and 7 are Side, Title and Rack. Empty texts leave double spaces, as in "  " +
    // rack for a cassette-title row.
    for (int row = 0; row < model.rowCount(); ++row) {
        lines.append(model.index(row, 1).data().toString() + ' ' +
                     model.index(row, 3).data().toString() + ' ' +
                     model.index(row, 7).data().toString());
    }
    return lines;
}

// Clicks five pixels into the section at half the header's height, so the click lands on that
// section whatever its width.
void ClickHeader(CFindResult& window, int column) {
    QHeaderView* header = window.list()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

} // namespace

// Run by QTest, which calls init before and cleanup after every slot. Each test therefore starts
// with a fresh temporary folder, settings file and scripted seams.
class SearchWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void conditionsDialogFirstStart();
    void conditionsDialogEnablingRules();
    void conditionsDialogRefusals();
    void searchCommandKeepsTheConditionsInTheSettings();
    void resultWindowListsTheRowsOfTheEngine();
    void sortingBySideTwice();
    void openResultStartsANewInstance();
    void stoppingFailuresShowTheirMessageAndCloseTheWindow();
    void cancellingARunningSearchKeepsItsRows();
    void theWindowKeepsItsLayout();
    void oneResultWindowAtATime();

private:
    // Runs the window's search and waits for its end.
    SearchStop Search(CFindResult& window);
    std::unique_ptr<CFindResult> Window(const SearchConditions& conditions);
    // The search command, answering the dialog with these conditions.
    void RunCommand(FindCommand& command, const SearchConditions& conditions);

    // Held by pointer so init can replace them and cleanup can destroy them in a set order.
    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<IniFile> settings_;
    std::unique_ptr<ScriptedMessages> messages_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<ScriptedShell> shell_;
    SearchCollection collection_;
    SampleCollection sample_;
    // Counts calls of the window's callback, which rises by one for each opened hit; init resets
    // it.
    int stops_ = 0;
};

void SearchWindowTest::init() {
    // SearchStop is registered at run time, which signals carrying it across threads and
    // QSignalSpy both need.
    qRegisterMetaType<SearchStop>();
    root_ = std::make_unique<QTemporaryDir>();
    settings_ = std::make_unique<IniFile>(root_->filePath("settings.ini"));
    messages_ = std::make_unique<ScriptedMessages>();
    dialogs_ = std::make_unique<ScriptedDialogs>();
    shell_ = std::make_unique<ScriptedShell>();
    // Assigning an empty collection undoes what an earlier test changed, such as the minirack
    // list.
    collection_ = {};
    collection_.dataFolder = root_->filePath("data");
    collection_.miniracks = {QStringLiteral("ジャズ")};
    // A folder name with a space: references to its cassettes are quoted on the command line.
    sample_ = WriteSampleCollection(collection_.dataFolder, root_->filePath("my tapes"), {});
    stops_ = 0;
}

void SearchWindowTest::cleanup() {
    // The seams are released before the settings file and the temporary folder, so the folder is
    // removed last.
    shell_.reset();
    dialogs_.reset();
    messages_.reset();
    settings_.reset();
    root_.reset();
}

std::unique_ptr<CFindResult> SearchWindowTest::Window(const SearchConditions& conditions) {
    // The callback bumps stops_; openResultStartsANewInstance checks it once per opened hit.
    return std::make_unique<CFindResult>(conditions, collection_, *settings_, [this] { ++stops_; });
}

SearchStop SearchWindowTest::Search(CFindResult& window) {
    // The spy is made before RunSearch, so an end signalled quickly is not missed.
    QSignalSpy ended(&window, &CFindResult::searchEnded);
    window.RunSearch();
    // After 20 seconds without the signal, Cancelled is returned, so the test fails on its
    // comparison instead of hanging.
    if (!ended.wait(20'000))
        return SearchStop::Cancelled;
    // The first emission's first argument is how this run stopped.
    return ended.first().first().value<SearchStop>();
}

void SearchWindowTest::RunCommand(FindCommand& command, const SearchConditions& conditions) {
    // Each queued lambda answers one dialog: it fills the string, ticks exactly the fields in the
    // mask and clicks OK. It returns the dialog's result, which stays Rejected if the dialog
    // refused the input.
    dialogs_->dialogs.push_back([conditions](QDialog& dialog) {
        auto& set = static_cast<CFindSet&>(dialog);
        set.searchString()->setText(conditions.searchString);
        for (SearchField field : {kSearchArtist, kSearchTitle, kSearchNote, kSearchChannels,
                                  kSearchState, kSearchCassetteTitle, kSearchLinkFileName})
            set.fieldBox(field)->setChecked((conditions.fieldMask & field) != 0);
        set.okButton()->click();
        return dialog.result();
    });
    command.Run();
}

void SearchWindowTest::conditionsDialogFirstStart() {
    // A fresh settings file has no find keys, so the dialog shows the default conditions.
    CFindSet dialog(ReadSearchConditions(*settings_));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("検索条件の設定"));
    QVERIFY(dialog.fieldBox(kSearchArtist)->isChecked());
    QVERIFY(dialog.fieldBox(kSearchTitle)->isChecked());
    QVERIFY(dialog.fieldBox(kSearchNote)->isChecked());
    for (SearchField field :
         {kSearchChannels, kSearchState, kSearchCassetteTitle, kSearchLinkFileName})
        QVERIFY(!dialog.fieldBox(field)->isChecked());
    QVERIFY(dialog.andButton()->isChecked());
    QVERIFY(dialog.fuzzyBox()->isChecked());
    QVERIFY(dialog.searchString()->text().isEmpty());
    QVERIFY(dialog.searchString()->isEnabled());
    QCOMPARE(dialog.channelsList()->currentText(), QStringLiteral("STEREO"));
    QCOMPARE(dialog.stateList()->currentText(), QStringLiteral("GOOD"));
    QVERIFY(!dialog.channelsList()->isEnabled());
    QVERIFY(!dialog.stateList()->isEnabled());
    QCOMPARE(dialog.channelsList()->count(), 3);
    QCOMPARE(dialog.stateList()->count(), 8);
    // The state list uses the same numbering as the State column: 6 is INFERIOR in both.
    QCOMPARE(dialog.stateList()->itemText(6), QStringLiteral("INFERIOR"));
    // If left unchanged, the dialog returns exactly the defaults.
    QCOMPARE(dialog.conditions(), SearchConditions{});
}

void SearchWindowTest::conditionsDialogEnablingRules() {
    CFindSet dialog(Conditions("x", 0));
    // With no field ticked the string box is disabled, even though it holds text.
    QVERIFY(!dialog.searchString()->isEnabled());
    // Each of the five text fields alone enables the string box, and unticking it disables the box
    // again.
    for (SearchField field :
         {kSearchArtist, kSearchTitle, kSearchNote, kSearchCassetteTitle, kSearchLinkFileName}) {
        dialog.fieldBox(field)->setChecked(true);
        QVERIFY(dialog.searchString()->isEnabled());
        dialog.fieldBox(field)->setChecked(false);
        QVERIFY(!dialog.searchString()->isEnabled());
    }
    // Channels and State each enable only their own list, never the string box.
    dialog.fieldBox(kSearchChannels)->setChecked(true);
    QVERIFY(dialog.channelsList()->isEnabled());
    QVERIFY(!dialog.stateList()->isEnabled());
    QVERIFY(!dialog.searchString()->isEnabled());
    dialog.fieldBox(kSearchState)->setChecked(true);
    QVERIFY(dialog.stateList()->isEnabled());
    dialog.fieldBox(kSearchChannels)->setChecked(false);
    QVERIFY(!dialog.channelsList()->isEnabled());
    QVERIFY(dialog.andButton()->isEnabled() && dialog.orButton()->isEnabled());
    QVERIFY(dialog.fuzzyBox()->isEnabled());
}

void SearchWindowTest::conditionsDialogRefusals() {
    struct Case {
        SearchConditions conditions;
        QString message; // empty: accepted
    };
    // Refused input keeps the dialog open with an information message. This happens when no field
    // is ticked, or when a text field is ticked with an empty string, even beside Channels.
    // Channels alone needs no string, and a string of spaces is accepted here though the search
    // then finds nothing.
    const QList<Case> cases = {
        {Conditions("x", 0), kNoConditionMessage},
        {Conditions("", kSearchArtist), kNoSearchStringMessage},
        {Conditions("", kSearchLinkFileName | kSearchChannels), kNoSearchStringMessage},
        {Conditions("", kSearchChannels), {}},
        {Conditions("  ", kSearchTitle), {}},
    };
    for (const Case& c : cases) {
        messages_->shown.clear();
        CFindSet dialog(c.conditions);
        dialog.okButton()->click();
        if (c.message.isEmpty()) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(messages_->shown.empty());
            continue;
        }
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
        QCOMPARE(messages_->texts(), QStringList{c.message});
        QCOMPARE(messages_->shown.front().icon, MessageIcon::Information);
    }
}

void SearchWindowTest::searchCommandKeepsTheConditionsInTheSettings() {
    // The collection is supplied through a function, which the command calls when it runs.
    FindCommand command({settings_.get(), [this] { return collection_; }, {}, nullptr});
    // Cancel: nothing is written and no window is made.
    command.Run();
    QVERIFY(!command.resultWindow());
    QVERIFY(settings_->keys("find").isEmpty());

    RunCommand(command, Conditions("  夏  ", kSearchTitle | kSearchCassetteTitle));
    // The string is stored between $ signs, so its leading and trailing spaces survive the
    // settings file. The mask 0x22 is kSearchTitle | kSearchCassetteTitle, as ticked.
    QCOMPARE(settings_->readString("find", "string"), QStringLiteral("$  夏  $"));
    QCOMPARE(settings_->readInt("find", "mask", 0), 0x22);
    QVERIFY(command.resultWindow());
    // Processes events until the search thread has ended and the rows are filled.
    QTRY_VERIFY(!command.resultWindow()->searching() && command.resultWindow()->rows().rowCount());

    // The next search opens the dialog with the string as it was entered.
    QString shown;
    dialogs_->dialogs.push_back([&shown](QDialog& dialog) {
        shown = static_cast<CFindSet&>(dialog).searchString()->text();
        return int(QDialog::Rejected);
    });
    command.Run();
    QCOMPARE(shown, QStringLiteral("  夏  "));
    QVERIFY(!command.resultWindow()); // destroyed by the new search even though it was cancelled
}

void SearchWindowTest::resultWindowListsTheRowsOfTheEngine() {
    const SearchConditions conditions = Conditions("夏", 0x27);
    auto window = Window(conditions);
    QCOMPARE(Search(*window), SearchStop::Finished);
    // The window is visible after the search, although this test never calls show().
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), SearchResultTitle(conditions));
    // The progress bar is hidden once the search has ended.
    QVERIFY(!window->progressBar()->isVisible());
    QStringList headers;
    for (int column = 0; column < kResultColumnCount; ++column)
        headers.append(
            window->rows().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    QCOMPARE(headers, QStringList({"CASSETTE", "SIDE", "ARTIST", "TITLE", "CHANNELS", "STATE",
                                   "NOTE", "RACK"}));
    // The rows the engine finds, in the order it adds them: the cassette-title row, the side-A
    // title row, the side-A items, the side-B item, in the main rack and again in the minirack.
    const SearchOutcome engine = RunSearch(conditions, collection_);
    QCOMPARE(window->rows().rowCount(), int(engine.rows.size()));
    for (int row = 0; row < window->rows().rowCount(); ++row) {
        QCOMPARE(window->rows().row(row).reference, engine.rows[row].reference);
        for (int column = 0; column < kResultColumnCount; ++column)
            QCOMPARE(window->rows().index(row, column).data().toString(),
                     ResultColumnText(engine.rows[row], ResultColumn(column)));
    }
    QCOMPARE(Lines(window->rows()).mid(0, 5),
             QStringList({"  " + kMainRack, "A:A面 夏の歌  " + kMainRack,
                          "A クリスマス・イブ " + kMainRack, "A ｽﾊﾟｰｸﾙ " + kMainRack,
                          "B 夏に恋する女たち " + kMainRack}));
    // Row 5 starts the minirack's copy: its cassette-title row, with empty Side and Title.
    QCOMPARE(Lines(window->rows()).mid(5, 1), QStringList({"  ジャズ"}));
}

void SearchWindowTest::sortingBySideTwice() {
    auto window = Window(Conditions("夏", 0x27));
    QCOMPARE(Search(*window), SearchStop::Finished);
    window->show();
    // The window is shown and exposed so the header sections have positions to click.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const int rows = window->rows().rowCount();
    ClickHeader(*window, int(ResultColumn::Side));
    QCOMPARE(window->sort().column, int(ResultColumn::Side));
    QVERIFY(!window->sort().descending);
    // Ascending by Side puts both cassette-title rows (side -1, one per rack) first and a side-B
    // item last.
    QCOMPARE(window->rows().row(0).side, -1);
    QCOMPARE(window->rows().row(1).side, -1);
    QCOMPARE(window->rows().row(rows - 1).side, 1);
    ClickHeader(*window, int(ResultColumn::Side));
    QVERIFY(window->sort().descending);
    QCOMPARE(window->rows().row(0).side, 1);
    QCOMPARE(window->rows().row(rows - 1).side, -1);
    // Descending puts side-B rows first and the two cassette-title rows last.
    QCOMPARE(window->rows().row(rows - 2).side, -1);
    // Another column sorts ascending again.
    ClickHeader(*window, int(ResultColumn::Rack));
    QVERIFY(!window->sort().descending);
    // Rack ascending by code units puts ジャズ (U+30B8) before メイン (U+30E1).
    QCOMPARE(window->rows().index(0, 7).data().toString(), QStringLiteral("ジャズ"));
}

void SearchWindowTest::openResultStartsANewInstance() {
    auto window = Window(Conditions("駅", kSearchTitle));
    QCOMPARE(Search(*window), SearchStop::Finished);
    // Without a selection nothing happens.
    QTest::keyClick(window.get(), Qt::Key_Return);
    // Return with no row selected starts nothing and leaves the callback uncalled.
    QVERIFY(shell_->started.empty());
    QCOMPARE(stops_, 0);

    window->list()->selectRow(0);
    QTest::keyClick(window->list(), Qt::Key_Return);
    QCOMPARE(stops_, 1);
    QCOMPARE(int(shell_->started.size()), 1);
    // The collection has no COMMON PATH, so the reference keeps the full stored path, whose "my
    // tapes" folder holds a space.
    const QString reference = sample_.winter + "/PB20000000";
    QVERIFY(reference.contains(' '));
    // The new instance is this program, with the reference as one quoted argument.
    QCOMPARE(shell_->started[0],
             QStringList({QCoreApplication::applicationFilePath(), '"' + reference + '"'}));

    const QRect cell = window->list()->visualRect(window->rows().index(0, 3));
    // Clicking the Title cell of row 0 selects it, and the double-click then opens the hit a
    // second time.
    QTest::mouseClick(window->list()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(window->list()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(int(shell_->started.size()), 2);
    QCOMPARE(stops_, 2);
}

void SearchWindowTest::stoppingFailuresShowTheirMessageAndCloseTheWindow() {
    struct Case {
        SearchConditions conditions;
        bool removeSummer;
        QString message;
        MessageIcon icon;
    };
    // No hit shows an information message; an unmatched quote and a missing cassette show
    // warnings. Each case runs a fresh command.
    const QList<Case> cases = {
        {Conditions("存在しない", kSearchTitle), false, kNoHitMessage, MessageIcon::Information},
        {Conditions("\"夏", kSearchTitle), false, kUnmatchedQuoteMessage, MessageIcon::Warning},
        {Conditions("夏", kSearchTitle), true, MissingCassetteMessage(kMainRack, sample_.summer),
         MessageIcon::Warning},
    };
    for (const Case& c : cases) {
        messages_->shown.clear();
        // The summer cassette is removed only for the last case, so the earlier cases still read
        // it.
        if (c.removeSummer)
            QVERIFY(QFile::remove(NativePath(sample_.summer)));
        FindCommand command({settings_.get(), [this] { return collection_; }, {}, nullptr});
        RunCommand(command, c.conditions);
        // QPointer turns null when the window is destroyed, which QTRY_VERIFY then waits for.
        QPointer<CFindResult> window = command.resultWindow();
        QVERIFY(window);
        QTRY_VERIFY(!window);
        QCOMPARE(messages_->texts(), QStringList{c.message});
        QCOMPARE(messages_->shown.front().icon, c.icon);
        QVERIFY(!command.resultWindow());
    }
}

void SearchWindowTest::cancellingARunningSearchKeepsItsRows() {
    // 20 cassettes of 40 items each, all with the half-width artist ｶﾞｰﾃﾞﾝ. They are found by
    // full-width ガーデン through fuzzy matching, which the default conditions turn on.
    constexpr int kCassettes = 20;
    constexpr int kItems = 40;
    const QString tapes = StoredPath(root_->filePath("many"));
    QDir().mkpath(root_->filePath("many"));
    RackData rack;
    for (int i = 0; i < kCassettes; ++i) {
        const QString path = tapes + QStringLiteral("\\t%1.cassette").arg(i);
        CassetteRecord cassette;
        cassette.title = QStringLiteral("テープ %1").arg(i);
        cassette.sides[0].audioFiles = {"a.wav"};
        QVERIFY(WriteTestCassette(path, cassette));
        QList<IndexItem> items;
        for (int k = 0; k < kItems; ++k)
            items.append(TestItem(k * 10'000'000, "ｶﾞｰﾃﾞﾝ", QString::number(k), 0, "夏"));
        QVERIFY(WriteTestIndex(path, "a.wav", items));
        // Cassettes fill the rack drawer by drawer, kPlacesPerDrawer places to a drawer.
        rack.drawers[i / kPlacesPerDrawer].places[i % kPlacesPerDrawer].path = path;
    }
    QVERIFY(WriteTestRack(collection_.dataFolder, rack));
    // Only the main rack, so each cassette is searched once.
    collection_.miniracks.clear();

    // The search is held on its thread before its third cassette until the test lets it go.
    QSemaphore reached;
    QSemaphore proceed;
    auto window = Window(Conditions("ガーデン", kSearchArtist));
    // The hook runs on the search thread with the count of cassettes searched. At 2 it signals and
    // then blocks until proceed is released.
    window->setCassetteHook([&](int searched, int) {
        if (searched == 2) {
            reached.release();
            proceed.acquire();
        }
    });
    // A failed check must not leave the search held: the window's end waits for it.
    const auto letGo = qScopeGuard([&] { proceed.release(); });
    QSignalSpy ended(window.get(), &CFindResult::searchEnded);
    window->RunSearch();
    // Processes events until the search thread is held.
    QTRY_COMPARE(reached.available(), 1);
    // Meanwhile the window shows the first rows and the count, and takes input.
    QTRY_VERIFY(window->rows().rowCount() > 0);
    QTRY_COMPARE(window->progressBar()->maximum(), kCassettes);
    QVERIFY(window->searching());
    QVERIFY(window->progressBar()->isVisible());
    // While the search runs, the header sections take no clicks, so no sort can be asked for.
    QVERIFY(!window->list()->header()->sectionsClickable());
    // The cancel is given while the thread is held. Once released, the thread finishes the
    // cassette it was about to search and then sees the cancel.
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    proceed.release();
    QVERIFY(ended.wait(20'000));
    QCOMPARE(ended.first().first().value<SearchStop>(), SearchStop::Cancelled);
    QVERIFY(!window->searching());
    // The cassette being searched is finished, no other is begun; the rows stay.
    QCOMPARE(window->rows().rowCount(), 3 * kItems);
    QVERIFY(window->isVisible());
    QVERIFY(!window->progressBar()->isVisible());
    QVERIFY(window->list()->header()->sectionsClickable());
    // A cancel shows no message and leaves the window open.
    QVERIFY(messages_->shown.empty());
}

void SearchWindowTest::theWindowKeepsItsLayout() {
    {
        // The block ends the window's life, and destroying it writes the layout to the settings.
        auto window = Window(Conditions("駅", kSearchTitle));
        QCOMPARE(Search(*window), SearchStop::Finished);
        // Default widths are 150 for Cassette and 45 for Side; Rack is never changed and keeps
        // 150.
        QCOMPARE(window->list()->columnWidth(0), 150);
        QCOMPARE(window->list()->columnWidth(1), 45);
        window->list()->setColumnWidth(1, 77);
        window->move(40, 30);
        window->resize(700, 300);
    }
    const FindResultLayout stored = ReadFindResultLayout(*settings_);
    QCOMPARE(stored.columns[1], 77);
    QCOMPARE(stored.columns[7], 150);
    // The stored rectangle's width and height are the size set by resize.
    QCOMPARE(stored.right - stored.left, 700);
    QCOMPARE(stored.bottom - stored.top, 300);
    // A new window reads the layout back: column width, size and position.
    auto again = Window(Conditions("駅", kSearchTitle));
    QCOMPARE(again->list()->columnWidth(1), 77);
    QCOMPARE(again->size(), QSize(700, 300));
    QCOMPARE(again->pos(), QPoint(stored.left, stored.top));
}

void SearchWindowTest::oneResultWindowAtATime() {
    FindCommand command({settings_.get(), [this] { return collection_; }, {}, nullptr});
    RunCommand(command, Conditions("夏", kSearchTitle));
    QPointer<CFindResult> first = command.resultWindow();
    QTRY_VERIFY(first && !first->searching());
    RunCommand(command, Conditions("駅", kSearchTitle));
    // Running the command again destroys the first window.
    QVERIFY(!first);
    QPointer<CFindResult> second = command.resultWindow();
    QVERIFY(second);
    // Its close box asks the command to destroy it.
    QTRY_VERIFY(!second->searching());
    // Closing asks the command to destroy the window, after which the command holds none.
    second->close();
    QTRY_VERIFY(!second);
    QVERIFY(!command.resultWindow());
    QVERIFY(messages_->shown.empty());
}

// QTEST_MAIN supplies main. The moc include is needed because SearchWindowTest declares Q_OBJECT
// in this .cpp file.
QTEST_MAIN(SearchWindowTest)
#include "SearchWindowTest.moc"

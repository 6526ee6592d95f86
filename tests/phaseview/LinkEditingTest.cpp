// Links on the running program: creating one-way and mutual links through the link dialogs,
// limited mode, the out-of-range refusal, a failed partner write, following links through the
// shell, and once for real a second instance started by a followed link.
#include "session/LinkEditing.h"

#include "ScriptedSaveFaults.h"
#include "TestFiles.h"
#include "UiTestKit.h"
#include "cassette/CassetteReference.h"
#include "phaseview/CChooseLink.h"
#include "phaseview/CChooseLocator.h"
#include "platform/IniFile.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"
#include "platform/widgets/WidgetSeams.h"
#include "session/CassetteLoading.h"

#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <cerrno>
#include <csignal>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

constexpr MediaTime kItemTime = 3 * kSecond + 1234;

IndexItem At(MediaTime time, const QString& artist, const QString& title = QString(),
             const QStringList& links = {}) {
    IndexItem item;
    item.time = time;
    item.artist = artist;
    item.title = title;
    item.links = links;
    return item;
}

// Runs the entry of a pop-up as the user picks it; false when it is missing or disabled.
bool Choose(QMenu* menu, const QString& text) {
    std::unique_ptr<QMenu> owned(menu);
    if (!menu)
        return false;
    for (QAction* action : menu->actions())
        if (action->text() == text && action->isEnabled()) {
            action->trigger();
            return true;
        }
    return false;
}

QStringList ShownLinks(const PhaseViewControls& c) {
    QStringList shown;
    for (int row = 0; row < c.linksList->topLevelItemCount(); ++row)
        shown << c.linksList->topLevelItem(row)->text(0);
    return shown;
}

QStringList RowTexts(const QTreeWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        texts << list.topLevelItem(row)->text(0);
    return texts;
}

void DoubleClickRow(QTreeWidget& list, int row) {
    const QRect rect = list.visualItemRect(list.topLevelItem(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
}

// The item the editor edits: the first of a1's index, opened for editing.
void EditFirstItem(RunningApp& run) {
    run.controls().indexList->selectRow(0);
    QVERIFY(Choose(run.view().CreateIndexPopup(), QStringLiteral("この項目を編集")));
    QVERIFY(run.state().editedItem.has_value());
}

// "新規リンク先の作成" on the " NEW LINK " row.
void CreateLinkFromNewLinkRow(RunningApp& run) {
    PhaseViewControls& c = run.controls();
    c.linksList->selectRow(c.linksList->topLevelItemCount() - 1);
    QVERIFY(Choose(run.view().CreateLinkPopup(), QStringLiteral("新規リンク先の作成")));
}

CChooseLocator& Locator(QDialog& dialog) {
    return dynamic_cast<CChooseLocator&>(dialog);
}

QString Description(const QString& artist, const QString& title, const QString& channels,
                    const QString& state, const QString& note) {
    return ' ' + artist + " / " + title + " / " + channels + ' ' + state + ' ' + note;
}

// The one item of t1's a1 the tests edit, and the partner cassette "t2" in <work>/other.
struct LinkWorld {
    explicit LinkWorld(UiEnvironment& env, const QString& partnerFolder = QStringLiteral("other"))
        : own(env.demo()), partner(MakeDemoCassette(env.work() + '/' + partnerFolder, "t2")) {
        // COMMON PATH is the work folder: stored links are relative to it.
        IniFile(env.settingsFile()).writeString("initialize", "commonpath", StoredPath(env.work()));
        WriteBytes(own.indexFile("a1.wav"), IndexFileBytes({At(kItemTime, "自分", "曲")}));
    }
    DemoCassette own;
    DemoCassette partner;
};

// A process other than this one holding a file open for editing.
class LockHolder {
public:
    explicit LockHolder(const QString& nativePath) {
        probe_.start(QStringLiteral(LOCK_PROBE), {nativePath, "keep", "hold"});
        holding_ = probe_.waitForReadyRead(10000) && probe_.readAll().startsWith("open");
    }
    ~LockHolder() {
        probe_.closeWriteChannel();
        probe_.waitForFinished(5000);
    }
    bool holding() const { return holding_; }

private:
    QProcess probe_;
    bool holding_ = false;
};

// Processes running the program with exactly these arguments.
QList<qint64> ProcessesRunning(const QString& program, const QStringList& arguments) {
    QList<qint64> found;
    const QByteArray wanted =
        (QStringList{program} + arguments).join(QChar(0)).toLocal8Bit() + '\0';
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && ReadBytes("/proc/" + entry + "/cmdline") == wanted)
            found << pid;
    }
    return found;
}

} // namespace

class LinkEditingTest : public QObject {
    Q_OBJECT

private slots:
    void oneWayLinkToCassetteItem();
    void fileLinkWithControlFilterOrder();
    void mutualLinkAddedToTail();
    void limitedModeWhileAnotherProcessHoldsIndex();
    void outOfRangeNumbersAreRefused_data();
    void outOfRangeNumbersAreRefused();
    void failedPartnerWriteLosesNothing();
    void followingLinksUsesTheShell();
    void followedCassetteLinkStartsSecondInstance();
};

void LinkEditingTest::oneWayLinkToCassetteItem() {
    UiEnvironment env(WorkPhase::IndexCreation);
    LinkWorld world(env);
    IndexItem target = At(5 * kSecond, "相手", "歌");
    target.channels = 1;
    target.state = 3;
    target.note = QStringLiteral("メモ");
    QVERIFY(WriteBytes(world.partner.indexFile("b1.wav"), IndexFileBytes({target})));
    const QByteArray partnerBefore = ReadBytes(world.partner.indexFile("b1.wav"));
    const QString link = "other\\t2.cassette/PB0" + *EncodeBase62(7, target.time) +
                         Description("相手", "歌", "MONO", "AVERAGE", "メモ");

    RunningApp run(world.own.path);
    EditFirstItem(run);
    env.dialogs.paths.push_back(world.partner.path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CChooseLocator& locator = Locator(dialog);
        [&] {
            QCOMPARE(locator.windowTitle(),
                     QStringLiteral("リンク先のインデックス項目を指定してください"));
            QCOMPARE(locator.helpText()->text(), CChooseLocator::kHelpNormal);
            QCOMPARE(locator.cassetteTitle()->text(), QStringLiteral("デモ カセット"));
            QVERIFY(locator.sideButton(0)->isChecked());
            QCOMPARE(locator.sideTitle()->text(), QStringLiteral("A面"));
            QCOMPARE(locator.audioFiles()->count(), 2);
            QCOMPARE(locator.audioFiles()->item(1)->text(), QStringLiteral("a2.wav"));
            QCOMPARE(locator.indexList()->topLevelItemCount(), 0);
            QVERIFY(!locator.oneWayButton()->isEnabled());
            QVERIFY(!locator.mutualButton()->isEnabled());
            locator.sideButton(1)->click();
            QCOMPARE(locator.sideTitle()->text(), QStringLiteral("B面"));
            QCOMPARE(locator.indexList()->topLevelItemCount(), 1);
            const QTreeWidgetItem* row = locator.indexList()->topLevelItem(0);
            for (int column = 0; column < 6; ++column)
                QCOMPARE(row->text(column), (QStringList{"0:00:05.0", "相手", "歌", "MONO",
                                                         "AVERAGE", "メモ"}[column]));
            locator.indexList()->selectRow(0);
            QVERIFY(locator.oneWayButton()->isEnabled());
            QVERIFY(locator.mutualButton()->isEnabled());
            locator.oneWayButton()->click();
        }();
        return locator.result();
    });
    CreateLinkFromNewLinkRow(run);
    QVERIFY(env.messages.shown.empty());
    QVERIFY(env.dialogs.dialogs.empty());
    QCOMPARE(env.dialogs.titles, QStringList{kLinkFileTitle});
    QCOMPARE(env.dialogs.filters, QStringList{LinkFileFilter(false)});
    QVERIFY(LinkFileFilter(false).startsWith(QStringLiteral("カセットファイル (*.cassette)")));
    PhaseViewControls& c = run.controls();
    QCOMPARE(ShownLinks(c), (QStringList{link, " NEW LINK "}));
    QCOMPARE(c.linksList->selectedRow(), 0);
    QCOMPARE(run.view().EditorLinks(), QStringList{link});
    QCOMPARE(run.view().selectedLinkRow(), -1);
    // One-way: the partner's file is as it was; the folder is remembered.
    QCOMPARE(ReadBytes(world.partner.indexFile("b1.wav")), partnerBefore);
    QCOMPARE(run.app().settings().openLink, StoredPath(world.partner.folder));

    // Provisional until >> WRITE LOCATOR.
    QVERIFY(run.state().index.at(0).links.isEmpty());
    QTest::mouseClick(c.writeLocator, Qt::LeftButton);
    QCOMPARE(run.state().index.at(0).links, QStringList{link});
    QVERIFY(run.close());
    QCOMPARE(ReadBytes(world.own.indexFile("a1.wav")),
             IndexFileBytes({At(kItemTime, "自分", "曲", {link})}));
    QCOMPARE(IniFile(env.settingsFile()).readString("openfile", "link"),
             StoredPath(world.partner.folder));
}

// Control puts every file first; a file that is no cassette is stored as its bare path, and a
// double click on " NEW LINK " inserts it at the end, shown as the user reads paths.
void LinkEditingTest::fileLinkWithControlFilterOrder() {
    UiEnvironment env(WorkPhase::IndexCreation);
    LinkWorld world(env);
    QDir().mkpath(env.work() + "/docs");
    QVERIFY(WriteBytes(env.work() + "/docs/note.txt", "x"));
    QDir().mkpath(env.appData() + "/elsewhere");
    QVERIFY(WriteBytes(env.appData() + "/elsewhere/photo.jpg", "x"));
    RunningApp run(world.own.path);
    EditFirstItem(run);
    env.keys.control = true;
    PhaseViewControls& c = run.controls();
    env.dialogs.paths.push_back(env.work() + "/docs/note.txt");
    DoubleClickRow(*c.linksList, 0);
    env.dialogs.paths.push_back(env.appData() + "/elsewhere/photo.jpg");
    DoubleClickRow(*c.linksList, 1);
    // "ここに新規リンク先を挿入" on the first link puts the next one before it.
    env.keys.control = false;
    env.dialogs.paths.push_back(env.work() + "/docs/note.txt");
    c.linksList->selectRow(0);
    QVERIFY(Choose(run.view().CreateLinkPopup(), QStringLiteral("ここに新規リンク先を挿入")));
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(env.dialogs.filters,
             (QStringList{LinkFileFilter(true), LinkFileFilter(true), LinkFileFilter(false)}));
    QVERIFY(LinkFileFilter(true).startsWith(QStringLiteral("すべてのファイル")));
    // The second dialog starts in the folder of the first file.
    QCOMPARE(env.dialogs.folders[1], env.work() + "/docs");
    const QString outside = StoredPath(env.appData() + "/elsewhere/photo.jpg");
    QCOMPARE(run.view().EditorLinks(), (QStringList{"docs\\note.txt", "docs\\note.txt", outside}));
    QCOMPARE(ShownLinks(c), (QStringList{"docs\\note.txt", "docs\\note.txt",
                                         env.appData() + "/elsewhere/photo.jpg", " NEW LINK "}));
    QCOMPARE(c.linksList->selectedRow(), 0);
}

void LinkEditingTest::mutualLinkAddedToTail() {
    UiEnvironment env(WorkPhase::IndexCreation);
    LinkWorld world(env);
    const QStringList existing{"x\\one.txt", "Z:\\abs\\two.txt",
                               "other\\t2.cassette/PA000000000 a / b / STEREO GOOD "};
    QList<IndexItem> partnerItems{At(kSecond, "前"), At(2 * kSecond, "相手", "歌", existing),
                                  At(4 * kSecond, "後")};
    QVERIFY(WriteBytes(world.partner.indexFile("a2.wav"), IndexFileBytes(partnerItems)));

    RunningApp run(world.own.path);
    EditFirstItem(run);
    PhaseViewControls& c = run.controls();
    // The back-link carries what the editor holds now, written or not.
    c.artist->setText(QStringLiteral("新しい名前"));
    c.stateChoice->setCurrentIndex(7);
    c.note->setText(QStringLiteral("n"));
    env.dialogs.paths.push_back(world.partner.path);
    QStringList chooserRows;
    bool okEnabledBeforeChoice = true;
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CChooseLocator& locator = Locator(dialog);
        locator.audioFiles()->setCurrentRow(1);
        locator.indexList()->selectRow(1);
        locator.mutualButton()->click();
        return locator.result();
    });
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        auto& chooser = dynamic_cast<CChooseLink&>(dialog);
        chooserRows = RowTexts(*chooser.list());
        chooserRows.prepend(chooser.windowTitle());
        okEnabledBeforeChoice = chooser.okButton()->isEnabled();
        chooser.list()->selectRow(3);
        chooser.okButton()->click();
        return chooser.result();
    });
    CreateLinkFromNewLinkRow(run);
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(chooserRows,
             (QStringList{"相手方リンクリストに挿入する場所を指定してください", "x\\one.txt",
                          "/abs/two.txt", existing[2], " ADD TO TAIL "}));
    QVERIFY(!okEnabledBeforeChoice);

    const QString back = "tapes\\t1.cassette/PA0" + *EncodeBase62(7, kItemTime) +
                         Description("新しい名前", "曲", "STEREO", "", "n");
    partnerItems[1].links << back;
    QCOMPARE(ReadBytes(world.partner.indexFile("a2.wav")), IndexFileBytes(partnerItems));
    const QString forward = "other\\t2.cassette/PA1" + *EncodeBase62(7, 2 * kSecond) +
                            Description("相手", "歌", "STEREO", "GOOD", "");
    QCOMPARE(run.view().EditorLinks(), QStringList{forward});

    // The back-link is final at once; the forward link goes with the cancelled edit.
    QTest::mouseClick(c.cancelLocator, Qt::LeftButton);
    QVERIFY(run.close());
    QCOMPARE(ReadBytes(world.partner.indexFile("a2.wav")), IndexFileBytes(partnerItems));
    QCOMPARE(ReadBytes(world.own.indexFile("a1.wav")),
             IndexFileBytes({At(kItemTime, "自分", "曲")}));
}

// Another process edits the partner's b1 index: a normal open fails with the hint to Shift;
// with Shift the items are read, no mutual link is offered, and an absent index is an empty
// list that is not created.
void LinkEditingTest::limitedModeWhileAnotherProcessHoldsIndex() {
    UiEnvironment env(WorkPhase::IndexCreation);
    LinkWorld world(env);
    const IndexItem target = At(7 * kSecond, "相手");
    QVERIFY(WriteBytes(world.partner.indexFile("b1.wav"), IndexFileBytes({target})));
    LockHolder holder(world.partner.indexFile("b1.wav"));
    QVERIFY(holder.holding());

    RunningApp run(world.own.path);
    EditFirstItem(run);
    env.dialogs.paths.push_back(world.partner.path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CChooseLocator& locator = Locator(dialog);
        locator.sideButton(1)->click();
        return locator.result();
    });
    CreateLinkFromNewLinkRow(run);
    QCOMPARE(env.messages.texts(), QStringList{kLinkTargetUnreadableMessage});
    QCOMPARE(run.view().EditorLinks(), QStringList());
    QVERIFY(QFile::exists(world.partner.indexFile("a1.wav"))); // a normal open creates it

    env.keys.shift = true;
    QVERIFY(QFile::remove(world.partner.indexFile("a1.wav")));
    env.dialogs.paths.push_back(world.partner.path);
    bool mutualEverEnabled = true;
    int rowsOfAbsentIndex = -1;
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CChooseLocator& locator = Locator(dialog);
        [&] {
            QCOMPARE(locator.helpText()->text(), CChooseLocator::kHelpLimited);
            rowsOfAbsentIndex = locator.indexList()->topLevelItemCount();
            locator.audioFiles()->setCurrentRow(1);
            QCOMPARE(locator.indexList()->topLevelItemCount(), 0);
            locator.sideButton(1)->click();
            QCOMPARE(locator.indexList()->topLevelItemCount(), 1);
            locator.indexList()->selectRow(0);
            mutualEverEnabled = locator.mutualButton()->isEnabled();
            QVERIFY(locator.oneWayButton()->isEnabled());
            locator.oneWayButton()->click();
        }();
        return locator.result();
    });
    CreateLinkFromNewLinkRow(run);
    QCOMPARE(env.messages.texts(), QStringList{kLinkTargetUnreadableMessage});
    QCOMPARE(rowsOfAbsentIndex, 0);
    QVERIFY(!mutualEverEnabled);
    QVERIFY(!QFile::exists(world.partner.indexFile("a1.wav")));
    QVERIFY(!QFile::exists(world.partner.indexFile("a2.wav")));
    QCOMPARE(run.view().EditorLinks(),
             QStringList{"other\\t2.cassette/PB0" + *EncodeBase62(7, target.time) +
                         Description("相手", "", "STEREO", "GOOD", "")});
}

void LinkEditingTest::outOfRangeNumbersAreRefused_data() {
    QTest::addColumn<int>("audioFile");
    QTest::addColumn<MediaTime>("time");
    QTest::addColumn<bool>("refused");
    const MediaTime limit = 3'521'614'606'208; // 62^7
    QTest::newRow("audio file 61") << 61 << MediaTime(0) << false;
    QTest::newRow("audio file 62") << 62 << MediaTime(0) << true;
    QTest::newRow("TIME 62^7 - 1") << 0 << limit - 1 << false;
    QTest::newRow("TIME 62^7") << 0 << limit << true;
}

void LinkEditingTest::outOfRangeNumbersAreRefused() {
    QFETCH(int, audioFile);
    QFETCH(MediaTime, time);
    QFETCH(bool, refused);
    UiEnvironment env(WorkPhase::IndexCreation);
    LinkWorld world(env);
    // A partner whose side A has 63 audio files; only the chosen one has an index.
    CassetteRecord many;
    for (int k = 0; k < 63; ++k)
        many.sides[0].audioFiles << QStringLiteral("f%1.wav").arg(k);
    const QString manyPath = env.work() + "/many.cassette";
    QVERIFY(WriteCassette(manyPath, many));
    QVERIFY(WriteBytes(env.work() + QStringLiteral("/many.f%1.index").arg(audioFile),
                       IndexFileBytes({At(time, "x")})));
    RunningApp run(world.own.path);
    EditFirstItem(run);
    env.dialogs.paths.push_back(manyPath);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CChooseLocator& locator = Locator(dialog);
        locator.audioFiles()->setCurrentRow(audioFile);
        locator.indexList()->selectRow(0);
        locator.oneWayButton()->click();
        return locator.result();
    });
    CreateLinkFromNewLinkRow(run);
    QCOMPARE(env.messages.texts(), refused ? QStringList{kLinkOutOfRangeMessage} : QStringList());
    QCOMPARE(run.view().EditorLinks().size(), refused ? 0 : 1);
    QCOMPARE(run.view().selectedLinkRow(), -1);
}

// The partner's save fails at its last step: the message, no forward link, the partner's file
// whole as it was, and the item being edited still there with what was typed.
void LinkEditingTest::failedPartnerWriteLosesNothing() {
    UiEnvironment env(WorkPhase::IndexCreation);
    LinkWorld world(env);
    const QList<IndexItem> partnerItems{At(kSecond, "一"), At(2 * kSecond, "二")};
    QVERIFY(WriteBytes(world.partner.indexFile("b1.wav"), IndexFileBytes(partnerItems)));
    RunningApp run(world.own.path);
    EditFirstItem(run);
    PhaseViewControls& c = run.controls();
    env.dialogs.paths.push_back(env.work() + "/other/a1.wav");
    CreateLinkFromNewLinkRow(run); // a file link first
    c.title->setText(QStringLiteral("打ちかけ"));
    env.dialogs.paths.push_back(world.partner.path);
    env.dialogs.dialogs.push_back([&](QDialog& dialog) {
        CChooseLocator& locator = Locator(dialog);
        locator.sideButton(1)->click();
        locator.indexList()->selectRow(1);
        ScriptedSaveFaults faults(SaveStep::Rename, 1, EIO);
        locator.mutualButton()->click();
        return locator.result();
    });
    CreateLinkFromNewLinkRow(run);
    QCOMPARE(env.messages.texts(), QStringList{kWriteFailureMessage});
    QCOMPARE(ReadBytes(world.partner.indexFile("b1.wav")), IndexFileBytes(partnerItems));
    // No temporary file is left; t2.a1.index is the side A index the dialog opened first.
    QCOMPARE(
        QDir(world.partner.folder).entryList(QDir::Files, QDir::Name),
        (QStringList{"a1.wav", "a2.wav", "b1.wav", "t2.a1.index", "t2.b1.index", "t2.cassette"}));
    QVERIFY(run.state().editedItem.has_value());
    QCOMPARE(c.title->text(), QStringLiteral("打ちかけ"));
    QCOMPARE(run.view().EditorLinks(), QStringList{"other\\a1.wav"});
    QTest::mouseClick(c.writeLocator, Qt::LeftButton);
    QVERIFY(run.close());
    QCOMPARE(ReadBytes(world.own.indexFile("a1.wav")),
             IndexFileBytes({At(kItemTime, "自分", "打ちかけ", {"other\\a1.wav"})}));
}

void LinkEditingTest::followingLinksUsesTheShell() {
    UiEnvironment env(WorkPhase::PlaybackTest);
    LinkWorld world(env, QStringLiteral("my tapes"));
    QDir().mkpath(env.work() + "/docs");
    QVERIFY(WriteBytes(env.work() + "/docs/read me.txt", "x"));
    const QString reference = "my tapes\\t2.cassette/PB0000A0B0";
    const QStringList links{reference + " 相手 / 歌 / STEREO GOOD ", "docs\\read me.txt",
                            "my tapes\\t2.cassette", "docs\\gone.txt",
                            StoredPath(env.work()) + "\\docs\\read me.txt"};
    QVERIFY(
        WriteBytes(world.own.indexFile("a1.wav"), IndexFileBytes({At(kItemTime, "", "", links)})));
    RunningApp run(world.own.path);
    PhaseViewControls& c = run.controls();
    c.indexList->selectRow(0);
    QCOMPARE(c.linksList->topLevelItemCount(), int(links.size()));

    c.linksList->selectRow(0);
    QVERIFY(Choose(run.view().CreateLinkPopup(), QStringLiteral("リンク先を参照する")));
    QCOMPARE(env.shell.started.size(), size_t(1));
    QCOMPARE(env.shell.started[0], (QStringList{OwnProgramPath(), '"' + reference + '"'}));
    QCOMPARE(run.view().selectedLinkRow(), -1);
    // Links without '/' are files, a cassette file too; the double click follows them.
    for (int row : {1, 2, 4})
        DoubleClickRow(*c.linksList, row);
    QCOMPARE(env.shell.opened, (QStringList{env.work() + "/docs/read me.txt", world.partner.path,
                                            env.work() + "/docs/read me.txt"}));
    QCOMPARE(env.shell.started.size(), size_t(1));
    QVERIFY(env.messages.shown.empty());

    DoubleClickRow(*c.linksList, 3); // a file that is gone
    env.shell.succeed = false;
    DoubleClickRow(*c.linksList, 0); // a start that fails
    QCOMPARE(env.messages.texts(), (QStringList{kLinkNotFoundMessage, kLinkNotFoundMessage}));
    QCOMPARE(env.shell.opened.size(), qsizetype(3));
    QCOMPARE(env.shell.started.size(), size_t(2));
    QCOMPARE(run.view().selectedLinkRow(), -1);
}

// Ends a process that is not this one's child, and waits until it is gone.
class ProcessEnder {
public:
    ~ProcessEnder() { end(); }
    void watch(qint64 pid) { pid_ = pid; }
    bool end() {
        if (pid_ <= 0)
            return true;
        ::kill(pid_t(pid_), SIGTERM);
        const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(pid_);
        // Gone, or a zombie that waits for whoever adopted it (its cmdline is then empty).
        const bool ended = QTest::qWaitFor([&] { return ReadBytes(cmdline).isEmpty(); }, 20000);
        pid_ = 0;
        return ended;
    }

private:
    qint64 pid_ = 0;
};

// For real: the link's cassette lies in a folder with a space; the started instance opens it
// at the item's side, audio file and position in the link-target phase (PlaybackTest), plays,
// and holds none of the first instance's files. The test ends both programs.
void LinkEditingTest::followedCassetteLinkStartsSecondInstance() {
    UiEnvironment env(WorkPhase::IndexCreation);
    env.useRealTimeSink();
    const DemoCassette& own = env.demo();
    const DemoCassette partner = MakeDemoCassette(env.work() + "/other tapes", "t 2", 60);
    const MediaTime target = 3 * kSecond;
    const QString reference = *BuildCassetteReference(partner.stored, 'P', 1, 0, target);
    QVERIFY(WriteBytes(partner.indexFile("b1.wav"), IndexFileBytes({At(target, "相手")})));
    QVERIFY(WriteBytes(own.indexFile("a1.wav"),
                       IndexFileBytes({At(kSecond, "", "", {reference + " x"})})));
    InstallShellSeam(&DesktopShellSeam());
    SetOwnProgramPath(QStringLiteral(REELHOUSE_PROGRAM));

    RunningApp run(own.path);
    EditFirstItem(run);
    run.controls().linksList->selectRow(0);
    QVERIFY(Choose(run.view().CreateLinkPopup(), QStringLiteral("リンク先を参照する")));
    SetOwnProgramPath(QString());
    QVERIFY(env.messages.shown.empty());

    ProcessEnder second;
    const QStringList arguments{'"' + reference + '"'};
    QList<qint64> found;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(found = ProcessesRunning(QStringLiteral(REELHOUSE_PROGRAM), arguments)).isEmpty(), 10000);
    QCOMPARE(found.size(), 1);
    const qint64 pid = found[0];
    second.watch(pid);
    QTRY_VERIFY_WITH_TIMEOUT(HoldsOpen(pid, partner.folder + "/b1.wav") &&
                                 HoldsOpen(pid, partner.indexFile("b1.wav")),
                             30000);
    QVERIFY(!HoldsOpen(pid, own.folder + "/a1.wav"));
    QVERIFY(!HoldsOpen(pid, own.indexFile("a1.wav")));
    QTest::qWait(500);
    QVERIFY(second.end());

    // Its close wrote where it was: side B, audio file 0, a position from the item's on, in
    // the PlaybackTest phase (it started reading IndexCreation from the settings).
    const IniFile ini(env.settingsFile());
    QCOMPARE(ini.readInt("initialize", "workphase", -1), int(WorkPhase::PlaybackTest));
    const QString place = ini.readString("reproduction", "command");
    const QString prefix = partner.stored + "/ B0";
    QVERIFY2(place.startsWith(prefix), qPrintable(place));
    const auto position = DecodeBase62(7, place.mid(prefix.size()));
    QVERIFY(position.has_value());
    QVERIFY2(*position >= target && *position < 60 * kSecond, qPrintable(place));
    QVERIFY(run.close());
}

QTEST_MAIN(LinkEditingTest)
#include "LinkEditingTest.moc"

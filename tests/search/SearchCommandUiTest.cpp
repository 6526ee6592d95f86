// The search command on the running program: インデックス > 検索(&F) opens the conditions
// dialog, the result window searches while the main window plays and holds an index file open
// for editing, opening a hit stops this instance's playback, and the main window's close
// destroys the result window, which keeps its layout in the settings.
#include "UiTestKit.h"
#include "platform/IniFile.h"
#include "platform/LockedFile.h"
#include "search/CFindSet.h"
#include "search/FindCommand.h"
#include "search/SampleCollection.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace reelhouse;
using namespace reelhouse::testing;

class SearchCommandUiTest : public QObject {
    Q_OBJECT

private slots:
    void searchesWhileTheMainWindowPlaysAndEdits();
};

void SearchCommandUiTest::searchesWhileTheMainWindowPlaysAndEdits() {
    UiEnvironment env(WorkPhase::IndexCreation);
    env.useRealTimeSink();
    const DemoCassette& demo = env.demo();
    QFile index(demo.indexFile("a1.wav"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(IndexFileBytes({TestItem(0, "編集中の歌手", "編集中の曲", 0, ""),
                                TestItem(20'000'000, "別の歌手", "別の曲", 0, "")}));
    index.close();
    RackData rack;
    rack.drawers[2].places[4].path = demo.stored;
    QVERIFY(WriteTestRack(env.dataFolder(), rack));

    RunningApp run(demo.path);
    QCOMPARE(run.state().phase, WorkPhase::IndexCreation);
    // The index-creation phase holds the index file against other writers.
    LockedFile probe;
    QVERIFY(!probe.open(demo.indexFile("a1.wav"), OpenMode::EditKeep));
    run.app().transport().Play();
    QTRY_COMPARE(run.state().graph.QueryTransportState(), TransportState::Playing);

    env.dialogs.dialogs.push_back([](QDialog& dialog) {
        auto& set = static_cast<CFindSet&>(dialog);
        set.searchString()->setText(QStringLiteral("編集中"));
        set.okButton()->click();
        return dialog.result();
    });
    const MainFrameMenus& menus = run.frame().menus();
    emit menus.index->aboutToShow();
    QVERIFY(menus.search->isEnabled());
    menus.search->trigger();
    QPointer<CFindResult> window = run.frame().findCommand().resultWindow();
    QVERIFY(window);
    QVERIFY(!window->parentWidget()); // a top-level window of its own
    QTRY_VERIFY(!window->searching() && window->rows().rowCount() == 1);
    QCOMPARE(window->rows().index(0, 3).data().toString(), QStringLiteral("編集中の曲"));
    QCOMPARE(window->rows().index(0, 7).data().toString(), QStringLiteral("メイン カセットラック"));
    QCOMPARE(run.state().graph.QueryTransportState(), TransportState::Playing);
    QVERIFY(env.messages.shown.empty());

    window->list()->selectRow(0);
    QTest::keyClick(window->list(), Qt::Key_Return);
    QCOMPARE(int(env.shell.started.size()), 1);
    QCOMPARE(env.shell.started[0].value(1), demo.stored + "/PA00000000");
    QTRY_VERIFY(run.state().graph.QueryTransportState() != TransportState::Playing);

    QVERIFY(run.close());
    QVERIFY(!window);
    const IniFile settings(env.settingsFile());
    QCOMPARE(settings.readInt("find", "column1", 0), 45);
    QVERIFY(settings.readInt("find", "right", -1) > settings.readInt("find", "left", -1));
    QCOMPARE(settings.readString("find", "string"), QStringLiteral("$編集中$"));
}

QTEST_MAIN(SearchCommandUiTest)
#include "SearchCommandUiTest.moc"

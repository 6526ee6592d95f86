// The error check's repairs with a real process killed at random moments: reelhouse-cli check
// rewrites an index file, the main rack file and a minirack's data file, and is killed with
// SIGKILL again and again while it does. After each kill every one of those files must be its
// old content or its repaired content, byte for byte.
#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "racks/RackFiles.h"
#include "racks/RackStorage.h"
#include "support/MemoryFiles.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <random>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

struct KillTally {
    int old = 0;     // the content before the check
    int renewed = 0; // the repaired content
    int damaged = 0; // anything else
};

class RepairKillTest : public ::testing::Test {
protected:
    // What a killed process leaves is in the page cache whatever the file system; a folder in
    // memory, where there is one, spares the rounds the disk's syncs.
    QTemporaryDir root{(QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath()) +
                       "/reelhouse-XXXXXX"};
    QString data = root.path() + "/リールハウス";
    QString tapes = root.path() + "/tapes";
    QStringList files; // the files the check repairs, in the order it writes them

    // t1.cassette, filed by its absolute path under a COMMON PATH in the main rack and in a
    // minirack; its index holds many absolute links, each made relative by the check.
    void makeCollection() {
        ASSERT_TRUE(QDir().mkpath(tapes));
        ASSERT_TRUE(QDir().mkpath(MinirackFolderPath(data, "ジャズ")));
        ASSERT_TRUE(IniFile(data + "/リールハウス.ini")
                        .writeString("initialize", "commonpath", StoredPath(tapes)));
        const QString t1 = StoredPath(tapes) + "\\t1.cassette";
        CassetteRecord cassette;
        cassette.title = "テープ1";
        cassette.sides[0].audioFiles = {"01.wav"};
        ASSERT_TRUE(WriteBytes(NativePath(t1), WriteToMemory(cassette, WriteCassetteFile).value()));
        ASSERT_TRUE(WriteBytes(tapes + "/01.wav", "x"));
        ASSERT_TRUE(WriteBytes(tapes + "/notes.txt", "x"));
        QList<IndexItem> items;
        for (int i = 0; i < 4000; ++i) {
            IndexItem item;
            item.time = i * 10'000'000LL;
            item.artist = QString::number(i);
            item.links = {StoredPath(tapes) + "\\notes.txt"};
            items.append(item);
        }
        RackData rack;
        rack.drawers[0].places[0] = {0, t1, "テープ1"};
        MinirackData jazz = NewMinirack("ジャズ", 2);
        jazz.places[0] = {0, t1, "テープ1"};
        files = {NativePath(IndexFilePath(t1, "01.wav")), RackFilePath(data),
                 MinirackDataPath(data, "ジャズ")};
        ASSERT_TRUE(WriteBytes(files[0], WriteToMemory(items, WriteIndexItems).value()));
        ASSERT_TRUE(WriteBytes(files[1], WriteToMemory(rack, WriteRackData).value()));
        ASSERT_TRUE(WriteBytes(files[2], WriteToMemory(jazz, WriteMinirackData).value()));
        ASSERT_TRUE(WriteBytes(MinirackListPath(data),
                               WriteToMemory(QStringList{"ジャズ"}, WriteMinirackList).value()));
    }

    void startCheck(QProcess& check) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("AppData", root.path());
        check.setProcessEnvironment(environment);
        check.start(REELHOUSE_CLI, {"check"});
        ASSERT_TRUE(check.waitForStarted(20'000));
    }

    QList<QByteArray> contents() const {
        QList<QByteArray> bytes;
        for (const QString& file : files)
            bytes.append(ReadBytes(file));
        return bytes;
    }
    void restore(const QList<QByteArray>& bytes) const {
        for (qsizetype k = 0; k < files.size(); ++k)
            ASSERT_TRUE(WriteBytes(files[k], bytes[k]));
    }
};

} // namespace

TEST_F(RepairKillTest, AKillDuringTheRepairsLeavesEachFileOldOrNew) {
    makeCollection();
    const QList<QByteArray> before = contents();
    // One whole run, timed from the start of the process: the repaired contents, and the span
    // the kills are spread over.
    QElapsedTimer timer;
    timer.start();
    {
        QProcess check;
        startCheck(check);
        ASSERT_TRUE(check.waitForFinished(60'000));
        ASSERT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    }
    const qint64 span = timer.nsecsElapsed() / 1000;
    const QList<QByteArray> after = contents();
    for (qsizetype k = 0; k < files.size(); ++k)
        ASSERT_NE(after[k], before[k]) << files[k].toStdString();

    const unsigned seed = std::random_device()();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> delay(0, span + span / 4);
    std::vector<KillTally> tallies(files.size());
    const int rounds = 120;
    for (int round = 0; round < rounds; ++round) {
        restore(before);
        QProcess check;
        startCheck(check);
        QThread::usleep(delay(random));
        check.kill();
        check.waitForFinished(20'000);
        const QList<QByteArray> left = contents();
        for (qsizetype k = 0; k < files.size(); ++k) {
            if (left[k] == before[k])
                ++tallies[k].old;
            else if (left[k] == after[k])
                ++tallies[k].renewed;
            else
                ++tallies[k].damaged;
        }
    }
    for (qsizetype k = 0; k < files.size(); ++k) {
        const KillTally& tally = tallies[k];
        std::printf("%s: %d old, %d repaired, %d damaged\n",
                    QFileInfo(files[k]).fileName().toUtf8().constData(), tally.old, tally.renewed,
                    tally.damaged);
        EXPECT_EQ(tally.damaged, 0) << files[k].toStdString();
    }
    // Kills landed before the first repair and after the last.
    EXPECT_GT(tallies.front().old, 0);
    EXPECT_GT(tallies.back().renewed, 0);
}

// Saves of index, command and cassette files with real processes: a process killed at random
// moments while it saves, and a process that edits and saves while another tries to open the same
// file for editing. The saving process is save_loop (SaveLoop.cpp).
#include "SaveLoopContent.h"
#include "platform/LockedFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <random>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// The file each kind saves, named as the program names it.
const char* FileName(LoopKind kind) {
    const char* const names[] = {"t1.01.index", "t1.01.command", "t1.cassette", "リールハウス.rack",
                                 "cassettes.data"};
    return names[int(kind)];
}

constexpr LoopKind kLoopKinds[] = {LoopKind::Index, LoopKind::Command, LoopKind::Cassette,
                                   LoopKind::Rack, LoopKind::Minirack};

// Starts save_loop on a file and waits until it holds the file open for editing.
bool StartSaveLoop(QProcess& loop, LoopKind kind, const QString& path, int seconds = 0) {
    QStringList arguments = {LoopKindName(kind), path};
    if (seconds > 0)
        arguments.append(QString::number(seconds));
    loop.start(QStringLiteral(SAVE_LOOP), arguments);
    return loop.waitForReadyRead(20'000) && loop.readLine().trimmed() == "ready";
}

// How long save_loop takes from reporting that it is ready to the end of its first save, as
// seen from here (the longest of a few runs), in microseconds.
qint64 FirstSaveTime(LoopKind kind, const QString& path) {
    const QByteArray first = LoopBytes(kind, 1);
    qint64 longest = 0;
    for (int run = 0; run < 3; ++run) {
        QProcess loop;
        if (!StartSaveLoop(loop, kind, path))
            return -1;
        QElapsedTimer timer;
        timer.start();
        while (ReadBytes(path) != first && timer.elapsed() < 1000)
            QThread::usleep(100); // leaves the processor to the saving process
        longest = std::max(longest, timer.nsecsElapsed() / 1000);
        loop.kill();
        loop.waitForFinished(20'000);
        WriteBytes(path, LoopBytes(kind, 0));
    }
    return longest;
}

struct KillTally {
    int kills = 0;
    int old = 0;     // the content before the save that was under way
    int renewed = 0; // the content that save wrote
    int damaged = 0; // anything else
};

} // namespace

class CrashSafeSaveTest : public ::testing::Test {
protected:
    // What a killed process leaves is in the page cache whatever the file system; a folder in
    // memory, where there is one, spares the rounds the disk's syncs.
    QTemporaryDir dir{(QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath()) +
                      "/reelhouse-XXXXXX"};

    // Kills save_loop at a random moment of its first saves, again and again; after each kill
    // the file must be one of the two contents, byte for byte.
    KillTally KillWhileSaving(LoopKind kind, int rounds, std::mt19937& random) {
        const QString path = dir.filePath(QString::fromUtf8(FileName(kind)));
        const QByteArray contents[] = {LoopBytes(kind, 0), LoopBytes(kind, 1)};
        EXPECT_TRUE(WriteBytes(path, contents[0]));
        // About half of the kills land before the first save's rename, the others after it.
        const qint64 span = 2 * FirstSaveTime(kind, path);
        EXPECT_GT(span, 0);
        std::uniform_int_distribution<qint64> delay(0, span);
        KillTally tally;
        QByteArray before = contents[0];
        for (int round = 0; round < rounds; ++round) {
            QProcess loop;
            if (!StartSaveLoop(loop, kind, path)) {
                ADD_FAILURE() << "save_loop did not start";
                break;
            }
            QThread::usleep(delay(random));
            loop.kill();
            loop.waitForFinished(20'000);
            ++tally.kills;
            const QByteArray after = ReadBytes(path);
            if (after == before)
                ++tally.old;
            else if (after == contents[0] || after == contents[1])
                ++tally.renewed;
            else
                ++tally.damaged;
            before = after;
        }
        return tally;
    }
};

// A process killed with SIGKILL at any moment of a save leaves the old file or the new one,
// never an empty or cut file: index and command files, and the rack and minirack files as the
// rack windows save them.
TEST_F(CrashSafeSaveTest, AKillDuringASaveLeavesTheOldOrTheNewFile) {
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    // The rounds mostly wait for processes to start and end, so the kinds run side by side.
    const int rounds = 250;
    std::future<KillTally> tallies[std::size(kLoopKinds)];
    for (LoopKind kind : kLoopKinds) {
        tallies[int(kind)] = std::async(std::launch::async, [this, kind, seed] {
            std::mt19937 random(seed + unsigned(kind));
            return KillWhileSaving(kind, rounds, random);
        });
    }
    KillTally total;
    for (LoopKind kind : kLoopKinds) {
        const KillTally tally = tallies[int(kind)].get();
        std::printf("%s: %d kills, %d damaged (%d before the rename, %d after)\n",
                    LoopKindName(kind), tally.kills, tally.damaged, tally.old, tally.renewed);
        EXPECT_EQ(tally.kills, rounds);
        EXPECT_EQ(tally.damaged, 0) << LoopKindName(kind);
        // Both sides of the rename were hit, so the moments around it were too.
        EXPECT_GT(tally.old, 0) << LoopKindName(kind);
        EXPECT_GT(tally.renewed, 0) << LoopKindName(kind);
        total.kills += tally.kills;
        total.damaged += tally.damaged;
    }
    std::printf("%d kills, %d damaged\n", total.kills, total.damaged);
    // What a killed save leaves is at most its own temporary file, which the next save reuses.
    EXPECT_LE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
              2 * qsizetype(std::size(kLoopKinds)));
}

// While one process edits an index file and saves it again and again, another can never open
// it for editing, including in the moments around each save's rename; once the editor has
// closed the file, it can.
TEST_F(CrashSafeSaveTest, NoOtherProcessOpensAFileForEditingWhileItsEditorSaves) {
    const QString path = dir.filePath("t1.01.index");
    QProcess editor;
    ASSERT_TRUE(StartSaveLoop(editor, LoopKind::Index, path, 3));
    long attempts = 0;
    long opened = 0;
    // The editor reports its number of saves when it stops saving, and holds the file until
    // its input closes.
    while (!editor.canReadLine() && editor.state() == QProcess::Running) {
        for (int i = 0; i < 200; ++i) {
            LockedFile intruder;
            opened += intruder.open(path, OpenMode::EditKeep);
            ++attempts;
        }
        editor.waitForReadyRead(0);
    }
    const long saves = editor.readLine().trimmed().toLong();
    editor.closeWriteChannel();
    ASSERT_TRUE(editor.waitForFinished(20'000));
    ASSERT_EQ(editor.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(editor.exitCode(), 0);
    std::printf("%ld saves, %ld attempts to open, %ld opened\n", saves, attempts, opened);
    EXPECT_EQ(opened, 0);
    EXPECT_GT(saves, 10);
    EXPECT_GT(attempts, saves * 10);
    LockedFile after;
    EXPECT_TRUE(after.open(path, OpenMode::EditKeep));
    EXPECT_TRUE(ReadBytes(path) == LoopBytes(LoopKind::Index, 0) ||
                ReadBytes(path) == LoopBytes(LoopKind::Index, 1));
}

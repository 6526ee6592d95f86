#include "platform/LockedFile.h"

#include "TestFiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;
using reelhouse::testing::ReadBytes;
using reelhouse::testing::WriteBytes;

class LockedFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("t1.01.index"));

    // Runs the probe in another process and tells whether its open succeeded.
    bool probeOpens(const char* mode) {
        QProcess probe;
        probe.start(QStringLiteral(LOCK_PROBE), {path, QString::fromLatin1(mode)});
        EXPECT_TRUE(probe.waitForFinished(20000));
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        return probe.exitCode() == 0;
    }

    // Starts a probe that holds the file open in the given mode until told to let go.
    void startHolder(QProcess& holder, const char* mode) {
        holder.start(QStringLiteral(LOCK_PROBE), {path, QString::fromLatin1(mode), "hold"});
        ASSERT_TRUE(holder.waitForReadyRead(20000));
        ASSERT_EQ(holder.readAll().trimmed(), "open");
    }
};

TEST_F(LockedFileTest, TwoEditingOpensInOneProcessExcludeEachOther) {
    LockedFile first;
    ASSERT_TRUE(first.open(path, OpenMode::EditKeep));
    for (OpenMode mode : {OpenMode::EditKeep, OpenMode::EditTruncate}) {
        LockedFile second;
        EXPECT_FALSE(second.open(path, mode));
        EXPECT_FALSE(second.isOpen());
    }
    LockedFile reader;
    EXPECT_TRUE(reader.open(path, OpenMode::ReadShared));
    first.close();
    LockedFile third;
    EXPECT_TRUE(third.open(path, OpenMode::EditTruncate));
}

TEST_F(LockedFileTest, RefusedTruncatingOpenLeavesTheHoldersBytes) {
    LockedFile holder;
    ASSERT_TRUE(holder.open(path, OpenMode::EditKeep));
    ASSERT_EQ(holder.device().write("content"), 7);
    ASSERT_TRUE(holder.device().flush());
    LockedFile intruder;
    EXPECT_FALSE(intruder.open(path, OpenMode::EditTruncate));
    EXPECT_EQ(ReadBytes(path), "content");
}

TEST_F(LockedFileTest, ModesCreateKeepOrTruncate) {
    LockedFile file;
    EXPECT_FALSE(file.open(path, OpenMode::ReadShared)); // must exist
    ASSERT_TRUE(file.open(path, OpenMode::EditKeep));    // created
    EXPECT_TRUE(QFileInfo::exists(path));
    file.device().write("abc");
    file.close();

    ASSERT_TRUE(file.open(path, OpenMode::EditKeep));
    EXPECT_EQ(file.device().readAll(), "abc");
    ASSERT_TRUE(file.truncate());
    file.device().write("z");
    file.close();
    EXPECT_EQ(ReadBytes(path), "z");

    ASSERT_TRUE(file.open(path, OpenMode::EditTruncate));
    EXPECT_EQ(file.device().size(), 0);
    file.close();
    EXPECT_FALSE(file.isOpen());

    ASSERT_TRUE(WriteBytes(path, "read me"));
    ASSERT_TRUE(file.open(path, OpenMode::ReadShared));
    EXPECT_EQ(file.device().readAll(), "read me");
    EXPECT_FALSE(file.device().isWritable());
}

TEST_F(LockedFileTest, UnopenableLocationsFail) {
    LockedFile file;
    EXPECT_FALSE(file.open(dir.filePath("missing/x.index"), OpenMode::EditKeep));
    EXPECT_FALSE(file.open(dir.path(), OpenMode::EditKeep)); // a folder
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.truncate());
    EXPECT_FALSE(file.device().isOpen());
}

TEST_F(LockedFileTest, AnotherProcessIsExcludedWhileThisOneEdits) {
    LockedFile editor;
    ASSERT_TRUE(editor.open(path, OpenMode::EditKeep));
    EXPECT_FALSE(probeOpens("keep"));
    EXPECT_FALSE(probeOpens("truncate"));
    EXPECT_TRUE(probeOpens("read"));
    editor.close();
    EXPECT_TRUE(probeOpens("keep"));
}

TEST_F(LockedFileTest, ThisProcessIsExcludedWhileAnotherEdits) {
    QProcess holder;
    startHolder(holder, "keep");
    LockedFile file;
    EXPECT_FALSE(file.open(path, OpenMode::EditKeep));
    EXPECT_TRUE(file.open(path, OpenMode::ReadShared));
    file.close();
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_TRUE(file.open(path, OpenMode::EditKeep));
}

TEST_F(LockedFileTest, LockEndsWithAKilledHolder) {
    QProcess holder;
    startHolder(holder, "truncate");
    LockedFile file;
    EXPECT_FALSE(file.open(path, OpenMode::EditTruncate));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_TRUE(file.open(path, OpenMode::EditTruncate));
}

TEST_F(LockedFileTest, ReadingHoldersDoNotExclude) {
    ASSERT_TRUE(WriteBytes(path, "x"));
    QProcess holder;
    startHolder(holder, "read");
    LockedFile file;
    EXPECT_TRUE(file.open(path, OpenMode::EditKeep));
    holder.closeWriteChannel();
    holder.waitForFinished(20000);
}

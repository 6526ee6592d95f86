#include "platform/LockedFile.h"

#include "platform/CrashSafeWriter.h"
#include "support/ScriptedSaveFaults.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace reelhouse;
using reelhouse::testing::ReadBytes;
using reelhouse::testing::ScriptedSaveFaults;
using reelhouse::testing::WriteBytes;

namespace {

ContentWriter Content(const QByteArray& bytes) {
    return [bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); };
}

} // namespace

class LockedFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("t1.01.index"));

    // Runs the probe in another process and tells whether its open succeeded. A probe that
    // does not end within the guard's time fails the test instead of hanging it.
    bool probeOpens(const char* mode, const QString& target = QString()) {
        QProcess probe;
        probe.start(QStringLiteral(LOCK_PROBE),
                    {target.isEmpty() ? path : target, QString::fromLatin1(mode)});
        const bool ended = probe.waitForFinished(10000);
        EXPECT_TRUE(ended) << "the open of " << mode << " hangs";
        if (!ended) {
            probe.kill();
            probe.waitForFinished();
        }
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        return ended && probe.exitCode() == 0;
    }

    // Starts a probe that holds the file open in the given mode until told to let go.
    void startHolder(QProcess& holder, const char* mode) {
        holder.start(QStringLiteral(LOCK_PROBE), {path, QString::fromLatin1(mode), "hold"});
        ASSERT_TRUE(holder.waitForReadyRead(20000));
        ASSERT_EQ(holder.readAll().trimmed(), "open");
    }

    QStringList folderEntries() {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(LockedFileTest, TwoEditingOpensInOneProcessExcludeEachOther) {
    LockedFile first;
    ASSERT_TRUE(first.open(path, OpenMode::EditKeep));
    LockedFile second;
    EXPECT_FALSE(second.open(path, OpenMode::EditKeep));
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.errorString(), "open for editing elsewhere");
    LockedFile reader;
    EXPECT_TRUE(reader.open(path, OpenMode::ReadShared));
    first.close();
    LockedFile third;
    EXPECT_TRUE(third.open(path, OpenMode::EditKeep));
}

TEST_F(LockedFileTest, RefusedEditingOpenLeavesTheHoldersBytes) {
    LockedFile holder;
    ASSERT_TRUE(holder.open(path, OpenMode::EditKeep));
    ASSERT_TRUE(holder.save(Content("content")));
    LockedFile intruder;
    EXPECT_FALSE(intruder.open(path, OpenMode::EditKeep));
    EXPECT_FALSE(SaveWholeFile(path, Content("intruder")));
    EXPECT_EQ(ReadBytes(path), "content");
}

TEST_F(LockedFileTest, ModesCreateKeepOrRead) {
    LockedFile file;
    EXPECT_FALSE(file.open(path, OpenMode::ReadShared)); // must exist
    ASSERT_TRUE(file.open(path, OpenMode::EditKeep));    // created
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(file.device().size(), 0);
    ASSERT_TRUE(file.save(Content("abc")));
    file.close();
    EXPECT_FALSE(file.isOpen());

    ASSERT_TRUE(file.open(path, OpenMode::EditKeep));
    EXPECT_EQ(file.device().readAll(), "abc");
    EXPECT_EQ(file.device().write("x"), -1); // an editing open changes the file only by saving
    file.close();
    EXPECT_EQ(ReadBytes(path), "abc");

    ASSERT_TRUE(WriteBytes(path, "read me"));
    ASSERT_TRUE(file.open(path, OpenMode::ReadShared));
    EXPECT_EQ(file.device().readAll(), "read me");
    EXPECT_FALSE(file.device().isWritable());
    EXPECT_FALSE(file.save(Content("no"))); // a reading open never writes
    EXPECT_EQ(ReadBytes(path), "read me");
}

// An editing open of an existing file never creates one, and excludes others as EditKeep does.
TEST_F(LockedFileTest, EditExistingNeverCreates) {
    LockedFile file;
    EXPECT_FALSE(file.open(path, OpenMode::EditExisting));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(folderEntries().isEmpty());
    ASSERT_TRUE(WriteBytes(path, "old"));
    ASSERT_TRUE(file.open(path, OpenMode::EditExisting));
    LockedFile other;
    EXPECT_FALSE(other.open(path, OpenMode::EditExisting));
    EXPECT_FALSE(other.open(path, OpenMode::EditKeep));
    EXPECT_FALSE(probeOpens("keep"));
    ASSERT_TRUE(file.save(Content("new")));
    EXPECT_EQ(ReadBytes(path), "new");
}

// readAll gives the whole content from the start in any mode, whatever was read before, after
// a save, and when the file grew since the open.
TEST_F(LockedFileTest, ReadAllReadsTheWholeFile) {
    const QByteArray big(100'000, 'b');
    ASSERT_TRUE(WriteBytes(path, "content"));
    QByteArray bytes;
    for (OpenMode mode : {OpenMode::ReadShared, OpenMode::EditKeep, OpenMode::EditExisting}) {
        LockedFile file;
        ASSERT_TRUE(file.open(path, mode));
        ASSERT_TRUE(file.readAll(bytes));
        EXPECT_EQ(bytes, "content");
        EXPECT_EQ(file.device().read(3), "con");
        ASSERT_TRUE(file.readAll(bytes));
        EXPECT_EQ(bytes, "content");
    }
    LockedFile editor;
    ASSERT_TRUE(editor.open(path, OpenMode::EditKeep));
    ASSERT_TRUE(editor.save(Content(big)));
    ASSERT_TRUE(editor.readAll(bytes));
    EXPECT_EQ(bytes, big);
    ASSERT_TRUE(editor.save(Content("")));
    ASSERT_TRUE(editor.readAll(bytes));
    EXPECT_TRUE(bytes.isEmpty());
    editor.close();

    LockedFile reader;
    ASSERT_TRUE(reader.open(path, OpenMode::ReadShared));
    ASSERT_TRUE(WriteBytes(path, big)); // written in place by another program
    ASSERT_TRUE(reader.readAll(bytes));
    EXPECT_EQ(bytes, big);
    reader.close();
    EXPECT_FALSE(reader.readAll(bytes));
}

// Each save replaces the whole file, the handle reads the new content from its start, and
// the lock stays with the handle across any number of saves.
TEST_F(LockedFileTest, SavesReplaceTheFileAndKeepTheLock) {
    ASSERT_TRUE(WriteBytes(path, "a longer old content"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    LockedFile editor;
    ASSERT_TRUE(editor.open(path, OpenMode::EditKeep));
    for (const QByteArray content : {"new", "", "third content"}) {
        ASSERT_TRUE(editor.save(Content(content)));
        EXPECT_EQ(ReadBytes(path), content);
        EXPECT_EQ(editor.device().pos(), 0);
        EXPECT_EQ(editor.device().readAll(), content);
        EXPECT_FALSE(probeOpens("keep"));
        EXPECT_TRUE(probeOpens("read"));
    }
    EXPECT_EQ(folderEntries(), QStringList{"t1.01.index"});
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    editor.close();
    EXPECT_TRUE(probeOpens("keep"));
}

// A content writer that fails leaves the disk alone.
TEST_F(LockedFileTest, FailedContentTouchesNothing) {
    ASSERT_TRUE(WriteBytes(path, "old"));
    LockedFile editor;
    ASSERT_TRUE(editor.open(path, OpenMode::EditKeep));
    EXPECT_FALSE(editor.save([](QIODevice& device) {
        device.write("half");
        return false;
    }));
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(folderEntries(), QStringList{"t1.01.index"});
}

// A full disk, an I/O error or a read-only folder at any step before the rename: the save
// fails, the old file stays byte for byte, no temporary file is left, and the editor still
// holds the old file and its lock.
TEST_F(LockedFileTest, FailuresBeforeTheRenameKeepTheOldFile) {
    const QByteArray old(300'000, 'o');
    const QByteArray replacement(200'000, 'n'); // several writes
    const struct {
        SaveStep step;
        int nth;
        int error;
    } cases[] = {
        {SaveStep::CreateTemporary, 1, EROFS},
        {SaveStep::CreateTemporary, 1, EACCES},
        {SaveStep::Write, 1, ENOSPC},
        {SaveStep::Write, 3, ENOSPC},
        {SaveStep::Write, 2, EIO},
        {SaveStep::SyncFile, 1, EIO},
        {SaveStep::SyncFile, 1, ENOSPC},
        {SaveStep::CloseTemporary, 1, EIO},
        {SaveStep::Rename, 1, EIO},
        {SaveStep::Rename, 1, EROFS},
    };
    ASSERT_TRUE(WriteBytes(path, old));
    LockedFile editor;
    ASSERT_TRUE(editor.open(path, OpenMode::EditKeep));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << int(c.step) << " call " << c.nth << ": "
                                          << std::strerror(c.error));
        {
            ScriptedSaveFaults faults(c.step, c.nth, c.error);
            EXPECT_FALSE(editor.save(Content(replacement)));
        }
        EXPECT_EQ(editor.errorString(), QString::fromLocal8Bit(std::strerror(c.error)));
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(folderEntries(), QStringList{"t1.01.index"});
        ASSERT_TRUE(editor.isOpen());
        editor.device().seek(0);
        EXPECT_EQ(editor.device().readAll(), old);
        EXPECT_FALSE(probeOpens("keep"));
    }
    ASSERT_TRUE(editor.save(Content(replacement))); // the next save goes through
    EXPECT_EQ(ReadBytes(path), replacement);
}

// When only the sync of the folder fails, the new file is in place, but the save says it may
// not survive a power cut; the lock is on the new file.
TEST_F(LockedFileTest, AFailedFolderSyncIsReported) {
    ASSERT_TRUE(WriteBytes(path, "old"));
    LockedFile editor;
    ASSERT_TRUE(editor.open(path, OpenMode::EditKeep));
    {
        ScriptedSaveFaults faults(SaveStep::SyncFolder, 1, EIO);
        EXPECT_FALSE(editor.save(Content("new")));
    }
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(editor.device().readAll(), "new");
    EXPECT_FALSE(probeOpens("keep"));
}

// Writes the system takes only in part are continued until everything is written.
TEST_F(LockedFileTest, ShortWritesAreContinued) {
    LockedFile editor;
    ASSERT_TRUE(editor.open(path, OpenMode::EditKeep));
    QByteArray content;
    for (int i = 0; i < 1000; ++i)
        content += QByteArray::number(i) + ',';
    ScriptedSaveFaults faults(SaveStep::Write, 0, 0);
    faults.shortWrites = true;
    ASSERT_TRUE(editor.save(Content(content)));
    EXPECT_EQ(ReadBytes(path), content);
    EXPECT_GE(faults.writes, content.size() / 7);
}

// A temporary file left by a save that was killed is taken over by the next save.
TEST_F(LockedFileTest, ALeftoverTemporaryFileIsReplaced) {
    ASSERT_TRUE(WriteBytes(dir.filePath(".t1.01.index.saving"), "leftover of a killed save"));
    LockedFile editor;
    ASSERT_TRUE(editor.open(path, OpenMode::EditKeep));
    ASSERT_TRUE(editor.save(Content("new")));
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(folderEntries(), QStringList{"t1.01.index"});
}

// A symbolic link stays a link: the file it points to is replaced.
TEST_F(LockedFileTest, SavesThroughASymbolicLinkReplaceItsTarget) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/t1.01.index");
    ASSERT_TRUE(WriteBytes(target, "old"));
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_TRUE(SaveWholeFile(path, Content("new")));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(ReadBytes(target), "new");
}

TEST_F(LockedFileTest, SaveWholeFileCreatesOrReplaces) {
    ASSERT_TRUE(SaveWholeFile(path, Content("one")));
    EXPECT_EQ(ReadBytes(path), "one");
    ASSERT_TRUE(SaveWholeFile(path, Content("two")));
    EXPECT_EQ(ReadBytes(path), "two");
    QString error;
    EXPECT_FALSE(SaveWholeFile(dir.filePath("missing/x.index"), Content("x"), &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));

    // A file that did not exist is not left behind, empty, by a failed save.
    const QString fresh = dir.filePath("fresh.command");
    ScriptedSaveFaults faults(SaveStep::Write, 1, ENOSPC);
    EXPECT_FALSE(SaveWholeFile(fresh, Content("x"), &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(folderEntries(), QStringList{"t1.01.index"});
}

// The longest name the file system holds can be saved (its temporary file takes a shorter
// name); one byte more does not fit. Names count in bytes of UTF-8.
TEST_F(LockedFileTest, FileNamesFitWithinTheNameLimit) {
    const long nameMax = NameMaxOf(QFile::encodeName(dir.path()));
    ASSERT_EQ(nameMax, 255);
    const QString longest = dir.filePath(QString(int(nameMax) - 6, u'x') + ".index");
    const struct {
        QString path;
        bool fits;
    } cases[] = {
        {longest, true},
        {dir.filePath(QString(int(nameMax) - 5, u'x') + ".index"), false},
        {dir.filePath(QString(85, u'あ')), true},  // 255 bytes
        {dir.filePath(QString(86, u'あ')), false}, // 258 bytes
        {dir.filePath("t1.01.command"), true},
        {dir.filePath("no/such/folder/t1.01.command"), true},
        {dir.filePath(QString(5000, u'x')), false},
        {dir.path() + '/' + (QString(200, u'd') + '/').repeated(25) + "a", false}, // path
        {dir.path() + '/', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameFits(c.path), c.fits) << c.path.right(60).toStdString();

    ASSERT_TRUE(SaveWholeFile(longest, Content("fits")));
    EXPECT_EQ(ReadBytes(longest), "fits");
    EXPECT_EQ(folderEntries(), QStringList{QFileInfo(longest).fileName()});
    EXPECT_FALSE(SaveWholeFile(cases[1].path, Content("too long")));
}

// Only regular files are data files: a FIFO, a device and a folder are refused at once in
// both modes (a FIFO opened for reading would otherwise wait for a writer for ever).
TEST_F(LockedFileTest, OnlyRegularFilesOpen) {
    const QString fifo = dir.filePath("fifo.index");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& target : {fifo, QStringLiteral("/dev/null"), dir.path()}) {
        EXPECT_FALSE(probeOpens("read", target)) << target.toStdString();
        EXPECT_FALSE(probeOpens("keep", target)) << target.toStdString();
        LockedFile file;
        EXPECT_FALSE(file.open(target, OpenMode::ReadShared));
        EXPECT_EQ(file.errorString(), "not a regular file");
    }
    EXPECT_FALSE(SaveWholeFile(fifo, Content("x")));
    EXPECT_TRUE(QFileInfo(fifo).exists());
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

TEST_F(LockedFileTest, UnopenableLocationsFail) {
    LockedFile file;
    EXPECT_FALSE(file.open(dir.filePath("missing/x.index"), OpenMode::EditKeep));
    EXPECT_FALSE(file.open(dir.path(), OpenMode::EditKeep)); // a folder
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.save(Content("x")));
    EXPECT_FALSE(file.device().isOpen());
}

TEST_F(LockedFileTest, AnotherProcessIsExcludedWhileThisOneEdits) {
    LockedFile editor;
    ASSERT_TRUE(editor.open(path, OpenMode::EditKeep));
    EXPECT_FALSE(probeOpens("keep"));
    EXPECT_TRUE(probeOpens("read"));
    editor.close();
    EXPECT_TRUE(probeOpens("keep"));
}

TEST_F(LockedFileTest, ThisProcessIsExcludedWhileAnotherEdits) {
    QProcess holder;
    startHolder(holder, "keep");
    LockedFile file;
    EXPECT_FALSE(file.open(path, OpenMode::EditKeep));
    EXPECT_FALSE(SaveWholeFile(path, Content("x")));
    EXPECT_TRUE(file.open(path, OpenMode::ReadShared));
    file.close();
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_TRUE(file.open(path, OpenMode::EditKeep));
}

TEST_F(LockedFileTest, LockEndsWithAKilledHolder) {
    QProcess holder;
    startHolder(holder, "keep");
    LockedFile file;
    EXPECT_FALSE(file.open(path, OpenMode::EditKeep));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_TRUE(file.open(path, OpenMode::EditKeep));
}

TEST_F(LockedFileTest, ReadingHoldersDoNotExclude) {
    ASSERT_TRUE(WriteBytes(path, "x"));
    QProcess holder;
    startHolder(holder, "read");
    LockedFile file;
    EXPECT_TRUE(file.open(path, OpenMode::EditKeep));
    EXPECT_TRUE(file.save(Content("y")));
    holder.closeWriteChannel();
    holder.waitForFinished(20000);
}

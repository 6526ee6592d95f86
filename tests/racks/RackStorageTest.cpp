/*
 * Tests the files in the data folder: their paths, the open mode for each rack mode, the lock an
 * editing open takes, and the creation of miniracks and their list. Each test gets a fresh
 * temporary folder. An editing session runs an open, any number of saves through the same
 * LockedFile, then close, and the file stays held throughout. A helper program at LOCK_PROBE opens
 * the file from a second process to check the lock from outside.
 */
#include "racks/RackStorage.h"

#include "RackBytes.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

class RackStorageTest : public ::testing::Test {
protected:
    // dataFolder is declared first, so it is built before data and rackPath are set from it;
    // moving it below them would use it before it exists.
    QTemporaryDir dataFolder;
    QString data = dataFolder.path();
    QString rackPath = RackFilePath(data);

    // Another instance: a second process that opens the file in a mode and tells whether the
    // open succeeded.
    bool otherProcessOpens(const QString& path, const char* mode) {
        QProcess probe;
        // The probe gets the path and "keep" or "read", and it exits with 0 only when its open
        // succeeds; a crash counts as refused.
        probe.start(QStringLiteral(LOCK_PROBE), {path, QString::fromLatin1(mode)});
        EXPECT_TRUE(probe.waitForFinished(20000));
        return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    QStringList ListedNames() {
        QStringList names;
        // The status is ignored, and a missing list leaves names empty.
        ReadMinirackListFile(MinirackListPath(data), names);
        return names;
    }
};

} // namespace

TEST_F(RackStorageTest, PathsInTheDataFolder) {
    EXPECT_EQ(rackPath, data + "/リールハウス.rack");
    EXPECT_EQ(MinirackListPath(data), data + "/index.miniracks");
    EXPECT_EQ(MinirackFolderPath(data, "Jazz"), data + "/Jazz.minirack");
    EXPECT_EQ(MinirackDataPath(data, "ジャズ"), data + "/ジャズ.minirack/cassettes.data");
}

TEST_F(RackStorageTest, OpenModesByRackMode) {
    // Both editing modes take the EditKeep open; only choosing shares the file for reading.
    EXPECT_EQ(RackOpenMode(RackMode::Register), OpenMode::EditKeep);
    EXPECT_EQ(RackOpenMode(RackMode::Unregister), OpenMode::EditKeep);
    EXPECT_EQ(RackOpenMode(RackMode::Choose), OpenMode::ReadShared);
}

// The first register on a new installation creates an empty file and writes 3,396 bytes when
// closed unchanged.
TEST_F(RackStorageTest, TheFirstRegisterCreatesTheFile) {
    LockedFile file;
    RackData rack = JapaneseRack();
    // With no file, a register open creates a 0-byte file and clears the rack passed in, so none
    // of the JapaneseRack contents survive.
    ASSERT_EQ(OpenRackFile(file, rackPath, RackMode::Register, rack), RackFileStatus::Done);
    EXPECT_EQ(rack, RackData{});
    EXPECT_EQ(QFileInfo(rackPath).size(), 0);
    // Saving the unchanged empty rack then writes the full 3,396-byte layout.
    EXPECT_EQ(SaveRackFile(file, rack), RackFileStatus::Done);
    file.close();
    EXPECT_EQ(ReadBytes(rackPath), RackBytes(RackData{}));
    EXPECT_EQ(ReadBytes(rackPath).size(), 3396);
}

TEST_F(RackStorageTest, ChoosingWithoutAFileCreatesNothing) {
    LockedFile file;
    RackData rack;
    // Choosing needs an existing file, so neither the open nor a plain read creates one.
    EXPECT_EQ(OpenRackFile(file, rackPath, RackMode::Choose, rack), RackFileStatus::NotOpened);
    EXPECT_EQ(ReadRackFile(rackPath, rack), RackFileStatus::NotOpened);
    EXPECT_FALSE(QFileInfo::exists(rackPath));
}

// While one instance shows the rack in register or unregister mode, another can only choose;
// the file stays held from the open through the write until it is closed.
TEST_F(RackStorageTest, WhileOneRegistersAnotherCanOnlyChoose) {
    ASSERT_TRUE(WriteBytes(rackPath, RackBytes(JapaneseRack())));
    LockedFile holder;
    RackData held;
    ASSERT_EQ(OpenRackFile(holder, rackPath, RackMode::Register, held), RackFileStatus::Done);
    EXPECT_EQ(held, JapaneseRack());
    held.drawers[6].places[0] = held.drawers[2].places[14];
    held.drawers[2].places[14] = SlotData{};
    // Step 0 runs before any save, so the chooser sees the old rack; step 1 runs after one, and
    // the chooser sees the held edit while the holder still keeps the file.
    for (int step = 0; step < 2; ++step) {
        for (RackMode mode : {RackMode::Register, RackMode::Unregister}) {
            LockedFile second;
            RackData rack;
            EXPECT_EQ(OpenRackFile(second, rackPath, mode, rack), RackFileStatus::NotOpened);
            EXPECT_FALSE(second.isOpen());
        }
        LockedFile chooser;
        RackData chosen;
        EXPECT_EQ(OpenRackFile(chooser, rackPath, RackMode::Choose, chosen), RackFileStatus::Done);
        EXPECT_EQ(chosen, step == 0 ? JapaneseRack() : held);
        // The second process is refused a keep open but may open the file to read.
        EXPECT_FALSE(otherProcessOpens(rackPath, "keep"));
        EXPECT_TRUE(otherProcessOpens(rackPath, "read"));
        ASSERT_EQ(SaveRackFile(holder, held), RackFileStatus::Done);
    }
    holder.close();
    EXPECT_TRUE(otherProcessOpens(rackPath, "keep"));
    LockedFile next;
    RackData rack;
    EXPECT_EQ(OpenRackFile(next, rackPath, RackMode::Unregister, rack), RackFileStatus::Done);
    EXPECT_EQ(rack, held);
}

TEST_F(RackStorageTest, AnotherProcessRegisteringRefusesUs) {
    ASSERT_TRUE(WriteBytes(rackPath, RackBytes(JapaneseRack())));
    QProcess other;
    // With "hold" the probe prints "open" and keeps the file until its input is closed.
    other.start(QStringLiteral(LOCK_PROBE), {rackPath, "keep", "hold"});
    ASSERT_TRUE(other.waitForReadyRead(20000));
    ASSERT_EQ(other.readAll().trimmed(), "open");
    LockedFile file;
    RackData rack;
    EXPECT_EQ(OpenRackFile(file, rackPath, RackMode::Register, rack), RackFileStatus::NotOpened);
    EXPECT_EQ(OpenRackFile(file, rackPath, RackMode::Choose, rack), RackFileStatus::Done);
    EXPECT_EQ(rack, JapaneseRack());
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(20000));
}

// An invalid file is left as it is, and not held: the window closes at once.
TEST_F(RackStorageTest, AnInvalidFileIsNotHeld) {
    // A rack word of length 3 makes the file invalid.
    const QByteArray invalid = Bytes().i32(3).data + RackBytes(RackData{});
    ASSERT_TRUE(WriteBytes(rackPath, invalid));
    for (RackMode mode : {RackMode::Register, RackMode::Choose}) {
        LockedFile file;
        RackData rack;
        EXPECT_EQ(OpenRackFile(file, rackPath, mode, rack), RackFileStatus::Invalid);
        EXPECT_FALSE(file.isOpen());
        // The failed open leaves the file free, so another process can take it in keep mode.
        EXPECT_TRUE(otherProcessOpens(rackPath, "keep"));
    }
    RackData rack;
    EXPECT_EQ(ReadRackFile(rackPath, rack), RackFileStatus::Invalid);
    EXPECT_EQ(ReadBytes(rackPath), invalid);
}

TEST_F(RackStorageTest, SavingAFileNotHeldFails) {
    LockedFile file;
    // A LockedFile that was never opened cannot be saved.
    EXPECT_EQ(SaveRackFile(file, RackData{}), RackFileStatus::WriteFailed);
    EXPECT_EQ(SaveMinirackFile(file, MinirackData{}), RackFileStatus::WriteFailed);
}

// A deleted cassettes.data is recreated empty by an editing open (no places, written with
// count 0); choosing creates nothing; a minirack without its folder does not open.
TEST_F(RackStorageTest, MinirackFiles) {
    ASSERT_TRUE(QDir(data).mkdir("Jazz.minirack"));
    const QString path = MinirackDataPath(data, "Jazz");
    LockedFile file;
    MinirackData minirack;
    // The folder exists but the data file does not; choosing creates nothing, while an unregister
    // open creates the file empty.
    EXPECT_EQ(OpenMinirackFile(file, path, RackMode::Choose, minirack), RackFileStatus::NotOpened);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(OpenMinirackFile(file, path, RackMode::Unregister, minirack), RackFileStatus::Done);
    EXPECT_EQ(minirack, MinirackData{});
    MinirackData second;
    LockedFile other;
    EXPECT_EQ(OpenMinirackFile(other, path, RackMode::Register, second), RackFileStatus::NotOpened);
    ASSERT_EQ(SaveMinirackFile(file, minirack), RackFileStatus::Done);
    file.close();
    // 13 bytes: a 2-byte word of 0, an empty name written as length 2 with its NUL, and a count of
    // 0.
    EXPECT_EQ(ReadBytes(path), QByteArray("\x02\0\0\0\0\0\x02\0\0\0\0\0\0", 13));
    EXPECT_EQ(ReadMinirackFile(path, minirack), RackFileStatus::Done);

    // Without the minirack's folder even a register open fails.
    EXPECT_EQ(OpenMinirackFile(file, MinirackDataPath(data, "none"), RackMode::Register, minirack),
              RackFileStatus::NotOpened);
}

TEST_F(RackStorageTest, CreatingAMinirack) {
    // Creation makes the folder, writes NewMinirack("Jazz", 5) as 111 bytes and appends the name
    // to the list.
    EXPECT_EQ(CreateMinirackFiles(data, "Jazz", 5), MinirackCreation::Created);
    EXPECT_TRUE(QFileInfo(MinirackFolderPath(data, "Jazz")).isDir());
    EXPECT_EQ(ReadBytes(MinirackDataPath(data, "Jazz")).size(), 111);
    MinirackData jazz;
    ASSERT_EQ(ReadMinirackFile(MinirackDataPath(data, "Jazz"), jazz), RackFileStatus::Done);
    EXPECT_EQ(jazz, NewMinirack("Jazz", 5));
    EXPECT_EQ(ReadBytes(MinirackListPath(data)), "Jazz\r\n");

    // A taken name creates nothing, and Jazz's 111-byte file stays as it was.
    EXPECT_EQ(CreateMinirackFiles(data, "Jazz", 3), MinirackCreation::NameTaken);
    EXPECT_EQ(CreateMinirackFiles(data, "表示", 15), MinirackCreation::Created);
    EXPECT_EQ(ListedNames(), (QStringList{"Jazz", "表示"}));
    // 表示 goes into the list in code page 932 after the existing line.
    EXPECT_EQ(ReadBytes(MinirackListPath(data)), "Jazz\r\n\x95\x5c\x8e\xa6\r\n");
    EXPECT_EQ(ReadBytes(MinirackDataPath(data, "Jazz")).size(), 111);
}

TEST_F(RackStorageTest, AnythingAtTheFolderPathTakesTheName) {
    ASSERT_TRUE(WriteBytes(data + "/Rock.minirack", "a file"));
    // A plain file at the folder path takes the name too, and no list is created.
    EXPECT_EQ(CreateMinirackFiles(data, "Rock", 15), MinirackCreation::NameTaken);
    EXPECT_FALSE(QFileInfo::exists(MinirackListPath(data)));
}

// Names that cannot be a folder in the data folder and a line of the list create nothing.
TEST_F(RackStorageTest, NamesThatCannotBeStored) {
    ASSERT_TRUE(QDir(data).mkdir("sub"));
    for (const QString& name :
         {QString(""), QString("sub/x"), QString("../outside"), QString("a\\b"),
          QString("two\r\nlines"), QString("tab\t"), QString("😀"), QString("한국어")}) {
        EXPECT_FALSE(IsStorableMinirackName(name)) << name.toStdString();
        EXPECT_EQ(CreateMinirackFiles(data, name, 15), MinirackCreation::FolderNotCreated)
            << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(data + "/../outside.minirack"));
    EXPECT_FALSE(QFileInfo::exists(data + "/sub/x.minirack"));
    EXPECT_FALSE(QFileInfo::exists(MinirackListPath(data)));
    for (const QString& name :
         {QString("Jazz"), QString("昭和歌謡 ～ベスト～"), QString(".."), QString("a b.c")})
        EXPECT_TRUE(IsStorableMinirackName(name)) << name.toStdString();
}

// The list held by another writer: the folder and its file remain, the list is unchanged.
TEST_F(RackStorageTest, ALockedListIsReported) {
    ASSERT_EQ(CreateMinirackFiles(data, "Jazz", 5), MinirackCreation::Created);
    LockedFile holder;
    // Another holder keeps the list in EditKeep, so appending cannot open it.
    ASSERT_TRUE(holder.open(MinirackListPath(data), OpenMode::EditKeep));
    EXPECT_EQ(CreateMinirackFiles(data, "Rock", 5), MinirackCreation::ListNotOpened);
    EXPECT_EQ(AppendToMinirackList(MinirackListPath(data), "Pop"), RackFileStatus::NotOpened);
    // Creating Rock still leaves its folder and 111-byte file behind; only its list line is
    // missing.
    EXPECT_EQ(ReadBytes(MinirackDataPath(data, "Rock")).size(), 111);
    EXPECT_EQ(ListedNames(), QStringList{"Jazz"});
}

TEST_F(RackStorageTest, TheListKeepsItsBytes) {
    QStringList names{"x"};
    // A missing list reads as NotOpened and still clears the names.
    EXPECT_EQ(ReadMinirackListFile(MinirackListPath(data), names), RackFileStatus::NotOpened);
    EXPECT_TRUE(names.isEmpty());
    // The list has bytes that are not valid text and no line end after "last".
    ASSERT_TRUE(WriteBytes(MinirackListPath(data), "\xff\xfe\r\nlast"));
    EXPECT_EQ(AppendToMinirackList(MinirackListPath(data), "ロック"), RackFileStatus::Done);
    EXPECT_EQ(ReadBytes(MinirackListPath(data)),
              "\xff\xfe\r\nlast\r\n\x83\x8d\x83\x62\x83\x4e\r\n");
    EXPECT_EQ(ReadMinirackListFile(MinirackListPath(data), names), RackFileStatus::Done);
    EXPECT_EQ(names.mid(1), (QStringList{"last", "ロック"}));
}

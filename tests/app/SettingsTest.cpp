/*
 * Tests how the program's settings are read from and written to an INI file in the data folder.
 * ReadSettings fills a Settings record, using defaults for absent keys. SaveSettings writes a
 * fixed set of keys in a fixed section order and keeps the lines it does not own.
 * SaveChangedSettings writes only keys that differ from a baseline record or are missing from the
 * file, so two instances sharing one file keep each other's changes. A [drives] section maps drive
 * letters to native folders, and NativePath and StoredPath then follow that mapping.
 */
#include "app/Settings.h"

#include "AppDataEnvironment.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "app/DataFolder.h"

using namespace reelhouse;
using reelhouse::testing::ReadBytes;
using reelhouse::testing::WriteBytes;

class SettingsTest : public reelhouse::testing::AppDataEnvironment {
protected:
    // SettingsFilePath is read only after the base SetUp and PrepareDataFolder have run, so ini
    // names the settings file of this test's data folder.
    void SetUp() override {
        AppDataEnvironment::SetUp();
        PrepareDataFolder();
        ini = IniFile(SettingsFilePath());
    }
    // Constructed with an empty path because the member must exist before SetUp assigns the real
    // file.
    IniFile ini{QString()};
    // The drive-letter form of the work directory, which the folder defaults are built on: this
    // plus "\\deck1" or "\\cassettes".
    QString workStored() const { return StoredPath(workDir.path()); }
};

// No settings file exists yet, so every field comes from the defaults. With no [drives] mapping,
// the stored work directory starts with Z:.
TEST_F(SettingsTest, FirstStartWithoutSettingsFileGivesTheDefaults) {
    const Settings s = ReadSettings(ini);
    EXPECT_EQ(s.volume, -600);
    EXPECT_EQ(s.reverse, 0);
    EXPECT_EQ(s.workPhase, 0); // PitchAdjust
    EXPECT_EQ(s.comboChannels, 0);
    EXPECT_EQ(s.comboState, 0);
    EXPECT_EQ(s.pcommandPhase, 2); // PlaybackTest
    EXPECT_EQ(s.commonPath, "");
    EXPECT_EQ(s.deckFolder, workStored() + "\\deck1");
    EXPECT_EQ(s.cassetteFolder, workStored() + "\\cassettes");
    EXPECT_TRUE(s.deckFolder.startsWith("Z:\\"));
    EXPECT_EQ(s.defaultCassette, "PONY N60 GREEN");
    EXPECT_EQ(s.cassetteColor, 0);
    EXPECT_EQ(s.vuMode, 0);
    EXPECT_EQ(s.eject, 0);
    EXPECT_EQ(s.links, 0);
    EXPECT_EQ(s.center, 1296578);
    EXPECT_EQ(s.bandwidth, 36);
    EXPECT_EQ(s.gain, 0);
    EXPECT_EQ(s.reproductionSwitch, 0);
    EXPECT_EQ(s.reproductionCommand, "");
    for (const QString& folder :
         {s.openCassette, s.openWav, s.openImage, s.openDocument, s.openLink})
        EXPECT_EQ(folder, "");
    EXPECT_EQ(s.indexColumns, (std::array<int, 7>{60, 100, 100, 70, 70, 100, 50}));
    EXPECT_EQ(s.deckWindow.level, 10);
    EXPECT_EQ(s.deckWindow.last, "");
    EXPECT_EQ(s.dubbing.levelMax, 1);
    EXPECT_EQ(s.dubbing.interval, 0);
    EXPECT_EQ(s.dubbing.direct, 0);
    EXPECT_EQ(s.find, SearchConditions{});
    EXPECT_EQ(s.findResult.columns, (std::array<int, 8>{150, 45, 150, 150, 80, 80, 150, 150}));
    EXPECT_EQ(s.findResult.left, -1);
    EXPECT_EQ(s.findResult.top, -1);
    EXPECT_EQ(s.findResult.right, -1);
    EXPECT_EQ(s.findResult.bottom, -1);
    EXPECT_TRUE(s.drives.isEmpty());
    const CommonPaths common = ReadCommonPaths(ini);
    for (const QString& base : common.bases)
        EXPECT_EQ(base, "");
}

// A fresh file gets "\n" line ends and only these six sections. pcommand_phase, drives, dubbing,
// the deck window and the find result are not part of this save.
TEST_F(SettingsTest, SaveWritesAFreshFileInTheSaveOrder) {
    ASSERT_TRUE(SaveSettings(ini, DefaultSettings()));
    const QString expected = "[initialize]\n"
                             "volume=-600\n"
                             "reverse=0\n"
                             "workphase=0\n"
                             "combochannels=0\n"
                             "combostate=0\n"
                             "commonpath=\n"
                             "[visual]\n"
                             "deckfolder=" +
                             workStored() +
                             "\\deck1\n"
                             "cassettefolder=" +
                             workStored() +
                             "\\cassettes\n"
                             "defaultcassette=PONY N60 GREEN\n"
                             "links=0\n"
                             "cassettecolor=0\n"
                             "vumode=0\n"
                             "eject=0\n"
                             "[equalization]\n"
                             "center=1296578\n"
                             "bandwidth=36\n"
                             "gain=0\n"
                             "[reproduction]\n"
                             "switch=0\n"
                             "command=\n"
                             "[openfile]\n"
                             "cassette=\n"
                             "wav=\n"
                             "image=\n"
                             "document=\n"
                             "link=\n"
                             "[listindex]\n"
                             "column0=60\n"
                             "column1=100\n"
                             "column2=100\n"
                             "column3=70\n"
                             "column4=70\n"
                             "column5=100\n"
                             "column6=50\n";
    EXPECT_EQ(QString::fromUtf8(ReadBytes(SettingsFilePath())), expected);
}

TEST_F(SettingsTest, SavedValuesReadBackAndOtherKeysSurvive) {
    // Lines already in the file use "\r\n" and hold keys that SaveSettings does not write.
    ASSERT_TRUE(WriteBytes(SettingsFilePath(), "[initialize]\r\ncommonpath3=E:\\music\r\n"
                                               "pcommand_phase=3\r\n[dubbing]\r\nlevelmax=0\r\n"));
    Settings s = DefaultSettings();
    s.volume = -900;
    s.reverse = 2;
    s.workPhase = 3;
    s.comboChannels = 1;
    s.comboState = 6;
    s.commonPath = "D:\\data";
    s.deckFolder = "deck2";
    s.cassetteFolder = "1|cassettes";
    s.defaultCassette = "TDK AD 46";
    s.cassetteColor = 9;
    s.vuMode = 1;
    s.eject = 1;
    s.links = 1;
    s.center = 1000;
    s.bandwidth = 12;
    s.gain = -15;
    s.reproductionSwitch = 1;
    // Backslashes, Japanese text, a slash and a space must all survive the round trip.
    s.reproductionCommand = "tapes\\テープ 1.cassette/ B20000p1hqK";
    s.openCassette = "Z:\\a";
    s.openWav = "Z:\\b";
    s.openImage = "Z:\\c";
    s.openDocument = "Z:\\d";
    s.openLink = "Z:\\e";
    s.indexColumns = {1, 2, 3, 4, 5, 6, 7};
    // Because this value is not saved, the 3 read back below can only come from the file's own
    // line.
    s.pcommandPhase = 2; // not part of the save
    ASSERT_TRUE(SaveSettings(ini, s));

    // Every saved key reads back: saving what was read gives the same bytes as saving the
    // original record.
    const Settings r = ReadSettings(ini);
    IniFile fromOriginal(workDir.filePath("original.ini"));
    IniFile fromRead(workDir.filePath("read.ini"));
    ASSERT_TRUE(SaveSettings(fromOriginal, s));
    ASSERT_TRUE(SaveSettings(fromRead, r));
    EXPECT_EQ(ReadBytes(fromRead.path()), ReadBytes(fromOriginal.path()));
    EXPECT_EQ(r.reproductionCommand, "tapes\\テープ 1.cassette/ B20000p1hqK");

    // Keys the save does not write keep their values and their lines.
    EXPECT_EQ(r.pcommandPhase, 3);
    EXPECT_EQ(r.dubbing.levelMax, 0);
    EXPECT_EQ(ReadCommonPaths(ini).bases[3], "E:\\music");
    // The existing lines stay at the top of the file and keep their "\r\n" ends.
    EXPECT_TRUE(ReadBytes(SettingsFilePath())
                    .startsWith("[initialize]\r\ncommonpath3=E:\\music\r\npcommand_phase=3\r\n"));
}

TEST_F(SettingsTest, DrivesSectionMapsLettersToFolders) {
    // Only D and E survive. The lower-case e is upper-cased and trimmed, and its trailing slash
    // kept. Z is dropped, as it keeps mapping to the root. AB, the digit 1, the relative folder
    // and the empty G are all rejected.
    ASSERT_TRUE(WriteBytes(SettingsFilePath(), "[drives]\n"
                                               "D=/media/tapes\n"
                                               "e = /mnt/e/ \n"
                                               "Z=/elsewhere\n"
                                               "AB=/x\n"
                                               "F=relative/folder\n"
                                               "1=/y\n"
                                               "G=\n"));
    const DriveFolders drives = ReadDriveFolders(ini);
    EXPECT_EQ(drives, (DriveFolders{{QChar('D'), "/media/tapes"}, {QChar('E'), "/mnt/e/"}}));

    const Settings s = ReadSettings(ini);
    EXPECT_EQ(s.drives, drives);
    // NativePath and StoredPath take no file, yet they follow the [drives] mapping read just
    // before. "D:\\a\\b.wav" swaps the letter for "/media/tapes" and turns backslashes into
    // slashes.
    EXPECT_EQ(NativePath("D:\\a\\b.wav"), "/media/tapes/a/b.wav");
    EXPECT_EQ(NativePath("e:\\x"), "/mnt/e/x");
    // The reverse direction finds the drive by its folder prefix: "/mnt/e/tapes" under "/mnt/e/"
    // becomes "E:\\tapes".
    EXPECT_EQ(StoredPath("/mnt/e/tapes"), "E:\\tapes");
    EXPECT_EQ(NativePath("Z:\\elsewhere"), "/elsewhere");
}

// The current directory's stored form, on which the folder defaults rest, follows the drives.
TEST_F(SettingsTest, FolderDefaultsFollowTheDrivesAndTheRoot) {
    // D is mapped to the work directory itself, so the stored current directory becomes "D:" and
    // the defaults become "D:\\deck1" and "D:\\cassettes".
    ASSERT_TRUE(
        WriteBytes(SettingsFilePath(), "[drives]\nD=" + QFile::encodeName(workDir.path()) + "\n"));
    Settings s = ReadSettings(ini);
    EXPECT_EQ(s.deckFolder, "D:\\deck1");
    EXPECT_EQ(s.cassetteFolder, "D:\\cassettes");

    // The root falls under no mapped drive and gets Z:, so the default becomes "Z:\\deck1".
    ASSERT_TRUE(QDir::setCurrent("/"));
    s = ReadSettings(ini);
    EXPECT_EQ(s.deckFolder, "Z:\\deck1");
}

TEST_F(SettingsTest, CommonPathsComeFromInitialize) {
    IniFile file(SettingsFilePath());
    // WriteCommonPath sets bases[0] through key "commonpath". Each extensions[k] goes to key
    // "commonpath<k+1>" and bases[k+1]. For example, extensions[8] becomes bases[9], and its
    // trailing backslash is kept.
    ASSERT_TRUE(WriteCommonPath(file, "D:\\data"));
    std::array<QString, 9> extensions;
    extensions[0] = "D:\\data\\tapes";
    extensions[8] = "E:\\music\\";
    ASSERT_TRUE(WriteCommonPathExtensions(file, extensions));
    const CommonPaths common = ReadCommonPaths(file);
    EXPECT_EQ(common.bases[0], "D:\\data");
    EXPECT_EQ(common.bases[1], "D:\\data\\tapes");
    for (int k = 2; k <= 8; ++k)
        EXPECT_EQ(common.bases[k], "") << k;
    EXPECT_EQ(common.bases[9], "E:\\music\\");
    // The "unset" fallback is not returned, so the empty extensions[4] still produced a present,
    // empty commonpath5 key.
    EXPECT_EQ(file.readString("initialize", "commonpath5", "unset"), ""); // written as empty
}

TEST_F(SettingsTest, OtherWindowsGroupsReadAndWrite) {
    // The aggregate order is levelMax, interval, direct, as the reads below show.
    DubbingSettings dubbing{0, 1, 1};
    ASSERT_TRUE(WriteDubbingSettings(ini, dubbing));
    EXPECT_EQ(ReadDubbingSettings(ini).levelMax, 0);
    EXPECT_EQ(ReadDubbingSettings(ini).interval, 1);
    EXPECT_EQ(ReadDubbingSettings(ini).direct, 1);
    EXPECT_EQ(ini.readInt("dubbing", "direct", -1), 1);

    FindResultLayout layout;
    layout.columns = {1, 2, 3, 4, 5, 6, 7, 8};
    layout.left = 10;
    layout.top = 20;
    layout.right = 330;
    layout.bottom = 260;
    ASSERT_TRUE(WriteFindResultLayout(ini, layout));
    const FindResultLayout readLayout = ReadFindResultLayout(ini);
    EXPECT_EQ(readLayout.columns, layout.columns);
    EXPECT_EQ(readLayout.left, 10);
    EXPECT_EQ(readLayout.bottom, 260);

    // These widths are the fallback returned while the file has no deck columns.
    const std::array<int, 5> map2Widths{90, 91, 92, 93, 94};
    EXPECT_EQ(ReadDeckWindowSettings(ini, map2Widths).columns, map2Widths);
    // Level, columns and last folder each have their own writer, and each is read back through
    // ReadDeckWindowSettings.
    ASSERT_TRUE(WriteDeckLevel(ini, 150));
    ASSERT_TRUE(WriteDeckColumns(ini, {5, 6, 7, 8, 9}));
    ASSERT_TRUE(WriteDeckLast(ini, "Z:\\deck1"));
    const DeckWindowSettings deck = ReadDeckWindowSettings(ini, map2Widths);
    EXPECT_EQ(deck.level, 150);
    EXPECT_EQ(deck.last, "Z:\\deck1");
    EXPECT_EQ(deck.columns, (std::array<int, 5>{5, 6, 7, 8, 9}));

    // pcommand_phase has its own writer, outside SaveSettings.
    ASSERT_TRUE(WritePCommandPhase(ini, 3));
    EXPECT_EQ(ReadSettings(ini).pcommandPhase, 3);
}

// Two instances share the settings file. Each keeps what it read at start; B changes COMMON
// PATH and a menu setting while A runs, A changes only the volume.
TEST_F(SettingsTest, AnInstanceSavesOnlyWhatItChangedAndWhatTheFileLacks) {
    Settings first = DefaultSettings();
    first.commonPath = "D:\\old";
    first.eject = 0;
    ASSERT_TRUE(SaveSettings(ini, first));

    // Two IniFile objects on one path act as the two instances.
    IniFile fileOfA(SettingsFilePath());
    IniFile fileOfB(SettingsFilePath());
    const Settings readByA = ReadSettings(fileOfA);
    // The reader looks at the file on each call instead of keeping a snapshot, which is why it
    // later returns B's value.
    const CommonPathsReader commonPathsOfA = CommonPathsReaderFor(fileOfA);
    EXPECT_EQ(commonPathsOfA().bases[0], "D:\\old");

    Settings b = ReadSettings(fileOfB);
    ASSERT_TRUE(WriteCommonPath(fileOfB, "D:\\new"));
    b.commonPath = "D:\\new";
    b.eject = 1;
    // B's baseline is a fresh read that already holds "D:\\new" from WriteCommonPath, so only
    // eject differs and is written.
    ASSERT_TRUE(SaveChangedSettings(fileOfB, b, ReadSettings(fileOfB)));
    EXPECT_EQ(fileOfB.readInt("visual", "eject", -1), 1);

    // A uses COMMON PATH after B set it: the new value.
    EXPECT_EQ(commonPathsOfA().bases[0], "D:\\new");
    // A relative stored path is joined to bases[0] with a backslash.
    QString path = "tapes\\t1.cassette";
    ResolveCommonPath(path, commonPathsOfA());
    EXPECT_EQ(path, "D:\\new\\tapes\\t1.cassette");

    // A closes: its volume is written, B's keys stay.
    Settings a = readByA;
    a.volume = -300;
    // A's baseline is its read at start, so only volume differs. The stale "D:\\old" and eject 0
    // in a are not written back.
    ASSERT_TRUE(SaveChangedSettings(fileOfA, a, readByA));
    const Settings after = ReadSettings(ini);
    EXPECT_EQ(after.volume, -300);
    EXPECT_EQ(after.commonPath, "D:\\new");
    EXPECT_EQ(after.eject, 1);
}

TEST_F(SettingsTest, KeysMissingFromTheFileAreWrittenUnchangedOrNot) {
    // The file holds just one key, so every other key is missing.
    ASSERT_TRUE(WriteBytes(SettingsFilePath(), "[initialize]\nvolume=-900\n"));
    const Settings asRead = ReadSettings(ini);
    // Even with nothing changed, keys absent from the file are written with the values read, here
    // the defaults.
    ASSERT_TRUE(SaveChangedSettings(ini, asRead, asRead));
    // Every key of the save is now present, with the value read (the defaults where absent).
    IniFile everything(workDir.filePath("everything.ini"));
    ASSERT_TRUE(SaveSettings(everything, asRead));
    EXPECT_EQ(ReadBytes(SettingsFilePath()), ReadBytes(everything.path()));

    // A save with nothing changed leaves the file's bytes alone.
    ASSERT_TRUE(WriteBytes(SettingsFilePath(), ReadBytes(everything.path()) + "[x]\ny=1\n"));
    const QByteArray before = ReadBytes(SettingsFilePath());
    const Settings full = ReadSettings(ini);
    // Nothing differs and nothing is missing, so the bytes stay the same, the [x] section
    // included.
    ASSERT_TRUE(SaveChangedSettings(ini, full, full));
    EXPECT_EQ(ReadBytes(SettingsFilePath()), before);
}

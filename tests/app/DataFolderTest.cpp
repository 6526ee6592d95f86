/*
 * Uses the AppDataEnvironment fixture to check naming and preparation of the data folder. Names
 * come from AppData, then XDG_CONFIG_HOME, then HOME. PrepareDataFolder makes one missing level
 * under AppData but the whole missing configuration path under XDG. It also moves an older
 * settings file into the folder. The last test shows a blocked folder giving default settings and
 * a failed save.
 */
#include "app/DataFolder.h"

#include "AppDataEnvironment.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "app/Settings.h"

#include <QFileInfo>

using namespace reelhouse;
using reelhouse::testing::ReadBytes;
using reelhouse::testing::WriteBytes;

class DataFolderTest : public reelhouse::testing::AppDataEnvironment {};

TEST_F(DataFolderTest, NamesFollowTheDisplayTitle) {
    EXPECT_EQ(DataFolderPath(), appData.path() + "/リールハウス");
    EXPECT_EQ(SettingsFilePath(), appData.path() + "/リールハウス/リールハウス.ini");
    EXPECT_EQ(OlderSettingsFilePath(), appData.path() + "/リールハウス.ini");
}

TEST_F(DataFolderTest, WithoutAppDataTheXdgFolderAndThenHomeServe) {
    // An empty AppData counts as unset, giving the same path as unsetting it below.
    qputenv("AppData", "");
    qputenv("XDG_CONFIG_HOME", "/xdg/config");
    qputenv("HOME", "/home/u");
    EXPECT_EQ(DataFolderPath(), "/xdg/config/リールハウス");
    qunsetenv("AppData");
    EXPECT_EQ(DataFolderPath(), "/xdg/config/リールハウス");
    // A relative XDG_CONFIG_HOME is passed over for HOME/.config.
    qputenv("XDG_CONFIG_HOME", "relative/config"); // not a valid XDG value
    EXPECT_EQ(DataFolderPath(), "/home/u/.config/リールハウス");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFilePath(), "/home/u/.config/リールハウス/リールハウス.ini");
}

TEST_F(DataFolderTest, CreatesTheFolderOneLevelOnly) {
    PrepareDataFolder();
    EXPECT_TRUE(QFileInfo(DataFolderPath()).isDir());
    PrepareDataFolder(); // already there: nothing changes
    EXPECT_TRUE(QFileInfo(DataFolderPath()).isDir());

    // AppData points into a folder that does not exist; nothing is created there, not even its
    // first level.
    qputenv("AppData", QFile::encodeName(appData.filePath("missing/deeper")));
    PrepareDataFolder();
    EXPECT_FALSE(QFileInfo::exists(appData.filePath("missing")));
}

// A new account has no ~/.config until a program makes it.
TEST_F(DataFolderTest, WithoutAppDataTheMissingConfigurationFolderIsMade) {
    qunsetenv("AppData");
    // The XDG folder lies inside the temporary folder, so the test makes nothing outside it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(appData.filePath("home/.config")));
    PrepareDataFolder();
    EXPECT_TRUE(QFileInfo(appData.filePath("home/.config/リールハウス")).isDir());
}

TEST_F(DataFolderTest, OlderSettingsFileIsTakenOverAndItsValuesUsed) {
    // The older file sits at the AppData root; after preparation it is gone and its values read
    // back from the new settings file.
    ASSERT_TRUE(WriteBytes(OlderSettingsFilePath(), "[initialize]\nworkphase=2\nvolume=-300\n"));
    PrepareDataFolder();
    EXPECT_FALSE(QFileInfo::exists(OlderSettingsFilePath()));
    const Settings settings = ReadSettings(IniFile(SettingsFilePath()));
    EXPECT_EQ(settings.workPhase, 2);
    EXPECT_EQ(settings.volume, -300);
}

TEST_F(DataFolderTest, OlderSettingsFileReplacesTheCurrentOne) {
    PrepareDataFolder();
    ASSERT_TRUE(WriteBytes(SettingsFilePath(), "[initialize]\nworkphase=1\n"));
    // The older file's bytes replace the current file's bytes exactly, not merged with them.
    ASSERT_TRUE(WriteBytes(OlderSettingsFilePath(), "[initialize]\nworkphase=3\n"));
    PrepareDataFolder();
    EXPECT_EQ(ReadBytes(SettingsFilePath()), "[initialize]\nworkphase=3\n");
    EXPECT_FALSE(QFileInfo::exists(OlderSettingsFilePath()));
}

TEST_F(DataFolderTest, WithoutOlderFileTheCurrentOneStays) {
    PrepareDataFolder();
    ASSERT_TRUE(WriteBytes(SettingsFilePath(), "[initialize]\nworkphase=1\n"));
    PrepareDataFolder();
    EXPECT_EQ(ReadBytes(SettingsFilePath()), "[initialize]\nworkphase=1\n");
}

// The data folder's name is taken by a file: nothing is reported, the settings read as their
// defaults and cannot be written.
TEST_F(DataFolderTest, UncreatableFolderGivesDefaultsAndQuietFailures) {
    // A plain file takes the data folder's name, so the folder cannot be made. The older file's
    // workphase of 2 must then not show up; the settings keep their default of 0, and the blocking
    // file stays unchanged.
    ASSERT_TRUE(WriteBytes(DataFolderPath(), "not a folder"));
    ASSERT_TRUE(WriteBytes(OlderSettingsFilePath(), "[initialize]\nworkphase=2\n"));
    PrepareDataFolder();
    IniFile ini(SettingsFilePath());
    const Settings settings = ReadSettings(ini);
    EXPECT_EQ(settings.workPhase, 0);
    EXPECT_FALSE(SaveSettings(ini, settings));
    EXPECT_EQ(ReadBytes(DataFolderPath()), "not a folder");
}

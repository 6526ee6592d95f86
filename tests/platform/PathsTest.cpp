/*
 * Checks how stored paths (a drive letter, a colon and backslashes) map to native paths and back,
 * with Z as the native root and D tied to a folder by the fixture, and which stored paths count as
 * absolute or are shown natively.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

using namespace reelhouse;

class PathsTest : public ::testing::Test {
protected:
    // The folder ends in '/', yet the native folder without it still maps to "D:\", while
    // "/media/tapesX" shares only text with it and does not match.
    void SetUp() override { SetDriveFolders({{QChar('D'), QStringLiteral("/media/tapes/")}}); }
    // Clearing the folders keeps the D mapping from reaching other tests.
    void TearDown() override { SetDriveFolders({}); }
};

TEST_F(PathsTest, StoredToNative) {
    struct Case {
        const char* stored;
        const char* native;
    } cases[] = {
        {"Z:\\home\\u\\t1.cassette", "/home/u/t1.cassette"},
        {"z:\\", "/"},
        {"D:\\a\\b.wav", "/media/tapes/a/b.wav"},
        {"d:\\a", "/media/tapes/a"},
        {"side a\\01.wav", "side a/01.wav"},
        {"E:\\x", "/E:/x"},
    };
    // Drive letters match in either case; E has no folder, so its path only gains a leading '/'
    // with '\' turned into '/', and a path without a drive keeps its text with '/'.
    for (const auto& c : cases)
        EXPECT_EQ(NativePath(QString::fromUtf8(c.stored)), QString::fromUtf8(c.native)) << c.stored;
}

TEST_F(PathsTest, NativeToStored) {
    struct Case {
        const char* native;
        const char* stored;
    } cases[] = {
        {"/home/u/t1.cassette", "Z:\\home\\u\\t1.cassette"},
        {"/", "Z:\\"},
        {"/media/tapes/a/b.wav", "D:\\a\\b.wav"},
        {"/media/tapes", "D:\\"},
        {"/media/tapesX/a", "Z:\\media\\tapesX\\a"},
        {"a/b", "a\\b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredPath(QString::fromUtf8(c.native)), QString::fromUtf8(c.stored)) << c.native;
}

// Only a ':' as the second character makes a path absolute, so a "\\server" path is not.
TEST_F(PathsTest, AbsoluteExactlyWhenSecondCharacterIsColon) {
    EXPECT_TRUE(IsAbsoluteStoredPath("D:x"));
    EXPECT_FALSE(IsAbsoluteStoredPath("\\\\server\\x"));
    EXPECT_FALSE(IsAbsoluteStoredPath("D"));
    EXPECT_FALSE(IsAbsoluteStoredPath("1|a"));
}

// What the user reads: an absolute path natively when that stores back to the same text.
TEST_F(PathsTest, DisplayPathIsNativeWhenItStoresBackUnchanged) {
    const std::pair<const char*, const char*> cases[] = {
        {"Z:\\home\\u\\t1.cassette", "/home/u/t1.cassette"},
        {"D:\\a\\b.wav", "/media/tapes/a/b.wav"},
        {"Z:\\", "/"},
        {"z:\\home", "z:\\home"}, // stores back as Z:
        {"Z:/odd", "Z:/odd"},     // stores back with '\'
        {"E:\\x", "E:\\x"},       // no folder for E
        {"rel\\x.txt", "rel\\x.txt"},
        {"1|a\\b", "1|a\\b"},
        {"", ""},
    };
    for (const auto& [storedText, expected] : cases) {
        const QString stored = QString::fromUtf8(storedText);
        const QString shown = DisplayPath(stored);
        EXPECT_EQ(shown, QString::fromUtf8(expected)) << storedText;
        // What is shown stores back as it was stored, for every absolute path shown natively.
        if (shown != stored) {
            EXPECT_EQ(StoredPath(shown), stored) << storedText;
        }
    }
}

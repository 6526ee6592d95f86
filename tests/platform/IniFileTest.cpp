/*
 * Exercises IniFile against a settings file in a fresh temporary folder, along with the IniText
 * helpers it uses. The tests check case-insensitive lookups and trimmed values, and integer
 * parsing with clamping. Writes must change only the affected line, append missing keys and
 * sections, and turn UTF-16, CP932 and BOM-prefixed files into plain UTF-8. Values that would
 * break the line structure are refused, failures leave the file intact, and concurrent writes from
 * two processes must all survive.
 */
#include "platform/IniFile.h"

#include "QtPrinters.h"
#include "TestFiles.h"
#include "platform/IniText.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace reelhouse;
using reelhouse::testing::ReadBytes;
using reelhouse::testing::WriteBytes;

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // No file exists at this path until a test writes one, so reads fall back to their defaults.
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    IniFile ini{path};
};

TEST_F(IniFileTest, MissingFileReadsDefaults) {
    EXPECT_EQ(ini.readString("initialize", "commonpath", "none"), "none");
    EXPECT_EQ(ini.readInt("initialize", "volume", -600), -600);
    EXPECT_TRUE(ini.keys("initialize").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCaseAndValuesAreTrimmed) {
    ASSERT_TRUE(WriteBytes(path, "; comment\r\n[ Initialize ]\r\n  Volume =  -300  \r\n"
                                 "CommonPath=\tZ:\\data\\テープ \t\r\n"
                                 "full=\xE3\x80\x80x\xE3\x80\x80\r\n"));
    EXPECT_EQ(ini.readInt("INITIALIZE", "volume", 0), -300);
    EXPECT_EQ(ini.readString("initialize", "COMMONPATH"), "Z:\\data\\テープ");
    // The ideographic space is text, not padding.
    EXPECT_EQ(ini.readString("initialize", "full"), "\u3000x\u3000");
    // Keys come back in file order and with their original spelling, not the case used to look
    // them up.
    EXPECT_EQ(ini.keys("initialize"), QStringList({"Volume", "CommonPath", "full"}));
}

// A present but empty value counts as found for text, but it has no digits, so the integer read
// uses the default.
TEST_F(IniFileTest, PresentEmptyValueIsEmptyTextButDefaultNumber) {
    ASSERT_TRUE(WriteBytes(path, "[a]\nempty=\n"));
    EXPECT_EQ(ini.readString("a", "empty", "default"), "");
    EXPECT_EQ(ini.readInt("a", "empty", 42), 42);
    EXPECT_EQ(ini.readString("a", "missing", "default"), "default");
    EXPECT_EQ(ini.readString("b", "empty", "default"), "default");
}

// Parsing takes an optional sign followed by decimal digits and stops at the first other
// character. "0x10" therefore reads 0, and "- 3" reads 0 because of the space. Values beyond the
// int range clamp to INT_MAX or INT_MIN.
TEST_F(IniFileTest, IntegersReadFromTheirLeadingDigits) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"-600", -600},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"0x10", 0},
        {"- 3", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"007", 7},
    };
    for (const auto& c : cases) {
        // Each case overwrites the file, and the same IniFile object must see the new content on
        // its next read.
        ASSERT_TRUE(WriteBytes(path, QByteArray("[n]\nv=") + c.text + "\n"));
        EXPECT_EQ(ini.readInt("n", "v", -1), c.value) << c.text;
    }
}

TEST_F(IniFileTest, WritingOneKeyRewritesOnlyItsLine) {
    const QByteArray before = "; settings\r\n"
                              "[initialize]\r\n"
                              "Volume = 1   ; old\r\n"
                              "reverse=2\r\n"
                              "\r\n"
                              "[visual]\r\n"
                              "links=1\r\n";
    ASSERT_TRUE(WriteBytes(path, before));
    // The rewritten line takes the caller's spelling "volume" and the compact form "key=value",
    // which drops the old spacing and trailing comment. Every other byte, including the CR LF
    // endings, stays as it was.
    ASSERT_TRUE(ini.writeInt("INITIALIZE", "volume", -600));
    EXPECT_EQ(ReadBytes(path), "; settings\r\n"
                               "[initialize]\r\n"
                               "volume=-600\r\n"
                               "reverse=2\r\n"
                               "\r\n"
                               "[visual]\r\n"
                               "links=1\r\n");
}

TEST_F(IniFileTest, MissingKeyJoinsItsSectionAndMissingSectionIsAppended) {
    // The file ends without a newline, and the added key must still start on a line of its own.
    ASSERT_TRUE(WriteBytes(path, "[initialize]\nvolume=0\n\n[visual]\nlinks=1"));
    ASSERT_TRUE(ini.writeInt("initialize", "reverse", 1));
    ASSERT_TRUE(ini.writeString("Visual", "deckfolder", "Z:\\deck1"));
    ASSERT_TRUE(ini.writeString("openfile", "cassette", "Z:\\tapes"));
    // "reverse" goes after the section's last key, ahead of the blank line. The new section lands
    // at the end of the file.
    EXPECT_EQ(ReadBytes(path), "[initialize]\nvolume=0\nreverse=1\n\n"
                               "[visual]\nlinks=1\ndeckfolder=Z:\\deck1\n"
                               "[openfile]\ncassette=Z:\\tapes\n");
}

TEST_F(IniFileTest, FreshFileIsUtf8WithoutBom) {
    ASSERT_TRUE(ini.writeString("reproduction", "command", "Z:\\テープ\\t1.cassette/ A00000000"));
    // A file created from nothing uses LF endings and carries no byte order mark.
    EXPECT_EQ(ReadBytes(path),
              QString("[reproduction]\ncommand=Z:\\テープ\\t1.cassette/ A00000000\n").toUtf8());
    EXPECT_EQ(ini.readString("reproduction", "command"), "Z:\\テープ\\t1.cassette/ A00000000");
}

TEST_F(IniFileTest, FirstOfTwoSameNamedSectionsIsUsed) {
    // "[A]" matches "a" without regard to case, but only the first section is consulted. So "j"
    // there stays invisible, and the write adds a new "j" to the first section.
    ASSERT_TRUE(WriteBytes(path, "[a]\nk=1\n[A]\nk=2\nj=3\n"));
    EXPECT_EQ(ini.readInt("a", "k", 0), 1);
    EXPECT_EQ(ini.readInt("a", "j", 0), 0);
    ASSERT_TRUE(ini.writeInt("a", "j", 4));
    EXPECT_EQ(ReadBytes(path), "[a]\nk=1\nj=4\n[A]\nk=2\nj=3\n");
}

TEST_F(IniFileTest, Utf16FilesWithBomAreReadAndRewrittenAsUtf8) {
    const QString content = "[initialize]\r\ncommonpath=D:\\テープ\r\n";
    const QByteArray expected = QString(content + "volume=-300\r\n").toUtf8();
    // Both byte orders are written with a BOM. After one write, each becomes the same UTF-8 bytes
    // with the CR LF endings kept.
    for (auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        ASSERT_TRUE(WriteBytes(path, encoder(content)));
        EXPECT_EQ(ini.readString("initialize", "commonpath"), "D:\\テープ");
        ASSERT_TRUE(ini.writeInt("initialize", "volume", -300));
        EXPECT_EQ(ReadBytes(path), expected);
    }
}

TEST_F(IniFileTest, Cp932FileIsReadAndRewrittenAsUtf8) {
    // "ソニー": the first character's second byte is '\', the last one's is '['.
    ASSERT_TRUE(WriteBytes(path, "[find]\r\nstring=$\x83\x5C\x83\x6A\x81\x5B$\r\n"));
    EXPECT_EQ(ini.readString("find", "string"), "$ソニー$");
    ASSERT_TRUE(ini.writeInt("find", "aimai", 0));
    // The new key copies the file's CR LF ending.
    EXPECT_EQ(ReadBytes(path), QString("[find]\r\nstring=$ソニー$\r\naimai=0\r\n").toUtf8());
}

TEST_F(IniFileTest, Utf8BomIsDroppedOnWrite) {
    ASSERT_TRUE(WriteBytes(path, "\xEF\xBB\xBF[a]\nk=v\n"));
    EXPECT_EQ(ini.readString("a", "k"), "v");
    ASSERT_TRUE(ini.writeString("a", "k", "w"));
    EXPECT_EQ(ReadBytes(path), "[a]\nk=w\n");
}

// Every case must return false and leave the file byte for byte as before. The refused inputs are
// a line break in a value, ']' or a newline in a section name, empty names, and keys containing
// '=' or starting with '[' or ';'.
TEST_F(IniFileTest, TextThatWouldBreakTheFileIsRefused) {
    const QByteArray before = "[a]\nk=v\n";
    ASSERT_TRUE(WriteBytes(path, before));
    struct Case {
        QString section, key, value;
    } cases[] = {
        {"a", "k", "x\n[a]\nk=injected"},
        {"a", "k", "x\ry"},
        {"a]", "k", "v"},
        {"", "k", "v"},
        {"a", "", "v"},
        {"a", "k=j", "v"},
        {"a", "[k]", "v"},
        {"a", ";k", "v"},
        {"a\nb", "k", "v"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value))
            << c.section.toStdString() << "/" << c.key.toStdString();
        EXPECT_EQ(ReadBytes(path), before);
    }
}

TEST_F(IniFileTest, UnwritableLocationsFailCleanly) {
    // Without the folder the write fails, and reads still return the default.
    IniFile inMissingFolder(dir.filePath("missing/settings.ini"));
    EXPECT_FALSE(inMissingFolder.writeInt("a", "k", 1));
    EXPECT_EQ(inMissingFolder.readInt("a", "k", 7), 7);

    ASSERT_TRUE(WriteBytes(dir.filePath("plain"), "x"));
    // The parent of this path is a regular file, so it cannot hold the settings file.
    IniFile underAFile(dir.filePath("plain/settings.ini"));
    EXPECT_FALSE(underAFile.writeInt("a", "k", 1));

    IniFile noPath{QString()};
    EXPECT_FALSE(noPath.writeInt("a", "k", 1));
}

TEST_F(IniFileTest, ReadOnlyFolderFailsAndKeepsTheFile) {
    // Root is not bound by permission bits, so the write would succeed and the test would prove
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    ASSERT_TRUE(WriteBytes(path, "[a]\nk=1\n"));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(ini.writeInt("a", "k", 2));
    // Write permission is restored so the temporary folder can be removed afterwards.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ReadBytes(path), "[a]\nk=1\n");
}

TEST_F(IniFileTest, WriteLeavesNoTemporaryFileBehind) {
    ASSERT_TRUE(ini.writeInt("a", "k", 1));
    ASSERT_TRUE(ini.writeInt("a", "k", 2));
    // Hidden entries are listed as well, so a leftover dot-file from writing would also fail the
    // check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"settings.ini"}));
}

// Two processes writing their own keys at the same time: no write loses the other's keys.
TEST_F(IniFileTest, ConcurrentWritersFromTwoProcessesLoseNothing) {
    constexpr int kKeys = 40;
    // After the fork both processes run the same loop and differ only in their key prefix.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const QString prefix = child == 0 ? "child" : "parent";
    bool ok = true;
    for (int i = 0; i < kKeys; ++i)
        ok = ini.writeInt("shared", prefix + QString::number(i), i) && ok;
    if (child == 0)
        _exit(ok ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ok);
    // 40 keys from each process make 80, so none was lost.
    EXPECT_EQ(ini.keys("shared").size(), 2 * kKeys);
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(ini.readInt("shared", "child" + QString::number(i), -1), i);
        EXPECT_EQ(ini.readInt("shared", "parent" + QString::number(i), -1), i);
    }
}

TEST(IniTextTest, DecodeThenEncodeGivesBackUtf8BytesExactly) {
    const QByteArray bytes = "x\r\n[a]\nk = v \r\n\n  ;c\r\nlast";
    const IniText text = DecodeIni(bytes);
    // The six lines are "x", "[a]", "k = v ", an empty line, "  ;c" and "last". Encoding must
    // rebuild the mixed line endings and the missing final newline exactly.
    EXPECT_EQ(text.lines.size(), 6);
    EXPECT_EQ(EncodeIni(text), bytes);
}

TEST(IniTextTest, SectionsListedOnceInFileOrder) {
    const IniText text = DecodeIni("[b]\n[A]\n[a]\n[]\n[ c ]x\n");
    // "[a]" repeats "[A]" apart from case, and "[]" has no name, so neither is listed. "[ c ]x"
    // yields "c", with the spaces trimmed and the text after ']' ignored.
    EXPECT_EQ(IniSections(text), QStringList({"b", "A", "c"}));
}

/*
 * Tests the stored forms of paths: relative to base 0, written n|rest for another base, or
 * absolute. ResolveCommonPath turns a stored form into a full path, and MakeCommonRelative does
 * the reverse and reports whether it changed anything. RewriteLinkForNewCommonPath rewrites a link
 * when base 0 changes. FindDataFolder looks for a data folder on disk, tested with a temporary
 * tree and the current directory.
 */
#include "cassette/CommonPath.h"

#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

// Builds a CommonPaths with only the listed base numbers set; the others keep their default.
CommonPaths Common(std::initializer_list<std::pair<int, const char*>> bases) {
    CommonPaths common;
    for (const auto& [k, base] : bases)
        common.bases[k] = QString::fromUtf8(base);
    return common;
}

QString Resolved(QString path, const CommonPaths& common) {
    ResolveCommonPath(path, common);
    return path;
}

} // namespace

// A single digit from 1 to 9 before | picks that base, and a base with or without a trailing
// backslash joins with one separator. The form is left unchanged when its base is not set, for 0|,
// for a non-digit before |, for an absolute path, and for the one-character x and the empty path.
// By contrast, |a and ab are joined to base 0.
TEST(CommonPathTest, Resolve) {
    struct Case {
        CommonPaths common;
        const char* path;
        const char* resolved;
    } cases[] = {
        {Common({{0, "D:\\data"}}), "tapes\\x.cassette", "D:\\data\\tapes\\x.cassette"},
        {Common({{0, "D:\\data\\"}}), "tapes\\x.cassette", "D:\\data\\tapes\\x.cassette"},
        {Common({{0, "D:\\data"}}), "E:\\x.cassette", "E:\\x.cassette"},
        {Common({{0, "D:\\data"}}), "x", "x"},
        {Common({{0, "D:\\data"}}), "", ""},
        {Common({{2, "E:\\music\\"}}), "2|a\\b.cassette", "E:\\music\\a\\b.cassette"},
        {Common({{2, "E:\\music"}}), "2|a\\b.cassette", "E:\\music\\a\\b.cassette"},
        {Common({{0, "D:\\data"}}), "2|a\\b.cassette", "2|a\\b.cassette"},
        {Common({}), "tapes\\x.cassette", "tapes\\x.cassette"},
        {Common({{0, "D:\\data"}}), "0|a", "0|a"},
        {Common({{0, "D:\\data"}, {9, "F:\\nine"}}), "9|a", "F:\\nine\\a"},
        {Common({{0, "D:\\data"}}), "x|a", "x|a"},
        {Common({{0, "D:\\data"}}), "|a", "D:\\data\\|a"},
        {Common({{0, "D:\\data"}}), "ab", "D:\\data\\ab"},
        {Common({{0, "D:\\data"}}), "1|", "1|"},
        {Common({{1, "D:\\one"}}), "1|", "D:\\one\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolved(QString::fromUtf8(c.path), c.common), QString::fromUtf8(c.resolved))
            << c.path;
}

// The prefix match ignores ASCII case and needs a backslash plus some text after the base, so the
// base itself and D:\database stay absolute. The return value tells whether the path was changed.
TEST(CommonPathTest, MakeRelative) {
    struct Case {
        CommonPaths common;
        const char* path;
        const char* stored;
        bool changed;
    } cases[] = {
        // COMMON PATH is tried first: the first match wins, not the longest.
        {Common({{0, "D:\\data"}, {1, "D:\\data\\tapes"}}), "D:\\data\\tapes\\x.cassette",
         "tapes\\x.cassette", true},
        {Common({{2, "E:\\music\\"}}), "E:\\music\\a\\b.cassette", "2|a\\b.cassette", true},
        {Common({{0, "D:\\data"}}), "d:\\DATA\\x", "x", true},
        {Common({{0, "D:\\data"}}), "D:\\data", "D:\\data", false},
        {Common({{0, "D:\\data"}}), "D:\\data\\", "D:\\data\\", false},
        {Common({{0, "D:\\data"}}), "D:\\database\\x", "D:\\database\\x", false},
        {Common({{0, "D:\\data"}}), "E:\\x", "E:\\x", false},
        {Common({}), "D:\\data\\x", "D:\\data\\x", false},
        {Common({{1, "D:\\a"}, {3, "D:\\a\\b"}}), "D:\\a\\b\\c", "1|b\\c", true},
        {Common({{9, "Z:\\テープ"}}), "Z:\\テープ\\t.cassette", "9|t.cassette", true},
    };
    for (const auto& c : cases) {
        QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(MakeCommonRelative(path, c.common), c.changed) << c.path;
        EXPECT_EQ(path, QString::fromUtf8(c.stored)) << c.path;
    }
}

// Making a path relative and resolving it again gives back the same text, whether it matched base
// 0, a numbered base or no base.
TEST(CommonPathTest, RelativeFormsResolveBack) {
    const CommonPaths common = Common({{0, "D:\\data"}, {2, "E:\\music\\"}, {5, "F:\\x\\"}});
    for (const char* absolute :
         {"D:\\data\\t.cassette", "E:\\music\\a\\b.cassette", "F:\\x\\y\\z", "G:\\elsewhere"}) {
        QString path = QString::fromUtf8(absolute);
        MakeCommonRelative(path, common);
        ResolveCommonPath(path, common);
        EXPECT_EQ(path, QString::fromUtf8(absolute));
    }
}

// The link's path is resolved with the old bases, then made relative to the new base 0 alone. So
// 2|y becomes two\y under F:\, a path outside the new base is left absolute, and a path equal to
// the base itself is unchanged.
TEST(CommonPathTest, LinkRewriteForANewCommonPath) {
    const CommonPaths old = Common({{0, "D:\\data"}, {2, "F:\\two"}});
    struct Case {
        const char* link;
        const char* newCommonPath;
        const char* rewritten;
    } cases[] = {
        {"tapes\\x.cassette/PA00000000 a / b / STEREO GOOD n", "E:\\archive",
         "D:\\data\\tapes\\x.cassette/PA00000000 a / b / STEREO GOOD n"},
        {"tapes\\x.cassette/PA00000000 a / b / STEREO GOOD n", "D:\\DATA\\",
         "tapes\\x.cassette/PA00000000 a / b / STEREO GOOD n"},
        {"tapes\\x.cassette/PA00000000", "D:\\", "data\\tapes\\x.cassette/PA00000000"},
        {"2|y.cassette/CB1", "F:\\", "two\\y.cassette/CB1"},
        {"E:\\archive\\doc.txt", "E:\\archive", "doc.txt"},
        {"E:\\archive", "E:\\archive", "E:\\archive"},
        {"3|z.txt", "E:\\archive", "3|z.txt"},
    };
    for (const auto& c : cases) {
        QString link = QString::fromUtf8(c.link);
        RewriteLinkForNewCommonPath(link, old, QString::fromUtf8(c.newCommonPath));
        EXPECT_EQ(link, QString::fromUtf8(c.rewritten)) << c.link;
    }
}

class FindDataFolderTest : public ::testing::Test {
protected:
    // The current directory moves to prog, which holds deck1, so a missing folder can be adopted
    // from there. TearDown restores it because the current directory is shared by the whole
    // process.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        previous = QDir::currentPath();
        QDir(root.path()).mkpath("prog/deck1");
        QDir(root.path()).mkpath("data/cassettes");
        QDir::setCurrent(root.filePath("prog"));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QString Expand(const char* text) const {
        const QString value = QString::fromUtf8(text);
        // A leading @ names a path below the temporary root, in the form StoredPath makes of it;
        // other text is used as it stands.
        return value.startsWith('@') ? StoredPath(root.filePath(value.mid(1))) : value;
    }

    QTemporaryDir root;
    QString previous;
};

// Each case: the base folders (a leading '@' stands for a folder below the temporary root),
// the setting, the folder found and the setting afterwards.
TEST_F(FindDataFolderTest, Cases) {
    struct Case {
        const char* what;
        int baseNumber;
        const char* base;
        const char* setting;
        const char* found;
        const char* settingAfter;
    } cases[] = {
        {"an existing folder is used", 0, "", "@data/cassettes", "@data/cassettes",
         "@data/cassettes"},
        {"a common-form setting is resolved", 0, "@data", "cassettes", "@data/cassettes",
         "cassettes"},
        {"a moved folder is adopted from the current directory", 0, "", "C:\\old\\deck1",
         "@prog/deck1", "@prog/deck1"},
        {"an adopted folder is stored COMMON PATH-relative", 3, "@prog", "C:\\old\\deck1",
         "@prog/deck1", "3|deck1"},
        {"a folder found nowhere stays resolved", 0, "C:\\base", "old\\missing",
         "C:\\base\\old\\missing", "old\\missing"},
        {"a bare name stays as it is", 0, "", "missing", "missing", "missing"},
    };
    // Each case sets a single base. FindDataFolder may rewrite the setting it is given, so the
    // setting is checked again afterwards.
    for (const Case& c : cases) {
        CommonPaths common;
        common.bases[c.baseNumber] = Expand(c.base);
        QString setting = Expand(c.setting);
        EXPECT_EQ(FindDataFolder(setting, common), Expand(c.found)) << c.what;
        EXPECT_EQ(setting, Expand(c.settingAfter)) << c.what;
    }
}

/*
 * Drives InterpretCommandLine through tables of command lines: stored references, native paths,
 * and paths relative to a temporary current folder. It also checks CommandLineText, the message
 * text and BuildRestartReference, closing with a restart reference fed back through the
 * command-line rules. Each test that maps drive folders clears them at its end.
 */
#include "app/CommandLine.h"

#include "QtPrinters.h"
#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

// Naming the actions lets EXPECT_STREQ print a readable action on a mismatch; any value outside
// the enum prints "?".
const char* actionName(CommandLineAction action) {
    switch (action) {
    case CommandLineAction::NoCassette:
        return "none";
    case CommandLineAction::NotCassette:
        return "not a cassette";
    case CommandLineAction::LoadCassette:
        return "load";
    }
    return "?";
}

} // namespace

TEST(CommandLineTest, DecidesAsTheRulesSay) {
    // Native paths under /media/tapes map back to drive D, as the "/media/tapes/t1.cassette" row
    // expects. A native path outside any mapped folder gets Z:, as the "/home/u" row expects.
    SetDriveFolders({{QChar('D'), QStringLiteral("/media/tapes")}});
    CommonPaths common;
    common.bases[0] = QStringLiteral("D:\\data");
    // The first five rows show the reproduction rules. With an empty command line, only switch 1
    // with a non-empty command loads that command; switches 0 and 2 ignore it. A command line of
    // its own wins over the command.
    struct Case {
        const char* commandLine;
        int reproductionSwitch;
        const char* reproductionCommand;
        CommandLineAction action;
        const char* reference;
    } cases[] = {
        {"", 0, "Z:\\t1.cassette", CommandLineAction::NoCassette, ""},
        {"", 1, "", CommandLineAction::NoCassette, ""},
        {"", 1, "tapes\\t1.cassette/ A10000p1hqK", CommandLineAction::LoadCassette,
         "tapes\\t1.cassette/ A10000p1hqK"},
        {"", 2, "Z:\\t1.cassette", CommandLineAction::NoCassette, ""},
        {"D:\\a.cassette", 1, "Z:\\other.cassette", CommandLineAction::LoadCassette,
         "D:\\a.cassette"},
        {"\"D:\\my tapes\\side one.cassette\"", 0, "", CommandLineAction::LoadCassette,
         "D:\\my tapes\\side one.cassette"},
        {"\"D:\\t1.cassette/PA00000000\"", 0, "", CommandLineAction::LoadCassette,
         "D:\\t1.cassette/PA00000000"},
        {"D:\\T1.CASSETTE", 0, "", CommandLineAction::LoadCassette, "D:\\T1.CASSETTE"},
        {"D:\\music\\01.mp3", 0, "", CommandLineAction::NotCassette, ""},
        {"x.cassette/PA0000000x", 0, "", CommandLineAction::LoadCassette, "x.cassette/PA0000000x"},
        // The last '.' lies in the start-up command: that decides, and it is no cassette.
        {"x.cassette/PA0000000.x", 0, "", CommandLineAction::NotCassette, ""},
        // The last '.' lies before the first '/': the text from it is ".b\c".
        {"a.b\\c/x", 0, "", CommandLineAction::NotCassette, ""},
        {"D:\\no extension", 0, "", CommandLineAction::NotCassette, ""},
        {"D:\\dir.cassette\\file", 0, "", CommandLineAction::NotCassette, ""},
        {"\"", 0, "", CommandLineAction::NotCassette, ""},
        {"\"\"", 0, "", CommandLineAction::NotCassette, ""},
        {"D:\\t1.cassette\"", 0, "", CommandLineAction::NotCassette, ""},
        // Native paths, as a shell or file manager passes them.
        {"/media/tapes/t1.cassette", 0, "", CommandLineAction::LoadCassette, "D:\\t1.cassette"},
        {"\"/home/u/my tapes/t1.Cassette/PB1000000a\"", 0, "", CommandLineAction::LoadCassette,
         "Z:\\home\\u\\my tapes\\t1.Cassette/PB1000000a"},
        {"/home/u/song.mp3", 0, "", CommandLineAction::NotCassette, ""},
        // A drive letter and ':' make a stored reference, whatever '/' and '.' follow.
        {"Z:\\a.b\\t1/PA0000000x.cassette", 0, "", CommandLineAction::LoadCassette,
         "Z:\\a.b\\t1/PA0000000x.cassette"},
        {"D:\\tapes/t1.cassette", 0, "", CommandLineAction::LoadCassette, "D:\\tapes/t1.cassette"},
        {"\"z:\\my tapes\\t1.cassette/PA00000000\"", 0, "", CommandLineAction::LoadCassette,
         "z:\\my tapes\\t1.cassette/PA00000000"},
    };
    // Streaming the command line into each expectation names the failing row, since the loop
    // shares one test.
    for (const auto& c : cases) {
        const CommandLineDecision decision =
            InterpretCommandLine(QString::fromUtf8(c.commandLine), c.reproductionSwitch,
                                 QString::fromUtf8(c.reproductionCommand), common);
        EXPECT_STREQ(actionName(decision.action), actionName(c.action)) << c.commandLine;
        EXPECT_EQ(decision.reference, QString::fromUtf8(c.reference)) << c.commandLine;
    }
    // Clears the mapping so later tests do not inherit drive D.
    SetDriveFolders({});
}

TEST(CommandLineTest, PathsRelativeToTheCurrentFolderAreMadeAbsolute) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // D: maps to the temporary folder, and the current folder is set to it. Relative native paths
    // thus come back as D: references with backslashes and with "." and ".." resolved.
    SetDriveFolders({{QChar('D'), folder.path()}});
    const QString startFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    CommonPaths none;
    CommonPaths common;
    // Setting common bases changes only rows without a '/' before the extension. Those stay
    // relative stored references, such as "t1.cassette/ A10000p1hqK" and "2|t1.cassette", rather
    // than becoming D: paths.
    common.bases[0] = QStringLiteral("E:\\data");
    common.bases[2] = QStringLiteral("E:\\music");
    struct Case {
        const char* commandLine;
        const CommonPaths& common;
        CommandLineAction action;
        const char* reference;
    } cases[] = {
        {"tapes/t1.cassette", none, CommandLineAction::LoadCassette, "D:\\tapes\\t1.cassette"},
        {"./tapes/../t2.CASSETTE/ A10000p1hqK", none, CommandLineAction::LoadCassette,
         "D:\\t2.CASSETTE/ A10000p1hqK"},
        {"\"my tapes/t 3.cassette\"", common, CommandLineAction::LoadCassette,
         "D:\\my tapes\\t 3.cassette"},
        {"tapes/song.mp3", none, CommandLineAction::NotCassette, ""},
        // No '/' before the extension: a stored path, relative to COMMON PATH when it is set,
        // else to the current folder.
        {"t1.cassette/ A10000p1hqK", common, CommandLineAction::LoadCassette,
         "t1.cassette/ A10000p1hqK"},
        {"t1.cassette/ A10000p1hqK", none, CommandLineAction::LoadCassette,
         "D:\\t1.cassette/ A10000p1hqK"},
        {"\"tapes\\t 1.cassette\"", none, CommandLineAction::LoadCassette,
         "D:\\tapes\\t 1.cassette"},
        {"2|t1.cassette", common, CommandLineAction::LoadCassette, "2|t1.cassette"},
        {"t1.mp3", none, CommandLineAction::NotCassette, ""},
    };
    for (const auto& c : cases) {
        const CommandLineDecision decision =
            InterpretCommandLine(QString::fromUtf8(c.commandLine), 0, QString(), c.common);
        EXPECT_STREQ(actionName(decision.action), actionName(c.action)) << c.commandLine;
        EXPECT_EQ(decision.reference, QString::fromUtf8(c.reference)) << c.commandLine;
    }
    // Restores the folder first, since the drive mapping points at the temporary folder about to
    // be removed.
    QDir::setCurrent(startFolder);
    SetDriveFolders({});
}

TEST(CommandLineTest, TextJoinsTheArgumentsAfterTheProgram) {
    // Arguments after the program are joined by single spaces; no arguments, or none at all, give
    // an empty text.
    EXPECT_EQ(CommandLineText({"reelhouse"}), "");
    EXPECT_EQ(CommandLineText({"reelhouse", "D:\\my", "tapes.cassette"}), "D:\\my tapes.cassette");
    EXPECT_EQ(CommandLineText({}), "");
}

TEST(CommandLineTest, MessageText) {
    // The message is compared as exact text, full-width periods included.
    EXPECT_EQ(kNotCassetteMessage,
              QString::fromUtf8("カセットファイル以外のものが渡されました．"
                                "このソフトはカセットファイルだけを読み込みます．"));
}

TEST(RestartReferenceTest, CommonRelativePathSideFileAndPosition) {
    // bases[2] ends in a backslash, and the rows show it matched as well as base 0. They also show
    // base 0 matched without regard to case ("d:\\DATA") and a path outside every base kept whole.
    CommonPaths common;
    common.bases[0] = "D:\\data";
    common.bases[2] = "E:\\music\\";
    struct Case {
        const char* path;
        int side;
        int audioFile;
        MediaTime position;
        const char* reference;
    } cases[] = {
        {"D:\\data\\tapes\\t1.cassette", 0, 1, 754'000'000, "tapes\\t1.cassette/ A100p1hqK"},
        {"E:\\music\\a\\b.cassette", 1, 61, 0, "2|a\\b.cassette/ Bz0000000"},
        {"Z:\\elsewhere\\テープ.cassette", 0, 0, 1, "Z:\\elsewhere\\テープ.cassette/ A00000001"},
        {"d:\\DATA\\x.cassette", 1, 0, 10, "x.cassette/ B0000000A"},
        // Numbers that do not fit: no reference.
        {"D:\\data\\x.cassette", 0, 62, 0, ""},
        {"D:\\data\\x.cassette", 0, 0, -1, ""},
        {"D:\\data\\x.cassette", 2, 0, 0, ""},
    };
    // The last three rows, an audio file of 62, a negative position and side 2, must give an empty
    // reference.
    for (const auto& c : cases)
        EXPECT_EQ(BuildRestartReference(QString::fromUtf8(c.path), c.side, c.audioFile, c.position,
                                        common),
                  QString::fromUtf8(c.reference))
            << c.path;
}

// What the close writes, the next start reads back through the command-line rules.
TEST(RestartReferenceTest, NextStartLoadsTheRestartCommand) {
    // With no common bases the Z: path stays whole in the reference.
    const QString reference =
        BuildRestartReference("Z:\\my tapes\\t1.cassette", 1, 2, 123'000'000, CommonPaths{});
    // An empty command line with switch 1 leaves the decision to the restart command.
    const CommandLineDecision decision =
        InterpretCommandLine(QString(), 1, reference, CommonPaths{});
    EXPECT_EQ(decision.action, CommandLineAction::LoadCassette);
    EXPECT_EQ(decision.reference, "Z:\\my tapes\\t1.cassette/ B2008K5uy");
}

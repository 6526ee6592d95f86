#include "app/CommandLine.h"

#include "QtPrinters.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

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
    SetDriveFolders({{QChar('D'), QStringLiteral("/media/tapes")}});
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
    };
    for (const auto& c : cases) {
        const CommandLineDecision decision =
            InterpretCommandLine(QString::fromUtf8(c.commandLine), c.reproductionSwitch,
                                 QString::fromUtf8(c.reproductionCommand));
        EXPECT_STREQ(actionName(decision.action), actionName(c.action)) << c.commandLine;
        EXPECT_EQ(decision.reference, QString::fromUtf8(c.reference)) << c.commandLine;
    }
    SetDriveFolders({});
}

TEST(CommandLineTest, TextJoinsTheArgumentsAfterTheProgram) {
    EXPECT_EQ(CommandLineText({"reelhouse"}), "");
    EXPECT_EQ(CommandLineText({"reelhouse", "D:\\my", "tapes.cassette"}), "D:\\my tapes.cassette");
    EXPECT_EQ(CommandLineText({}), "");
}

TEST(CommandLineTest, MessageText) {
    EXPECT_EQ(kNotCassetteMessage,
              QString::fromUtf8("カセットファイル以外のものが渡されました．"
                                "このソフトはカセットファイルだけを読み込みます．"));
}

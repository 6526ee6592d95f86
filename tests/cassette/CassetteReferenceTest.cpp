/*
 * Tests cassette references, which have the form path/command, and the link text built on them. A
 * command holds a mode, a side letter, one Base62 digit for the audio file and seven for the
 * position. EncodeBase62 and DecodeBase62 convert those digits to and from numbers. Parsing splits
 * the path from the command, decoding checks the fields, building joins them again, and links
 * append artist, title, channels and state texts.
 */
#include "cassette/CassetteReference.h"

#include <gtest/gtest.h>

using namespace reelhouse;

// Encoding is fixed-width with leading zeros. It gives nullopt for a negative value or for 62 to
// the power of the digit count or more: with one digit, 61 is z and 62 fails, while two digits
// give 1*62+0 as 10. The alphabet runs 0-9, A-Z, a-z, which is why Z decodes to 35 and z to 61.
TEST(Base62Test, Encode) {
    struct Case {
        int digits;
        std::int64_t value;
        std::optional<QString> text;
    } cases[] = {
        {7, 754'000'000, QString("00p1hqK")},
        {1, 61, QString("z")},
        {1, 62, std::nullopt},
        {7, 0, QString("0000000")},
        {7, 3'521'614'606'207, QString("zzzzzzz")}, // 62^7 - 1
        {7, 3'521'614'606'208, std::nullopt},
        {1, -1, std::nullopt},
        {2, 62, QString("10")},
        {10, 839'299'365'868'340'223, QString("zzzzzzzzzz")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeBase62(c.digits, c.value), c.text) << c.digits << " " << c.value;
}

// Decoding reads exactly digits characters and ignores anything after them. Too few characters, a
// character outside the alphabet, or a total over 63 bits gives nullopt; zero digits of empty text
// gives 0.
TEST(Base62Test, Decode) {
    struct Case {
        int digits;
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {7, "00p1hqK", 754'000'000},
        {1, "z", 61},
        {1, "Z", 35},
        {7, "00p1hqK and more", 754'000'000},
        {7, "00-1hqK", std::nullopt},
        {7, "00p1hq", std::nullopt},
        {1, "", std::nullopt},
        {7, "zzzzzzz", 3'521'614'606'207},
        {10, "zzzzzzzzzz", 839'299'365'868'340'223},
        {11, "zzzzzzzzzzz", std::nullopt}, // beyond 63 bits
        {2, "é0", std::nullopt},
        {0, "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeBase62(c.digits, QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_EQ(DecodeBase62(2, QString("0") + QChar(0)), std::nullopt);
}

// Only the first slash splits the text. The path is what comes before it and the command is at
// most ten characters after it. hasCommand records whether a slash was found at all, so
// t.cassette/ has an empty command.
TEST(CassetteReferenceTest, Parse) {
    struct Case {
        const char* text;
        const char* path;
        const char* command;
        bool hasCommand;
    } cases[] = {
        {"D:\\tapes\\t1.cassette", "D:\\tapes\\t1.cassette", "", false},
        {"D:\\t1.cassette/PA00000000", "D:\\t1.cassette", "PA00000000", true},
        {"2|a\\b.cassette/ B100p1hqK ARTIST / TITLE", "2|a\\b.cassette", " B100p1hqK", true},
        {"t.cassette/CB1", "t.cassette", "CB1", true},
        {"t.cassette/", "t.cassette", "", true},
        {"/PA00000000", "", "PA00000000", true},
        {"a/b/PA00000000", "a", "b/PA000000", true},
        {"", "", "", false},
    };
    for (const auto& c : cases) {
        const CassetteReference reference = ParseCassetteReference(QString::fromUtf8(c.text));
        EXPECT_EQ(reference.path, QString::fromUtf8(c.path)) << c.text;
        // The expected command is cut to ten characters, so a reference with artist and title
        // after it, or a/b/PA00000000, compares only the first ten.
        EXPECT_EQ(reference.command, QString::fromUtf8(c.command).left(10)) << c.text;
        EXPECT_EQ(reference.hasCommand, c.hasCommand) << c.text;
    }
}

// Mode C reads only the audio file digit, so CB1 decodes with position 0 whatever follows. The
// other modes need all seven position digits, and none of the modes checks the side letter here.
TEST(CassetteReferenceTest, DecodeStartupCommands) {
    struct Case {
        const char* command;
        bool decodes;
        char mode;
        char side;
        int audioFile;
        MediaTime position;
    } cases[] = {
        {"PA00000000", true, 'P', 'A', 0, 0},
        {"CB1", true, 'C', 'B', 1, 0},        // position digits are not read
        {"CB1zz-zzzz", true, 'C', 'B', 1, 0}, // not even checked
        {" Az00p1hqK", true, ' ', 'A', 61, 754'000'000},
        {"PX000p1hqK", true, 'P', 'X', 0, 754'000'000}, // the side is checked by the loader
        {"PA000p1hq", false, 0, 0, 0, 0},
        {"PA-00p1hqK", false, 0, 0, 0, 0},
        {"PA0", false, 0, 0, 0, 0},
        {"PA", false, 0, 0, 0, 0},
        {"P", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeStartupCommand(QString::fromUtf8(c.command));
        ASSERT_EQ(decoded.has_value(), c.decodes) << c.command;
        if (!decoded)
            continue;
        EXPECT_EQ(decoded->mode, QChar(c.mode)) << c.command;
        EXPECT_EQ(decoded->side, QChar(c.side)) << c.command;
        EXPECT_EQ(decoded->audioFile, c.audioFile) << c.command;
        EXPECT_EQ(decoded->position, c.position) << c.command;
    }
    EXPECT_EQ(StartupSide("P"), QChar());
    EXPECT_EQ(StartupMode(""), QChar());
    EXPECT_EQ(DecodeAudioFileDigit("PA"), std::nullopt);
    EXPECT_EQ(DecodePositionDigits("CB1"), std::nullopt);
}

// Every prefix of a command shorter than 10 characters fails to decode once a field that is
// read is missing.
TEST(CassetteReferenceTest, ACommandCutShortFails) {
    const QString command = "PA100p1hqK";
    for (int length = 0; length < 10; ++length)
        EXPECT_FALSE(DecodeStartupCommand(command.left(length))) << length;
    EXPECT_TRUE(DecodeStartupCommand(command));
    // Cutting the full reference at any length must never leave a command that decodes. Cuts that
    // lose the slash carry no command and are skipped.
    const QString reference = "t.cassette/" + command;
    for (int length = 0; length < reference.size(); ++length) {
        const CassetteReference cut = ParseCassetteReference(reference.left(length));
        if (cut.hasCommand) {
            EXPECT_FALSE(DecodeStartupCommand(cut.command)) << length;
        }
    }
}

// Side index 0 maps to A, 1 to B, and 2 is rejected. An audio file number needing more than one
// digit is also rejected, as is a position needing more than seven.
TEST(CassetteReferenceTest, BuildReferencesAndLinks) {
    EXPECT_EQ(BuildCassetteReference("tapes\\x.cassette", 'P', 0, 0, 0),
              "tapes\\x.cassette/PA00000000");
    EXPECT_EQ(BuildCassetteReference("x.cassette", ' ', 1, 61, 754'000'000),
              "x.cassette/ Bz00p1hqK");
    EXPECT_EQ(BuildCassetteReference("x.cassette", 'P', 0, 62, 0), std::nullopt);
    EXPECT_EQ(BuildCassetteReference("x.cassette", 'P', 0, 0, 3'521'614'606'208), std::nullopt);
    EXPECT_EQ(BuildCassetteReference("x.cassette", 'P', 2, 0, 0), std::nullopt);

    IndexItem target;
    target.time = 754'000'000;
    target.artist = "山下達郎";
    target.title = "クリスマス・イブ";
    target.channels = 0;
    target.state = 2;
    target.note = "live";
    // A link is the P reference followed by artist / title / channels text, state text and note,
    // so channels 0 and state 2 read STEREO NORMAL.
    EXPECT_EQ(BuildCassetteLink("1|x.cassette", 1, 2, target),
              "1|x.cassette/PB200p1hqK 山下達郎 / クリスマス・イブ / STEREO NORMAL live");
    target.channels = 2;
    target.state = 7;
    target.note.clear();
    // Channels and state values with no name give empty texts, leaving only the separating spaces
    // after the title.
    EXPECT_EQ(BuildCassetteLink("x.cassette", 0, 0, target),
              "x.cassette/PA000p1hqK 山下達郎 / クリスマス・イブ /   ");
}

// Hours are unpadded, while minutes and seconds take two digits. ToTenths truncates, so
// 754,999,999 becomes 754 tenths, shown as 0:01:15.4.
TEST(TimeDisplayTest, FormatTenths) {
    struct Case {
        std::int32_t tenths;
        const char* text;
    } cases[] = {
        {123456, "3:25:45.6"}, {754, "0:01:15.4"},
        {0, "0:00:00.0"},      {35999, "0:59:59.9"},
        {36000, "1:00:00.0"},  {360000, "10:00:00.0"},
        {9, "0:00:00.9"},      {ToTenths(754'999'999), "0:01:15.4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTenths(c.tenths), c.text) << c.tenths;
}

TEST(LinkTest, ChannelsAndStateTexts) {
    const char* channels[] = {"STEREO", "MONO", ""};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ChannelsText(i), channels[i]);
    const char* states[] = {"GOOD", "HI-FI", "NORMAL", "AVERAGE", "PARTIAL", "BAD", "INFERIOR", ""};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(StateText(i), states[i]);
    // Values outside the named range, including the smallest 32-bit integer, give empty text.
    for (int outside : {-1, 8, 1000, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(StateText(outside), "");
        EXPECT_EQ(ChannelsText(outside), "");
    }
    EXPECT_EQ(ChannelsText(3), "");
}

// Any link with a slash counts as a cassette link. Its short display is taken from the artist and
// title fields after the command, with empty fields dropped. A link without a slash is shown
// whole.
TEST(LinkTest, KindsAndShortDisplay) {
    struct Case {
        const char* link;
        bool cassette;
        const char* shortDisplay;
    } cases[] = {
        {"tapes\\x.cassette/PA00000000 Artist / Title / STEREO GOOD note", true, "Artist / Title"},
        {"tapes\\x.cassette/PA00000000  / Title / STEREO GOOD ", true, "Title"},
        {"tapes\\x.cassette/PA00000000 Artist /  / MONO BAD", true, "Artist"},
        {"tapes\\x.cassette/PA00000000  /  /   ", true, ""},
        {"tapes\\x.cassette/PA00000000 Artist / Title", true, "Artist"},
        {"tapes\\x.cassette/PA00000000 Artist only", true, "Artist only"},
        {"tapes\\x.cassette/PA00000000", true, ""},
        {"x/", true, ""},
        {"Z:\\docs\\notes.txt", false, "Z:\\docs\\notes.txt"},
        {"", false, ""},
        {"1|a\\b.cassette/ B100p1hqK 山下 / 曲 / STEREO GOOD", true, "山下 / 曲"},
    };
    for (const auto& c : cases) {
        const QString link = QString::fromUtf8(c.link);
        EXPECT_EQ(IsCassetteLink(link), c.cassette) << c.link;
        EXPECT_EQ(ShortLinkDisplay(link), QString::fromUtf8(c.shortDisplay)) << c.link;
    }
}

// In these cases a path on drive Z: is shown as a slash path without the drive. The rest of the
// link, relative paths and numbered forms stay unchanged.
TEST(LinkDisplay, PathPartAsTheUserReadsItRestUnchanged) {
    const std::pair<const char*, const char*> cases[] = {
        {"Z:\\home\\u\\x.cassette/PA00000000 A / T / STEREO GOOD n",
         "/home/u/x.cassette/PA00000000 A / T / STEREO GOOD n"},
        {"Z:\\docs\\notes.txt", "/docs/notes.txt"},
        {"tapes\\x.cassette/PA00000000 A / T", "tapes\\x.cassette/PA00000000 A / T"},
        {"1|a\\b.txt", "1|a\\b.txt"},
        {"", ""},
    };
    for (const auto& [link, shown] : cases)
        EXPECT_EQ(LinkWithDisplayPath(QString::fromUtf8(link)), QString::fromUtf8(shown)) << link;
}

/*
 * Checks the CP932 conversions ToCp932 and FromCp932. It covers round trips of Japanese text, some
 * fixed byte sequences, and how unencodable characters and undecodable bytes each turn into a
 * single question mark without cutting off the text that follows.
 */
#include "platform/CodePage.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace reelhouse;

TEST(CodePageTest, JapaneseRoundTrips) {
    const QString texts[] = {
        "カセットテープ ソニー 表示",
        "index column text0=アーティスト",
        "ｶﾞﾝﾀﾞﾑ ～ ①Ⅹⅰ",
        "C:\\deck1\\map.txt ~ [x]",
        "",
        "\r\n",
    };
    // The inputs include empty text and a CR LF pair, and each one must survive encoding and
    // decoding unchanged. On a failure the offending text is printed.
    for (const QString& text : texts)
        EXPECT_EQ(FromCp932(ToCp932(text)), text) << text.toStdString();
}

TEST(CodePageTest, KnownBytes) {
    EXPECT_EQ(ToCp932("ソ\\"), QByteArray("\x83\x5C\x5C"));
    EXPECT_EQ(ToCp932("ー"), QByteArray("\x81\x5B"));
    EXPECT_EQ(FromCp932("\x83\x65\x81\x5B\x83\x76"), "テープ");
    EXPECT_EQ(FromCp932("\xB1"), "ｱ");
}

TEST(CodePageTest, CharactersCp932LacksBecomeQuestionMarks) {
    EXPECT_EQ(ToCp932("a😀b"), "a?b");
    EXPECT_EQ(ToCp932("éñ"), "??");
    // A lone surrogate cannot be encoded, so it maps to one '?', like the emoji and accented
    // letters above.
    EXPECT_EQ(ToCp932(QString(QChar(0xD800)) + "z"), "?z"); // a lone surrogate
}

TEST(CodePageTest, InvalidBytesNeverStopTheText) {
    EXPECT_EQ(FromCp932("a\xFF"
                        "b"),
              "a?b");
    EXPECT_EQ(FromCp932("ab\x83"), "ab?"); // a lead byte cut off at the end
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    // Every byte gives at most one character, and text after the garbage is kept.
    const QString decoded = FromCp932(everyByte + everyByte + "\xFFtail");
    // Two copies of the 256 byte values, plus the 0xFF and the four letters of "tail", give the
    // bound 2 * 256 + 5 = 517 characters. This holds only if no byte decodes to more than one
    // character.
    EXPECT_LE(decoded.size(), 2 * 256 + 5);
    EXPECT_TRUE(decoded.endsWith("?tail"));
}

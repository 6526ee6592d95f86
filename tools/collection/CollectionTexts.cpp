/*
 * Draws the synthetic collection's texts from fixed UTF-8 tables, each draw taking one whole
 * number from the object's seeded Mersenne Twister through below. Every text method makes a fixed
 * number of draws. For one seed, the same calls in the same order therefore give the same texts,
 * while adding, removing or reordering a call shifts every later value. Empty entries in the
 * suffix and note tables make plain titles and empty notes common, and channels and state draw
 * small codes the same way.
 */
#include "CollectionTexts.h"

#include <iterator>

namespace reelhouse::collection {
namespace {

// Written as people write them: the same artist turns up in kanji, katakana, half-width
// katakana or full-width Latin, which is what fuzzy search is for.
const char* const kArtists[] = {"山下達郎",
                                "ﾔﾏｼﾀ ﾀﾂﾛｳ",
                                "竹内まりや",
                                "大瀧詠一",
                                "大貫妙子",
                                "細野晴臣",
                                "坂本龍一",
                                "矢野顕子",
                                "松任谷由実",
                                "荒井由実",
                                "サザンオールスターズ",
                                "ｻｻﾞﾝｵｰﾙｽﾀｰｽﾞ",
                                "オフコース",
                                "ハイ・ファイ・セット",
                                "ｻﾃﾞｨｽﾃｨｯｸ･ﾐｶ･ﾊﾞﾝﾄﾞ",
                                "ＹＭＯ",
                                "Ｙｅｌｌｏｗ Ｍａｇｉｃ Ｏｒｃｈｅｓｔｒａ",
                                "ＲＣサクセション",
                                "はっぴいえんど",
                                "シュガー・ベイブ",
                                "杏里",
                                "中森明菜",
                                "松田聖子",
                                "ﾏﾂﾀﾞ ｾｲｺ",
                                "久保田利伸",
                                "角松敏生",
                                "吉田美奈子",
                                "The Beatles",
                                "Miles Davis",
                                "Billy Joel",
                                "Earth, Wind & Fire",
                                "Ｓｔｅｅｌｙ Ｄａｎ",
                                "Donald Fagen",
                                "ヴァン・ヘイレン",
                                "Carpenters",
                                "カーペンターズ",
                                "ABBA",
                                "Ｄｕｒａｎ Ｄｕｒａｎ",
                                "The Police",
                                "Sade",
                                "ビル・エヴァンス",
                                "チック・コリア",
                                "ｼﾞｮﾝ ｺﾙﾄﾚｰﾝ",
                                "NHK交響楽団",
                                "ベルリン・フィル"};

// Each title is one entry of this table followed by one entry of kTitleSuffixes, so the same song
// turns up in several spellings and versions.
const char* const kTitles[] = {"夏の扉",
                               "ライド・オン・タイム",
                               "ﾗｲﾄﾞ･ｵﾝ･ﾀｲﾑ",
                               "プラスティック・ラブ",
                               "君は天然色",
                               "恋するカレン",
                               "スパークル",
                               "ｽﾊﾟｰｸﾙ",
                               "ルージュの伝言",
                               "中央フリーウェイ",
                               "雨のウェンズデイ",
                               "いとしのエリー",
                               "ライディーン",
                               "ﾗｲﾃﾞｨｰﾝ",
                               "風をあつめて",
                               "ダウンタウン",
                               "真夜中のドア",
                               "リンゴ追分",
                               "赤いスイートピー",
                               "少女A",
                               "クリスマス・イブ",
                               "さよならは八月のララバイ",
                               "Let It Be",
                               "So What",
                               "Just the Way You Are",
                               "September",
                               "Ａｊａ",
                               "Ｐｅｇ",
                               "I.G.Y.",
                               "Jump",
                               "Every Breath You Take",
                               "Dancing Queen",
                               "Close to You",
                               "遠くで汽笛を聞きながら",
                               "木綿のハンカチーフ",
                               "ワルツ・フォー・デビイ",
                               "ｽﾍﾟｲﾝ",
                               "交響曲第５番 ハ短調",
                               "ボレロ",
                               "ＤＪ トーク",
                               "ジングル",
                               "交通情報",
                               "天気予報",
                               "ニュース"};

// Four of the ten entries are empty, so about 40 % of titles get no suffix; the others mix
// half-width and full-width brackets and spaces.
const char* const kTitleSuffixes[] = {"",
                                      "",
                                      "",
                                      "",
                                      " (ライブ)",
                                      "（リミックス）",
                                      " -Single Version-",
                                      " Part 2",
                                      "（後半）",
                                      " ～フェードアウト"};

// Six of the 28 entries are empty, so note() returns an empty text for 6 in 28 draws, about 21 %.
const char* const kNotes[] = {"",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "FM東京 1987年8月",
                              "ＮＨＫ－ＦＭ サウンドストリート",
                              "ｴｱﾁｪｯｸ",
                              "ラジオ録音・ノイズ少々",
                              "LP盤から録音",
                              "冒頭欠け",
                              "ドルビーB",
                              "ドルビーC",
                              "テープ伸びあり",
                              "ＣＤ；ＬＰ",
                              "曲紹介にかぶり",
                              "ライブ音源",
                              "FM fan 1988年 No.12",
                              "レコード針飛び 1箇所",
                              "カセット裏返しで途切れ",
                              "最後フェードアウト",
                              "クロスオーバー・イレブン",
                              "ｻｳﾝﾄﾞﾏｰｹｯﾄ",
                              "Radio broadcast, 1986",
                              "mono recording",
                              "ＡＭ放送・モノラル",
                              "夏 1987"};

// Patterns for QString::arg, which replaces the lowest-numbered placeholder left: the first arg
// call fills %1 with the year and the second fills %2 with the cassette number, wherever each sits
// in the pattern.
const char* const kCassetteSeries[] = {"エアチェック %1年 第%2巻", "ＦＭ ｽﾍﾟｼｬﾙ Vol.%2 (%1)",
                                       "Mixtape #%2 夏 %1",        "ＴＤＫ ＳＡ９０ ― %2 (%1)",
                                       "ドライブ用 %2 (%1年)",     "レコードから %1 その%2",
                                       "ラジオ 深夜便 %1 #%2",     "Live at 武道館 %1 #%2"};

// Appended by sideTitle after the A or B side prefix.
const char* const kSideSubjects[] = {"夏の歌",   "冬の歌",   "ヒット曲", "ジャズ",  "クラシック",
                                     "洋楽",     "邦楽",     "ラジオ",   "ライブ",  "ﾊﾞﾗｰﾄﾞ",
                                     "ＰＯＰＳ", "インスト", "Oldies",   "City Pop"};

} // namespace

// count must be at least 1 and no more than the table's length; the pointer returned points into a
// static table, so it stays valid for the program's life.
const char* CollectionTexts::pick(const char* const* list, int count) {
    return list[below(count)];
}

// A new distribution each call keeps no state of its own, so the engine alone carries the
// sequence. bound must be at least 1, since the inclusive range [0, bound - 1] needs a lower end
// not above its upper end.
int CollectionTexts::below(int bound) {
    return int(std::uniform_int_distribution<int>(0, bound - 1)(random_));
}

// One draw from the artist table; note() below works the same way on its own table.
QString CollectionTexts::artist() {
    return QString::fromUtf8(pick(kArtists, int(std::size(kArtists))));
}

// Two draws, one for the base title and one for the suffix.
QString CollectionTexts::title() {
    return QString::fromUtf8(pick(kTitles, int(std::size(kTitles)))) +
           QString::fromUtf8(pick(kTitleSuffixes, int(std::size(kTitleSuffixes))));
}

QString CollectionTexts::note() {
    return QString::fromUtf8(pick(kNotes, int(std::size(kNotes))));
}

// The series pattern is drawn before the year, because the object of a member call is evaluated
// before its argument. The year is 1975 plus 0..19, so 1975 to 1994. Example: pattern "Mixtape #%2
// 夏 %1", below(20) = 12 and number 7 give "Mixtape #7 夏 1987".
QString CollectionTexts::cassetteTitle(int number) {
    return QString::fromUtf8(pick(kCassetteSeries, int(std::size(kCassetteSeries))))
        .arg(1975 + below(20))
        .arg(number);
}

// Side 0 gets the A prefix and every other value the B prefix; the subject costs one draw.
QString CollectionTexts::sideTitle(int side) {
    return QString::fromUtf8(side == 0 ? "A面 " : "B面 ") +
           QString::fromUtf8(pick(kSideSubjects, int(std::size(kSideSubjects))));
}

// One roll in 0..19: rolls 0..15 (16 of 20, 80 %) give 0, rolls 16..18 (15 %) give 1 and roll 19
// (5 %) gives 2.
std::int32_t CollectionTexts::channels() {
    const int roll = below(20);
    return roll < 16 ? 0 : roll < 19 ? 1 : 2;
}

// Uniform over 0..7, one draw.
std::int32_t CollectionTexts::state() {
    return below(8);
}

} // namespace reelhouse::collection

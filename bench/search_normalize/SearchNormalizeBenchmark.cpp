// Fuzzy normalisation runs over every text of every index item a search reads, so it is measured
// against the plainest comparable pass over the same texts: QString::toLower. The texts mix what
// a collection holds: kana, kanji, half-width katakana, full-width and ASCII Latin, punctuation.
// BM_ItemMatches is the whole item test of a fuzzy AND search with three terms over ARTIST,
// TITLE, NOTE and the link file names, per index item.
//   build/bin/bench_search_normalize
#include "search/FuzzyNormalize.h"
#include "search/SearchMatch.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <vector>

using namespace reelhouse;

namespace {

constexpr int kItems = 10'000;

// Artists, titles and notes are cycled at different rates in MakeTexts, so their combinations vary
// across items.
const QStringList kArtists = {
    QStringLiteral("サザンオールスターズ"),
    QStringLiteral("ｻｻﾞﾝｵｰﾙｽﾀｰｽﾞ"),
    QStringLiteral("山下達郎"),
    QStringLiteral("Ｙｅｌｌｏｗ Ｍａｇｉｃ Ｏｒｃｈｅｓｔｒａ"),
    QStringLiteral("The Beatles"),
    QStringLiteral("松任谷由実・荒井由実"),
};
const QStringList kTitles = {
    QStringLiteral("ラヴ・ストーリーは突然に"),  QStringLiteral("ｸﾘｽﾏｽ･ｲﾌﾞ"),
    QStringLiteral("Ride on Time（ライヴ）"),    QStringLiteral("真夏の果実 −1987年版−"),
    QStringLiteral("Strawberry Fields Forever"), QStringLiteral("ＦＭ　ステーション　特集"),
};
const QStringList kNotes = {
    QString(),
    QStringLiteral("FM東京 1987.08.15 エアチェック、ノイズ少々…"),
    QStringLiteral("ＮＨＫ－ＦＭ：ライヴ録音；冒頭欠け"),
    QStringLiteral("Recorded from the radio, Dolby B, TDK SA-90"),
};

// units counts UTF-16 code units over all texts, which Report turns into bytes.
struct Texts {
    std::vector<IndexItem> items;
    QStringList all; // every text of every item
    qsizetype units = 0;
};

const Texts& MakeTexts() {
    // Built once on first use and shared by all four benchmarks; each calls it before its timed
    // loop, so building is never timed.
    static const Texts texts = [] {
        Texts t;
        for (int i = 0; i < kItems; ++i) {
            IndexItem item;
            // Artist changes every item, title every 7 items, note every 3: item 10 gets artist 4,
            // title 1 with "10" appended, and note 3.
            item.artist = kArtists[i % kArtists.size()];
            item.title = kTitles[(i / 7) % kTitles.size()] + QString::number(i);
            item.note = kNotes[(i / 3) % kNotes.size()];
            // i % 300 gives 300 distinct link names, repeated across the 10,000 items.
            item.links.append(QStringLiteral("D:\\tapes\\ｶｾｯﾄ %1.cassette/PA0000000").arg(i % 300));
            // Four texts per item, so all holds 40,000 texts.
            for (const QString& text : {item.artist, item.title, item.note, item.links[0]}) {
                t.all.append(text);
                t.units += text.size();
            }
            t.items.push_back(std::move(item));
        }
        return t;
    }();
    return texts;
}

void Report(benchmark::State& state, const Texts& texts) {
    state.SetItemsProcessed(state.iterations() * texts.all.size());
    // Two bytes per UTF-16 code unit.
    state.SetBytesProcessed(state.iterations() * texts.units * 2);
}

void BM_ToLower(benchmark::State& state) {
    const Texts& texts = MakeTexts();
    for (auto _ : state)
        for (const QString& text : texts.all) {
            QString lower = text.toLower();
            benchmark::DoNotOptimize(lower.data());
        }
    Report(state, texts);
}

void BM_FuzzyNormalizeIntoBuffer(benchmark::State& state) {
    const Texts& texts = MakeTexts();
    // One buffer of 4096 code units is reused for every text, so this loop builds no result string
    // per text.
    std::vector<char16_t> buffer(4096);
    for (auto _ : state)
        for (const QString& text : texts.all) {
            benchmark::DoNotOptimize(FuzzyNormalize(text, buffer.data()));
            // ClobberMemory keeps the writes into the buffer from being dropped, since the buffer
            // is never read here.
            benchmark::ClobberMemory();
        }
    Report(state, texts);
}

void BM_FuzzyNormalizeToString(benchmark::State& state) {
    const Texts& texts = MakeTexts();
    for (auto _ : state)
        for (const QString& text : texts.all) {
            QString normalized = FuzzyNormalize(text);
            benchmark::DoNotOptimize(normalized.data());
        }
    Report(state, texts);
}

void BM_ItemMatches(benchmark::State& state) {
    const Texts& texts = MakeTexts();
    SearchConditions conditions;
    // Three terms against artist, title, note and link file name, with fuzzy matching on.
    conditions.fieldMask = kSearchArtist | kSearchTitle | kSearchNote | kSearchLinkFileName;
    conditions.fuzzy = 1;
    const QStringList terms = {QStringLiteral("さざん"), QStringLiteral("ﾗｲｳﾞ"),
                               QStringLiteral("fm")};
    SearchMatcher matcher(conditions, terms);
    for (auto _ : state) {
        int hits = 0;
        for (const IndexItem& item : texts.items)
            hits += matcher.itemMatches(item) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    // Counts index items, 10,000 per iteration, where the other three benchmarks count texts.
    state.SetItemsProcessed(state.iterations() * qsizetype(texts.items.size()));
}

} // namespace

// Milliseconds suit loops over 10,000 items or 40,000 texts per iteration.
BENCHMARK(BM_ToLower)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FuzzyNormalizeIntoBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FuzzyNormalizeToString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemMatches)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// A small real collection on disk for the search tests: two cassettes with index files of
// Japanese texts and links, filed in the main rack and in the minirack "ジャズ".
#pragma once

#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "cassette/CommonPath.h"
#include "platform/Paths.h"
#include "racks/RackFiles.h"
#include "racks/RackStorage.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace reelhouse::testing {

inline bool WriteFileWith(const QString& nativePath, const std::function<bool(QIODevice&)>& write) {
    QFile file(nativePath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && write(file);
}

// Writes the index file of a cassette's audio file; the cassette path is a stored path.
inline bool WriteTestIndex(const QString& cassettePath, const QString& audioFile,
                           const QList<IndexItem>& items) {
    return WriteFileWith(NativePath(IndexFilePath(cassettePath, audioFile)),
                         [&](QIODevice& file) { return WriteIndexItems(file, items); });
}

inline bool WriteTestCassette(const QString& cassettePath, const CassetteRecord& cassette) {
    return WriteFileWith(NativePath(cassettePath),
                         [&](QIODevice& file) { return WriteCassetteFile(file, cassette); });
}

inline bool WriteTestRack(const QString& dataFolder, const RackData& rack) {
    return WriteFileWith(RackFilePath(dataFolder),
                         [&](QIODevice& file) { return WriteRackData(file, rack); });
}

// The minirack's folder and data file, and the list naming every minirack in `listed`.
inline bool WriteTestMinirack(const QString& dataFolder, const QString& name,
                              const MinirackData& minirack, const QStringList& listed) {
    return QDir().mkpath(MinirackFolderPath(dataFolder, name)) &&
           WriteFileWith(MinirackDataPath(dataFolder, name),
                         [&](QIODevice& file) { return WriteMinirackData(file, minirack); }) &&
           WriteFileWith(MinirackListPath(dataFolder),
                         [&](QIODevice& file) { return WriteMinirackList(file, listed); });
}

inline IndexItem TestItem(MediaTime time, const QString& artist, const QString& title,
                          std::int32_t channels, const QString& note,
                          const QStringList& links = {}) {
    IndexItem item;
    item.time = time;
    item.artist = artist;
    item.title = title;
    item.channels = channels;
    item.note = note;
    item.links = links;
    return item;
}

struct SampleCollection {
    QString summer; // tape1.cassette, stored absolute path
    QString winter; // tape2.cassette
};

// tape1 "夏のカセット 1987": side A "A面 夏の歌" with a1.wav (three items) and a2.wav (no index
// file), side B "B面" with b1.wav (one MONO item). tape2 "冬の歌": side A x.wav (one MONO item),
// side B b1-b3.wav, only b3 indexed (one item at TIME 0). The main rack (no name) holds tape1
// in drawer 1 and tape2 in drawer 4; the minirack ジャズ holds a free place and tape1. Rack
// places are stored COMMON PATH-relative when `common` covers the tapes' folder.
inline SampleCollection WriteSampleCollection(const QString& dataFolder, const QString& tapesFolder,
                                              const CommonPaths& common) {
    SampleCollection sample;
    QDir().mkpath(dataFolder);
    QDir().mkpath(tapesFolder);
    const QString tapes = StoredPath(tapesFolder);
    sample.summer = tapes + "\\tape1.cassette";
    sample.winter = tapes + "\\tape2.cassette";

    CassetteRecord summer;
    summer.title = "夏のカセット 1987";
    summer.sides[0] = {{"a1.wav", "a2.wav"}, "A面 夏の歌", "", ""};
    summer.sides[1] = {{"b1.wav"}, "B面", "", ""};
    WriteTestCassette(sample.summer, summer);
    WriteTestIndex(sample.summer, "a1.wav",
                   {TestItem(0, "山下達郎", "クリスマス・イブ", 0, "ラジオ 夏 1987"),
                    TestItem(10'000'000, "ﾔﾏｼﾀ ﾀﾂﾛｳ", "ｽﾊﾟｰｸﾙ", 0, "真夏の夜",
                             {"tape2.cassette/PA00000000 竹内まりや / プラスティック・ラブ / "
                              "MONO GOOD ",
                              "Z:\\docs\\歌詞カード.txt"}),
                    TestItem(20'000'000, "大瀧詠一", "君は天然色", 0, "")});
    WriteTestIndex(sample.summer, "b1.wav",
                   {TestItem(30'000'000, "大貫妙子", "夏に恋する女たち", 1, "")});

    CassetteRecord winter;
    winter.title = "冬の歌";
    winter.sides[0] = {{"x.wav"}, "A", "", ""};
    winter.sides[1] = {{"b1.wav", "b2.wav", "b3.wav"}, "B", "", ""};
    WriteTestCassette(sample.winter, winter);
    WriteTestIndex(sample.winter, "x.wav",
                   {TestItem(0, "竹内まりや", "プラスティック・ラブ", 1, "")});
    WriteTestIndex(sample.winter, "b3.wav", {TestItem(0, "竹内まりや", "駅", 0, "冬")});

    const auto filed = [&](const QString& path) {
        QString stored = path;
        MakeCommonRelative(stored, common);
        SlotData place;
        place.path = stored;
        place.title = "label";
        return place;
    };
    RackData rack;
    rack.drawers[0].places[0] = filed(sample.summer);
    rack.drawers[3].places[5] = filed(sample.winter);
    WriteTestRack(dataFolder, rack);
    MinirackData jazz = NewMinirack("ジャズ", 2);
    jazz.places[1] = filed(sample.summer);
    WriteTestMinirack(dataFolder, "ジャズ", jazz, {"ジャズ"});
    return sample;
}

} // namespace reelhouse::testing

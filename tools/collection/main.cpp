// reelhouse-collection: writes a large synthetic collection for benchmarks and tests.
//   reelhouse-collection FOLDER --cassettes N --items M [--link-every K] [--seed S]
//
// FOLDER is used as the application-data folder (run the program or reelhouse-cli with
// AppData=FOLDER). It receives:
//   FOLDER/リールハウス/            the data folder: the main rack file, index.miniracks and the
//                                   minirack folders, written through the rack storage
//   FOLDER/tapes/tapeNNNNN.cassette N cassettes, two audio files a side
//   FOLDER/tapes/tapeNNNNN.a1.index ... one index file per audio file
//   FOLDER/tapes/audio/{a1,a2,b1,b2}.wav  four short WAV files (2 s of generated music) that
//                                   every cassette shares, named relative to the cassette
//   FOLDER/tapes/docs/noteN.txt     the targets of the file links
// The M index items are spread evenly over the cassettes and their four audio files. Every
// K-th item (default 10, 0 for none) carries a link: alternately a cassette link to the first
// item of another cassette and a file link to a document. The first 180 cassettes fill the
// main rack's 12 drawers of 15 places; the others fill miniracks of 15 places named
// "ミニラック 001", "ミニラック 002", ... Rack places hold absolute stored paths (Z:\...).
#include "CollectionTexts.h"
#include "DemoMusic.h"
#include "GeneratedFiles.h"
#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "platform/Paths.h"
#include "platform/Seams.h"
#include "racks/RackStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace reelhouse::collection {
namespace {

constexpr MediaTime kSecond = 10'000'000;
const char* const kAudioNames[] = {"a1.wav", "a2.wav", "b1.wav", "b2.wav"};
constexpr int kAudioFilesPerSide = 2;
constexpr int kDocuments = 8;

struct Options {
    QString folder;
    int cassettes = 0;
    qint64 items = 0;
    int linkEvery = 10;
    std::uint32_t seed = 1;
};

int Fail(const QString& message) {
    std::fprintf(stderr, "reelhouse-collection: %s\n", message.toUtf8().constData());
    return 1;
}

std::optional<Options> ParseOptions(const QStringList& arguments) {
    if (arguments.size() < 2)
        return std::nullopt;
    Options options;
    options.folder = arguments[1];
    bool haveCassettes = false;
    bool haveItems = false;
    for (qsizetype i = 2; i + 1 < arguments.size(); i += 2) {
        bool ok = false;
        const qint64 value = arguments[i + 1].toLongLong(&ok);
        if (!ok || value < 0)
            return std::nullopt;
        if (arguments[i] == "--cassettes" && value <= 1'000'000) {
            options.cassettes = int(value);
            haveCassettes = true;
        } else if (arguments[i] == "--items") {
            options.items = value;
            haveItems = true;
        } else if (arguments[i] == "--link-every" && value <= 1'000'000'000) {
            options.linkEvery = int(value);
        } else if (arguments[i] == "--seed" && value <= 0xFFFFFFFF) {
            options.seed = std::uint32_t(value);
        } else {
            return std::nullopt;
        }
    }
    if (arguments.size() % 2 != 0 || !haveCassettes || !haveItems)
        return std::nullopt;
    return options;
}

// The four shared audio files: the same short piece in four keys.
bool WriteAudioFiles(const QString& nativeFolder) {
    if (!QDir().mkpath(nativeFolder))
        return false;
    const double roots[] = {261.63, 293.66, 220.00, 246.94};
    for (int i = 0; i < int(std::size(kAudioNames)); ++i) {
        const demo::Piece piece{2, 120, roots[i], {0, 4}, 0.3};
        if (!demo::WriteGeneratedBytes(StoredPath(nativeFolder + '/' + kAudioNames[i]),
                                       demo::WavFile(RenderPiece(piece))))
            return false;
    }
    return true;
}

bool WriteDocuments(const QString& nativeFolder) {
    if (!QDir().mkpath(nativeFolder))
        return false;
    for (int i = 0; i < kDocuments; ++i) {
        const QByteArray text = "歌詞カード " + QByteArray::number(i + 1) + "\n";
        if (!demo::WriteGeneratedBytes(
                StoredPath(nativeFolder + "/note" + QString::number(i + 1) + ".txt"), text))
            return false;
    }
    return true;
}

// Where everything of one collection goes, as stored paths.
struct Layout {
    QString tapes;      // Z:\...\tapes
    QString dataFolder; // native
    int cassettes = 0;

    QString cassettePath(int number) const {
        return tapes + QStringLiteral("\\tape%1.cassette").arg(number, 5, 10, QChar('0'));
    }
    QString documentPath(int number) const {
        return tapes + QStringLiteral("\\docs\\note%1.txt").arg(number % kDocuments + 1);
    }
};

CassetteRecord MakeCassette(CollectionTexts& texts, int number) {
    CassetteRecord cassette;
    cassette.title = texts.cassetteTitle(number);
    for (int side = 0; side < 2; ++side) {
        cassette.sides[side].title = texts.sideTitle(side);
        for (int file = 0; file < kAudioFilesPerSide; ++file)
            cassette.sides[side].audioFiles.append(QStringLiteral("audio\\") +
                                                   kAudioNames[side * kAudioFilesPerSide + file]);
    }
    return cassette;
}

// The items of one audio file, a few minutes apart.
QList<IndexItem> MakeItems(CollectionTexts& texts, qint64 count) {
    QList<IndexItem> items;
    MediaTime time = 0;
    for (qint64 i = 0; i < count; ++i) {
        IndexItem item;
        item.time = time;
        item.artist = texts.artist();
        item.title = texts.title();
        item.channels = texts.channels();
        item.state = texts.state();
        item.note = texts.note();
        items.append(item);
        time += (60 + texts.below(300)) * kSecond + texts.below(10) * kMediaTimePerTenth;
    }
    return items;
}

// Every cassette's texts come from its own seed, so any cassette's items can be made again to
// link to them.
std::uint32_t CassetteSeed(std::uint32_t seed, int number) {
    return seed * 2654435761u + std::uint32_t(number);
}

// How many items each audio file of a cassette holds.
qint64 ItemsOf(const Options& options, int cassette, int audioFile) {
    const int files = int(std::size(kAudioNames));
    const qint64 perCassette =
        options.items / options.cassettes + (cassette < options.items % options.cassettes);
    return perCassette / files + (audioFile < perCassette % files);
}

// The first item of another cassette's first audio file, for a cassette link to it.
std::optional<IndexItem> LinkTarget(const Options& options, int target) {
    if (ItemsOf(options, target, 0) == 0)
        return std::nullopt;
    CollectionTexts texts(CassetteSeed(options.seed, target));
    MakeCassette(texts, target + 1);
    return MakeItems(texts, 1).first();
}

class Generator {
public:
    Generator(const Options& options, const Layout& layout) : options_(options), layout_(layout) {}

    bool writeCassette(int index);
    qint64 links() const { return links_; }

private:
    void addLink(IndexItem& item, int index);

    const Options& options_;
    const Layout& layout_;
    qint64 itemNumber_ = 0; // over the whole collection
    qint64 links_ = 0;
};

void Generator::addLink(IndexItem& item, int index) {
    ++links_;
    const int target = (index + 1 + int(links_ % 97)) % options_.cassettes;
    if (links_ % 2 == 1) {
        if (const std::optional<IndexItem> targetItem = LinkTarget(options_, target)) {
            item.links.append(
                *BuildCassetteLink(layout_.cassettePath(target + 1), 0, 0, *targetItem));
            return;
        }
    }
    item.links.append(layout_.documentPath(int(links_)));
}

bool Generator::writeCassette(int index) {
    CollectionTexts texts(CassetteSeed(options_.seed, index));
    const QString path = layout_.cassettePath(index + 1);
    const CassetteRecord cassette = MakeCassette(texts, index + 1);
    if (!demo::WriteGeneratedRecord(path, cassette, WriteCassetteFile))
        return false;
    for (int file = 0; file < int(std::size(kAudioNames)); ++file) {
        QList<IndexItem> items = MakeItems(texts, ItemsOf(options_, index, file));
        for (IndexItem& item : items) {
            if (options_.linkEvery > 0 && ++itemNumber_ % options_.linkEvery == 0)
                addLink(item, index);
        }
        const QString audio =
            cassette.sides[file / kAudioFilesPerSide].audioFiles[file % kAudioFilesPerSide];
        if (!demo::WriteGeneratedRecord(IndexFilePath(path, audio), items, WriteIndexItems))
            return false;
    }
    return true;
}

SlotData Place(const Layout& layout, int index) {
    SlotData place;
    place.path = layout.cassettePath(index + 1);
    place.title = QStringLiteral("tape%1").arg(index + 1, 5, 10, QChar('0'));
    return place;
}

bool FileMainRack(const Layout& layout) {
    LockedFile file;
    RackData rack;
    if (OpenRackFile(file, RackFilePath(layout.dataFolder), RackMode::Register, rack) !=
        RackFileStatus::Done)
        return false;
    for (int i = 0; i < layout.cassettes && i < kDrawerCount * kPlacesPerDrawer; ++i)
        rack.drawers[i / kPlacesPerDrawer].places[i % kPlacesPerDrawer] = Place(layout, i);
    return SaveRackFile(file, rack) == RackFileStatus::Done;
}

// The cassettes after the main rack's 180, fifteen to a minirack.
bool FileMiniracks(const Layout& layout, int& miniracks) {
    miniracks = 0;
    for (int first = kDrawerCount * kPlacesPerDrawer; first < layout.cassettes;
         first += kMostMinirackPlaces) {
        const QString name = QStringLiteral("ミニラック %1").arg(++miniracks, 3, 10, QChar('0'));
        if (CreateMinirackFiles(layout.dataFolder, name, kMostMinirackPlaces) !=
            MinirackCreation::Created)
            return false;
        LockedFile file;
        MinirackData minirack;
        if (OpenMinirackFile(file, MinirackDataPath(layout.dataFolder, name), RackMode::Register,
                             minirack) != RackFileStatus::Done)
            return false;
        for (int i = first; i < layout.cassettes && i < first + kMostMinirackPlaces; ++i)
            minirack.places[i - first] = Place(layout, i);
        if (SaveMinirackFile(file, minirack) != RackFileStatus::Done)
            return false;
    }
    return true;
}

int Run(const Options& options) {
    const QString folder = QFileInfo(options.folder).absoluteFilePath();
    Layout layout;
    layout.dataFolder = folder + '/' + kDisplayTitle;
    layout.tapes = StoredPath(folder + QStringLiteral("/tapes"));
    layout.cassettes = options.cassettes;
    if (QFileInfo::exists(layout.dataFolder))
        return Fail(layout.dataFolder + ": already holds a data folder");
    if (!QDir().mkpath(layout.dataFolder))
        return Fail(layout.dataFolder + ": cannot be created");
    const QString tapes = NativePath(layout.tapes);
    if (!WriteAudioFiles(tapes + "/audio") || !WriteDocuments(tapes + "/docs"))
        return Fail(tapes + ": the audio files or documents cannot be written");

    Generator generator(options, layout);
    for (int i = 0; i < options.cassettes; ++i) {
        if (!generator.writeCassette(i))
            return Fail(NativePath(layout.cassettePath(i + 1)) + ": cannot be written");
    }
    int miniracks = 0;
    if (!FileMainRack(layout) || !FileMiniracks(layout, miniracks))
        return Fail(layout.dataFolder + ": the racks cannot be written");
    std::printf("{\"cassettes\":%d,\"items\":%lld,\"links\":%lld,\"miniracks\":%d}\n",
                options.cassettes, static_cast<long long>(options.cassettes ? options.items : 0),
                static_cast<long long>(generator.links()), miniracks);
    return 0;
}

} // namespace
} // namespace reelhouse::collection

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const auto options = reelhouse::collection::ParseOptions(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "usage: reelhouse-collection FOLDER --cassettes N --items M "
                             "[--link-every K] [--seed S]\n");
        return 1;
    }
    return reelhouse::collection::Run(*options);
}

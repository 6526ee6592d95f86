/*
 * Loads a deck visual folder: map.txt, then map2.txt when the layout sets any extension bit, then
 * the pictures the layout calls for. Loading stops at the first file that fails and reports that
 * file's bare name. One key list per layout file, written as a template over a visitor, serves
 * both TemplateScan for reading and TemplateFormat for writing, so the two agree on keys and
 * order. PictureLoader shares the failure name with the result, so once a load fails every later
 * load is refused.
 */
#include "DeckVisualData.h"

#include "visual/TemplateScan.h"

namespace reelhouse {
namespace {

// map.txt, key by key in file order.
template <class Map, class Visitor> void DescribeDeckMap(Map& m, Visitor& v) {
    // Each call names one key with printf-style fields. The visitor either fills the members from
    // text or writes them out; Map is DeckMap for scanning and const DeckMap for formatting.
    v.line("vu left=(%d,%d)", m.vuLeft.x, m.vuLeft.y);
    v.line("vu right=(%d,%d)", m.vuRight.x, m.vuRight.y);
    v.line("slider visible=%d", m.sliderVisible);
    v.line("slider orientation=%d", m.sliderOrientation);
    v.line("slider point=%d", m.sliderPoint);
    v.line("slider=(%d,%d)-(%d,%d)", m.slider.x1, m.slider.y1, m.slider.x2, m.slider.y2);
    v.line("slider enter=(%d,%d)-(%d,%d)", m.sliderEnter.x1, m.sliderEnter.y1, m.sliderEnter.x2,
           m.sliderEnter.y2);
    v.line("slider leave=(%d,%d)-(%d,%d)", m.sliderLeave.x1, m.sliderLeave.y1, m.sliderLeave.x2,
           m.sliderLeave.y2);
    v.line("show vu=%d", m.showVu);
    // The keys are in DeckSwitch order, so switches[i] and the key at index i match.
    static constexpr std::array<const char*, kDeckSwitchCount> kSwitchKeys{
        "sw eject=(%d,%d)",     "sw rewind=(%d,%d)",   "sw stop=(%d,%d)",    "sw play=(%d,%d)",
        "sw rew3min=(%d,%d)",   "sw rew30sec=(%d,%d)", "sw rew5sec=(%d,%d)", "sw ffwd5sec=(%d,%d)",
        "sw ffwd30sec=(%d,%d)", "sw ffwd3min=(%d,%d)", "sw search=(%d,%d)"};
    for (int i = 0; i < kDeckSwitchCount; ++i)
        v.line(kSwitchKeys[i], m.switches[i].x, m.switches[i].y);
    v.line("sw button=%d", m.swButton);
    v.line("show 3min=%d", m.show3Min);
    v.line("show 30sec=%d", m.show30Sec);
    v.line("show 5sec=%d", m.show5Sec);
    v.line("show search=%d", m.showSearch);
    static constexpr std::array<const char*, 3> kPbmode{"aorb", "atob", "cont"};
    // The name orders match the pbmode and vusrc members: aorb, atob, cont and tape, aux, off.
    static constexpr std::array<const char*, 3> kVusrc{"tape", "aux", "off"};
    // Builds keys such as "3psw pbmode atob enter=(%d,%d)-(%d,%d)" from a prefix, a name and a
    // suffix.
    auto key = [](const char* prefix, const char* name, const char* suffix) {
        return std::string(prefix) + name + suffix;
    };
    for (int i = 0; i < 3; ++i)
        v.line(key("3psw pbmode ", kPbmode[i], "=(%d,%d)"), m.pbmode[i].x, m.pbmode[i].y);
    for (int i = 0; i < 3; ++i)
        v.line(key("3psw vusrc ", kVusrc[i], "=(%d,%d)"), m.vusrc[i].x, m.vusrc[i].y);
    for (int i = 0; i < 3; ++i)
        v.line(key("3psw pbmode ", kPbmode[i], " enter=(%d,%d)-(%d,%d)"), m.pbmodeEnter[i].x1,
               m.pbmodeEnter[i].y1, m.pbmodeEnter[i].x2, m.pbmodeEnter[i].y2);
    for (int i = 0; i < 3; ++i)
        v.line(key("3psw vusrc ", kVusrc[i], " enter=(%d,%d)-(%d,%d)"), m.vusrcEnter[i].x1,
               m.vusrcEnter[i].y1, m.vusrcEnter[i].x2, m.vusrcEnter[i].y2);
    v.line("show pbmode=%d", m.showPbmode);
    v.line("show vusrc=%d", m.showVusrc);
    v.line("2psw side a=(%d,%d)", m.side[0].x, m.side[0].y);
    v.line("2psw side b=(%d,%d)", m.side[1].x, m.side[1].y);
    v.line("2psw side a enter=(%d,%d)-(%d,%d)", m.sideEnter[0].x1, m.sideEnter[0].y1,
           m.sideEnter[0].x2, m.sideEnter[0].y2);
    v.line("2psw side b enter=(%d,%d)-(%d,%d)", m.sideEnter[1].x1, m.sideEnter[1].y1,
           m.sideEnter[1].x2, m.sideEnter[1].y2);
    v.line("show side=%d", m.showSide);
    v.line("side button light=%d", m.sideButtonLight);
    v.line("exit pitch=(%d,%d)", m.exits[0].x, m.exits[0].y);
    v.line("exit index=(%d,%d)", m.exits[1].x, m.exits[1].y);
    v.line("exit test=(%d,%d)", m.exits[2].x, m.exits[2].y);
    v.line("exit power=(%d,%d)", m.exits[3].x, m.exits[3].y);
    v.line("cassette=(%d,%d)", m.cassette.x, m.cassette.y);
    v.line("cassette window=(%d,%d)-(%d,%d)", m.cassetteWindow.x1, m.cassetteWindow.y1,
           m.cassetteWindow.x2, m.cassetteWindow.y2);
    v.line("left shaft=(%d,%d)", m.leftShaft.x, m.leftShaft.y);
    v.line("right shaft=(%d,%d)", m.rightShaft.x, m.rightShaft.y);
    v.line("see-through lamp=(%d,%d)", m.seeThroughLamp.x, m.seeThroughLamp.y);
    v.line("left reel=(%d,%d)", m.leftReel.x, m.leftReel.y);
    v.line("right reel=(%d,%d)", m.rightReel.x, m.rightReel.y);
    v.line("reel radius=%f", m.reelRadius);
    v.line("show cassette=%d", m.showCassette);
    v.line("extensions=%d", m.extensions);
}

// map2.txt.
template <class Map, class Visitor> void DescribeDeckMap2(Map& m, Visitor& v) {
    v.line("2psw sleep=(%d,%d)", m.sleep.x, m.sleep.y);
    v.line("2psw sleep lock=%d", m.sleepLock);
    // Five numbered keys, e.g. "index column text2=%s" for indexColumnText[2].
    for (int i = 0; i < 5; ++i)
        v.line("index column text" + std::to_string(i) + "=%s", m.indexColumnText[i]);
    for (int i = 0; i < 5; ++i)
        v.line("index column width" + std::to_string(i) + "=%d", m.indexColumnWidth[i]);
    v.line("window caption0=%s", m.windowCaption[0]);
    v.line("window caption1=%s", m.windowCaption[1]);
    v.line("2psw links=(%d,%d)", m.links.x, m.links.y);
}

// Joins with '/' whatever separators the folder uses.
QString FolderFile(const QString& folder, const QString& file) {
    return folder + QLatin1Char('/') + file;
}

// Loads the pictures in order into their places; the first that fails stops the loading.
class PictureLoader {
public:
    PictureLoader(const QString& folder, QString& failedFile)
        : folder_(folder), failedFile_(failedFile) {}

    bool load(VisualImage& image, const QString& file) {
        // Once a failure is recorded, every further load is refused, so failedFile keeps the first
        // failed name.
        if (!failedFile_.isEmpty())
            return false;
        image = LoadVisualImage(FolderFile(folder_, file));
        // The image is assigned even when null; only the file name of the failure is recorded.
        if (image.isNull())
            failedFile_ = file;
        return failedFile_.isEmpty();
    }

    // Loads a group element by element as name.png, stopping at the first failure.
    template <size_t N>
    bool load(std::array<VisualImage, N>& images, const std::array<QString, N>& names) {
        for (size_t i = 0; i < N; ++i)
            if (!load(images[i], PictureFile(names[i])))
                return false;
        return true;
    }

private:
    QString folder_;
    // A reference into the caller's result, which must outlive the loader.
    QString& failedFile_;
};

bool ReadMapFile(const QString& folder, const QString& file, DeckMap& map,
                 void (*scan)(const QByteArray&, DeckMap&), QString& failedFile) {
    const std::optional<QByteArray> text = ReadTemplateFile(FolderFile(folder, file));
    // A file that cannot be read fails by its bare name; a file that can be read is scanned
    // whatever it holds.
    if (!text) {
        failedFile = file;
        return false;
    }
    scan(*text, map);
    return true;
}

void LoadPictures(const DeckMap& map, DeckImages& images, PictureLoader& loader) {
    // The order is face, VU meter, existing switches, pbmode, vusrc and side switches, exits,
    // cassette parts, sleep and links. A group whose show flag is not 1 is skipped, and its images
    // stay default.
    if (!loader.load(images.face, kFaceFile))
        return;
    if (map.showVu == 1 && !loader.load(images.vu, kVuPictureNames))
        return;
    for (int i = 0; i < kDeckSwitchCount; ++i)
        if (SwitchExists(map, DeckSwitch(i)) &&
            !loader.load(images.switches[i], kSwitchPictureNames[i]))
            return;
    if (map.showPbmode == 1 && !loader.load(images.pbmode, kPbmodePictureNames))
        return;
    if (map.showVusrc == 1 && !loader.load(images.vusrc, kVusrcPictureNames))
        return;
    if (map.showSide == 1 && !loader.load(images.side, kSidePictureNames))
        return;
    // The exit pictures are required whatever the flags say.
    for (int i = 0; i < 4; ++i)
        if (!loader.load(images.exits[i], kExitPictureNames[i]))
            return;
    if (map.showCassette == 1) {
        if (!loader.load(images.shaft, kShaftFile) || !loader.load(images.lampOff, kLampOffFile))
            return;
        // Ten reel frames, reel0.png to reel9.png.
        for (int frame = 0; frame < 10; ++frame)
            if (!loader.load(images.reels[frame], ReelFrameFile(frame)))
                return;
    }
    // The sleep and links pictures depend on their extension bits, not on show flags.
    if ((map.extensions & kSleepSwitch) && !loader.load(images.sleep, kSleepPictureNames))
        return;
    if (map.extensions & kLinksSwitch)
        loader.load(images.links, kLinksPictureNames);
}

} // namespace

// Index order matches DeckImages::vu; each name plus ".png" is a file name.
const std::array<QString, 21> kVuPictureNames{
    QStringLiteral("VU00 -∞"),  QStringLiteral("VU01 -20"),
    QStringLiteral("VU02 -15"), QStringLiteral("VU03 -15～-10"),
    QStringLiteral("VU04 -10"), QStringLiteral("VU05 -10～-7"),
    QStringLiteral("VU06 -7"),  QStringLiteral("VU07 -7～-5"),
    QStringLiteral("VU08 -5"),  QStringLiteral("VU09 -4"),
    QStringLiteral("VU10 -3"),  QStringLiteral("VU11 -2"),
    QStringLiteral("VU12 -1"),  QStringLiteral("VU13 0"),
    QStringLiteral("VU14 +1"),  QStringLiteral("VU15 +2"),
    QStringLiteral("VU16 +3"),  QStringLiteral("VU17 +4"),
    QStringLiteral("VU18 +5"),  QStringLiteral("VU19 overflow"),
    QStringLiteral("VU20 off")};

// One row per DeckSwitch in enum order: the up picture, then the down one.
const std::array<std::array<QString, 2>, kDeckSwitchCount> kSwitchPictureNames{{
    {QStringLiteral("sw eject"), QStringLiteral("sw eject dn")},
    {QStringLiteral("sw rewind"), QStringLiteral("sw rewind dn")},
    {QStringLiteral("sw stop"), QStringLiteral("sw stop dn")},
    {QStringLiteral("sw play"), QStringLiteral("sw play dn")},
    {QStringLiteral("sw rew3min"), QStringLiteral("sw rew3min dn")},
    {QStringLiteral("sw rew30sec"), QStringLiteral("sw rew30sec dn")},
    {QStringLiteral("sw rew5sec"), QStringLiteral("sw rew5sec dn")},
    {QStringLiteral("sw ffwd5sec"), QStringLiteral("sw ffwd5sec dn")},
    {QStringLiteral("sw ffwd30sec"), QStringLiteral("sw ffwd30sec dn")},
    {QStringLiteral("sw ffwd3min"), QStringLiteral("sw ffwd3min dn")},
    {QStringLiteral("sw search"), QStringLiteral("sw search dn")},
}};

const std::array<QString, 3> kPbmodePictureNames{QStringLiteral("3psw pbmode aorb"),
                                                 QStringLiteral("3psw pbmode atob"),
                                                 QStringLiteral("3psw pbmode cont")};
const std::array<QString, 3> kVusrcPictureNames{QStringLiteral("3psw vusrc tape"),
                                                QStringLiteral("3psw vusrc aux"),
                                                QStringLiteral("3psw vusrc off")};
// Index order off, on0, on1, as in DeckImages::side.
const std::array<QString, 3> kSidePictureNames{QStringLiteral("2psw side off"),
                                               QStringLiteral("2psw side on0"),
                                               QStringLiteral("2psw side on1")};
const std::array<std::array<QString, 2>, 4> kExitPictureNames{{
    {QStringLiteral("exit pitch"), QStringLiteral("exit pitch dn")},
    {QStringLiteral("exit index"), QStringLiteral("exit index dn")},
    {QStringLiteral("exit test"), QStringLiteral("exit test dn")},
    {QStringLiteral("exit power"), QStringLiteral("exit power dn")},
}};
const std::array<QString, 2> kSleepPictureNames{QStringLiteral("2psw sleep off"),
                                                QStringLiteral("2psw sleep on")};
const std::array<QString, 2> kLinksPictureNames{QStringLiteral("2psw links 0"),
                                                QStringLiteral("2psw links 1")};

QString PictureFile(const QString& pictureName) {
    return pictureName + QStringLiteral(".png");
}

QString ReelFrameFile(int frame) {
    // E.g. frame 3 gives "reel3.png".
    return QStringLiteral("reel%1.png").arg(frame);
}

bool SwitchExists(const DeckMap& map, DeckSwitch which) {
    // The rewind and fast-forward switches of one step share one show flag: kRew30Sec and
    // kFfwd30Sec both exist only when show30Sec is 1.
    switch (which) {
    case kRew3Min:
    case kFfwd3Min:
        return map.show3Min == 1;
    case kRew30Sec:
    case kFfwd30Sec:
        return map.show30Sec == 1;
    case kRew5Sec:
    case kFfwd5Sec:
        return map.show5Sec == 1;
    case kSearch:
        return map.showSearch == 1;
    default:
        // Eject, rewind, stop and play exist whatever the flags say; a value outside the enum does
        // not exist.
        return which >= 0 && which < kDeckSwitchCount;
    }
}

void ScanDeckMap(const QByteArray& text, DeckMap& map) {
    TemplateScan scan(text);
    DescribeDeckMap(map, scan);
}

void ScanDeckMap2(const QByteArray& text, DeckMap& map) {
    TemplateScan scan(text);
    DescribeDeckMap2(map, scan);
}

// Writes every key of map.txt from the map, in file order, through the same list that ScanDeckMap
// reads.
QByteArray FormatDeckMap(const DeckMap& map) {
    TemplateFormat format;
    DescribeDeckMap(map, format);
    return format.bytes();
}

QByteArray FormatDeckMap2(const DeckMap& map) {
    TemplateFormat format;
    DescribeDeckMap2(map, format);
    return format.bytes();
}

DeckVisualLoad LoadDeckVisualData(const QString& folder) {
    DeckVisualLoad result;
    DeckMap& map = result.data.map;
    // On failure, the result carries whatever was read so far.
    if (!ReadMapFile(folder, kMapFile, map, ScanDeckMap, result.failedFile))
        return result;
    // Any extension bit requires map2.txt; e.g. extensions 2 alone still reads it.
    if (map.extensions != 0 &&
        !ReadMapFile(folder, kMap2File, map, ScanDeckMap2, result.failedFile))
        return result;
    // Pictures are loaded only after both layout files, because the layout's flags choose which
    // pictures are needed.
    PictureLoader loader(folder, result.failedFile);
    LoadPictures(map, result.data.images, loader);
    return result;
}

QString DeckVisualFailureMessage(const QString& failedFile) {
    // Both %1 markers are replaced by the failed file's name.
    return QStringLiteral(
               "ヴィジュアル用ファイルの中に読み込めないもの(%1)がありました．ヴィジュアル"
               "フェーズへ移行できません．\n\n[初期値]－[ヴィジュアルフェーズ]－[デッキヴィ"
               "ジュアルデータの場所]は正しいか、その中に%1があるかを確認してください．")
        .arg(failedFile);
}

} // namespace reelhouse

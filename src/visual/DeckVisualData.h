// The deck visual data: a folder with the layout files map.txt and map2.txt and the pictures of
// the deck face, its switches, meters, reels and lamps.
#pragma once

#include "visual/VisualImage.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace reelhouse {

// A position (x,y) of the layout: the top-left corner of the picture drawn there.
struct MapPoint {
    int x = 0;
    int y = 0;
};

// A rectangle (x1,y1)-(x2,y2) of the layout, both corners as written.
struct MapRect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

enum DeckSwitch {
    kEject,
    kRewind,
    kStop,
    kPlay,
    kRew3Min,
    kRew30Sec,
    kRew5Sec,
    kFfwd5Sec,
    kFfwd30Sec,
    kFfwd3Min,
    kSearch,
    kDeckSwitchCount
};

// Bits of DeckMap::extensions.
enum DeckExtension { kSleepSwitch = 1, kIndexList = 2, kWindowCaptions = 4, kLinksSwitch = 8 };

// The values of map.txt and map2.txt; each member starts at the value a file that does not reach
// its key leaves.
struct DeckMap {
    MapPoint vuLeft;
    MapPoint vuRight;
    int sliderVisible = 0;
    int sliderOrientation = 1;
    int sliderPoint = 0;
    MapRect slider;
    MapRect sliderEnter;
    MapRect sliderLeave;
    int showVu = 0;
    std::array<MapPoint, kDeckSwitchCount> switches{};
    int swButton = 0;
    int show3Min = 0;
    int show30Sec = 0;
    int show5Sec = 0;
    int showSearch = 0;
    std::array<MapPoint, 3> pbmode{}; // aorb, atob, cont
    std::array<MapPoint, 3> vusrc{};  // tape, aux, off
    std::array<MapRect, 3> pbmodeEnter{};
    std::array<MapRect, 3> vusrcEnter{};
    int showPbmode = 1;
    int showVusrc = 1;
    std::array<MapPoint, 2> side{}; // a, b
    std::array<MapRect, 2> sideEnter{};
    int showSide = 1;
    int sideButtonLight = 0;
    std::array<MapPoint, 4> exits{}; // pitch, index, test, power
    MapPoint cassette;
    MapRect cassetteWindow;
    MapPoint leftShaft;
    MapPoint rightShaft;
    MapPoint seeThroughLamp;
    MapPoint leftReel;
    MapPoint rightReel;
    float reelRadius = 0.0f;
    int showCassette = 0;
    int extensions = 0;

    // map2.txt
    MapPoint sleep;
    int sleepLock = 0;
    std::array<QString, 5> indexColumnText;
    std::array<int, 5> indexColumnWidth{};
    std::array<QString, 2> windowCaption;
    MapPoint links;
};

// Whether a switch exists under the layout's show flags; one that does not is neither loaded,
// drawn nor clickable.
bool SwitchExists(const DeckMap& map, DeckSwitch which);

// Reads map.txt's or map2.txt's text into the map; keys the text does not reach keep their values.
void ScanDeckMap(const QByteArray& text, DeckMap& map);
void ScanDeckMap2(const QByteArray& text, DeckMap& map);
// The file texts of the map's values.
QByteArray FormatDeckMap(const DeckMap& map);
QByteArray FormatDeckMap2(const DeckMap& map);

struct DeckImages {
    VisualImage face;
    std::array<VisualImage, 21> vu;
    std::array<std::array<VisualImage, 2>, kDeckSwitchCount> switches; // up, down
    std::array<VisualImage, 3> pbmode;
    std::array<VisualImage, 3> vusrc;
    std::array<VisualImage, 3> side;                 // off, on0, on1
    std::array<std::array<VisualImage, 2>, 4> exits; // up, down
    VisualImage shaft;
    VisualImage lampOff;
    std::array<VisualImage, 10> reels;
    std::array<VisualImage, 2> sleep; // off, on
    std::array<VisualImage, 2> links; // 0, 1
};

// File names of the deck visual data, as the folder holds them.
inline const QString kMapFile = QStringLiteral("map.txt");
inline const QString kMap2File = QStringLiteral("map2.txt");
inline const QString kFaceFile = QStringLiteral("face.png");
inline const QString kShaftFile = QStringLiteral("shaft.png");
inline const QString kLampOffFile = QStringLiteral("see-through lamp off.png");
// Picture names below are file names without their ".png".
extern const std::array<QString, 21> kVuPictureNames;
extern const std::array<std::array<QString, 2>, kDeckSwitchCount> kSwitchPictureNames;
extern const std::array<QString, 3> kPbmodePictureNames;
extern const std::array<QString, 3> kVusrcPictureNames;
extern const std::array<QString, 3> kSidePictureNames;
extern const std::array<std::array<QString, 2>, 4> kExitPictureNames;
extern const std::array<QString, 2> kSleepPictureNames;
extern const std::array<QString, 2> kLinksPictureNames;
QString PictureFile(const QString& pictureName);
QString ReelFrameFile(int frame);

struct DeckVisualData {
    DeckMap map;
    DeckImages images;
};

// The result of loading: the data read so far and, when the loading failed, the bare name of
// the first file that failed.
struct DeckVisualLoad {
    DeckVisualData data;
    QString failedFile;

    bool ok() const { return failedFile.isEmpty(); }
};

// Reads the layout files and every picture the layout requires from a folder (a native path),
// in the fixed loading order; the first failure ends the loading.
DeckVisualLoad LoadDeckVisualData(const QString& folder);

// The warning shown when the deck visual data could not be loaded.
QString DeckVisualFailureMessage(const QString& failedFile);

} // namespace reelhouse

// The records of the rack files: the main rack of 12 drawers with 15 places each, and the
// miniracks of 1 to 15 places. The rack windows, search and the error check share them.
#pragma once

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

namespace reelhouse {

enum class RackMode : int { Register = 0, Unregister = 1, Choose = 2 };

inline constexpr int kDrawerCount = 12;
inline constexpr int kPlacesPerDrawer = 15;
inline constexpr int kMostMinirackPlaces = 15;
// A new minirack's name, as its dialog takes it.
inline constexpr int kMinirackNameChars = 50;

// A text of a rack file holds at most 260 characters: its field, with the NUL, at most 522
// bytes. A word field holds 2 bytes. A longer field makes the file invalid, so the writers
// never write one (a longer text is cut to the limit).
inline constexpr qsizetype kRackTextChars = 260;
inline constexpr std::int32_t kRackTextBytes = 2 * kRackTextChars + 2;
inline constexpr std::int32_t kRackWordBytes = 2;

// One place. The word is carried unchanged (0 for every place the program creates).
struct SlotData {
    std::uint16_t word = 0;
    QString path; // the cassette file in stored form (COMMON PATH-relative or absolute)
    QString title;

    bool isFree() const { return path.isEmpty(); }
    friend bool operator==(const SlotData&, const SlotData&) = default;
};

struct DrawerData {
    std::uint16_t word = 0;
    QString name; // empty = the default name
    std::array<SlotData, kPlacesPerDrawer> places;

    friend bool operator==(const DrawerData&, const DrawerData&) = default;
};

struct RackData {
    std::uint16_t word = 0;
    QString name; // shown nowhere in the rack window; names the rack in search results
    std::array<DrawerData, kDrawerCount> drawers;

    friend bool operator==(const RackData&, const RackData&) = default;
};

// cassettes.data of a minirack. The place count is fixed when the minirack is created.
struct MinirackData {
    std::uint16_t word = 0;
    QString name; // the display name (its column header); starts as the folder's name
    QList<SlotData> places;

    friend bool operator==(const MinirackData&, const MinirackData&) = default;
};

// A minirack as created: the display name and `places` free places.
MinirackData NewMinirack(const QString& name, int places);

// The label naming the main rack in search results and the error-check log: its name, or
// "メイン カセットラック" when it has none. A minirack is named by its line in index.miniracks.
QString MainRackLabel(const RackData& rack);

// The header of drawer `number` (1 to 12): its name, or "%2d番目の引き出し" when it has none.
QString DrawerHeaderText(const DrawerData& drawer, int number);

} // namespace reelhouse

// Rack and minirack files built field by field for the tests, apart from the program's writers.
#pragma once

#include "cassette/Bytes.h"
#include "racks/RackRecords.h"

namespace reelhouse::testing {

inline Bytes& Word(Bytes& bytes, std::uint16_t word) {
    return bytes.i32(2).byte(char(word & 0xff)).byte(char(word >> 8));
}
inline Bytes Word(Bytes&& bytes, std::uint16_t word) {
    Word(bytes, word);
    return std::move(bytes);
}

inline void AppendSlot(Bytes& bytes, const SlotData& slot) {
    Word(bytes, slot.word).text(slot.path).text(slot.title);
}

inline QByteArray RackBytes(const RackData& rack) {
    Bytes bytes;
    Word(bytes, rack.word).text(rack.name);
    for (const DrawerData& drawer : rack.drawers) {
        Word(bytes, drawer.word).text(drawer.name);
        for (const SlotData& slot : drawer.places)
            AppendSlot(bytes, slot);
    }
    return bytes.data;
}

inline QByteArray MinirackBytes(const MinirackData& minirack) {
    Bytes bytes;
    Word(bytes, minirack.word).text(minirack.name).byte(char(minirack.places.size()));
    for (const SlotData& slot : minirack.places)
        AppendSlot(bytes, slot);
    return bytes.data;
}

// A rack with Japanese names, titles and paths in both stored forms, and words that are not 0.
inline RackData JapaneseRack() {
    RackData rack;
    rack.word = 0xffff;
    rack.name = "昭和のテープ";
    rack.drawers[0].places[0] = {0, "テープ\\一.cassette", "山下達郎 ライブ '82"};
    rack.drawers[2].word = 7;
    rack.drawers[2].name = "ジャズ";
    rack.drawers[2].places[14] = {0xbeef, "Z:\\home\\ユーザー\\録音\\表示.cassette", "表示"};
    rack.drawers[11].name = "最後の引き出し";
    rack.drawers[11].places[7] = {1, "2|a\\b.mp3", "b"};
    return rack;
}

} // namespace reelhouse::testing

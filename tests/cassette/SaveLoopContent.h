// The two contents the save loop (SaveLoop.cpp) writes in turn. The index is large enough that one
// save takes many writes; the second cassette is shorter than the first, as a cassette edited
// down is.
#pragma once

#include "cassette/CassetteFiles.h"
#include "racks/RackFiles.h"
#include "support/MemoryFiles.h"

#include <QByteArray>
#include <QList>

namespace reelhouse::testing {

enum class LoopKind { Index, Command, Cassette, Rack, Minirack };

inline const char* LoopKindName(LoopKind kind) {
    const char* const names[] = {"index", "command", "cassette", "rack", "minirack"};
    return names[int(kind)];
}

inline QList<IndexItem> LoopIndexItems(int variant) {
    QList<IndexItem> items;
    for (int i = 0; i < 20'000; ++i) {
        IndexItem item;
        item.time = i * 10'000'000LL + variant;
        item.artist = variant ? QStringLiteral("second") : QStringLiteral("first");
        item.title = QString::number(i);
        items.append(item);
    }
    return items;
}

inline CommandFileData LoopCommands(int variant) {
    CommandFileData data;
    data.beginning = variant;
    data.end = 18'000;
    for (int i = 0; i < 3 + variant * 40; ++i)
        data.commands.append({CommandFunction::Volume, i * 1'000'000LL, -i});
    return data;
}

inline CassetteRecord LoopCassette(int variant) {
    CassetteRecord cassette;
    cassette.title = variant ? QStringLiteral("edited") : QStringLiteral("first");
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 2'000 - variant * 1'200; ++i)
            cassette.sides[side].audioFiles.append(
                QStringLiteral("side %1\\%2.wav").arg(side).arg(i));
        cassette.sides[side].title = QString::number(side);
    }
    return cassette;
}

// Every place filled with long texts, so that one save takes several writes.
inline RackData LoopRack(int variant) {
    RackData rack;
    rack.name = variant ? QStringLiteral("second") : QStringLiteral("first");
    for (DrawerData& drawer : rack.drawers)
        for (SlotData& place : drawer.places)
            place = {std::uint16_t(variant), QString(250, QChar(u'a' + variant)),
                     QString(200, u'題')};
    return rack;
}

inline MinirackData LoopMinirack(int variant) {
    MinirackData minirack = NewMinirack(QStringLiteral("Jazz"), 15 - variant * 5);
    for (SlotData& place : minirack.places)
        place = {0, QString(260, QChar(u'x' + variant)), QString(260, u'盤')};
    return minirack;
}

// The bytes of one variant as the program's writers write them.
inline QByteArray LoopBytes(LoopKind kind, int variant) {
    switch (kind) {
    case LoopKind::Index:
        return WriteToMemory(LoopIndexItems(variant), WriteIndexItems).value();
    case LoopKind::Command:
        return WriteToMemory(LoopCommands(variant), WriteCommandFileData).value();
    case LoopKind::Cassette:
        return WriteToMemory(LoopCassette(variant), WriteCassetteFile).value();
    case LoopKind::Rack:
        return WriteToMemory(LoopRack(variant), WriteRackData).value();
    case LoopKind::Minirack:
        break;
    }
    return WriteToMemory(LoopMinirack(variant), WriteMinirackData).value();
}

} // namespace reelhouse::testing

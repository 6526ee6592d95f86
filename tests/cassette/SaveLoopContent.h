// The two contents the save loop (SaveLoop.cpp) writes in turn. The index is large enough that one
// save takes many writes.
#pragma once

#include "cassette/CassetteFiles.h"
#include "racks/RackFiles.h"
#include "support/MemoryFiles.h"

#include <QByteArray>
#include <QList>

namespace reelhouse::testing {

enum class LoopKind { Index, Command, Rack, Minirack };

inline const char* LoopKindName(LoopKind kind) {
    const char* const names[] = {"index", "command", "rack", "minirack"};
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
    case LoopKind::Rack:
        return WriteToMemory(LoopRack(variant), WriteRackData).value();
    case LoopKind::Minirack:
        break;
    }
    return WriteToMemory(LoopMinirack(variant), WriteMinirackData).value();
}

} // namespace reelhouse::testing

// The two contents the save loop (SaveLoop.cpp) writes in turn. The index is large enough that one
// save takes many writes; the second cassette is shorter than the first, as a cassette edited
// down is.
#pragma once

#include "cassette/CassetteFiles.h"
#include "support/MemoryFiles.h"

#include <QByteArray>
#include <QList>

namespace reelhouse::testing {

enum class LoopKind { Index, Command, Cassette };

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

// The bytes of one variant as the program's writers write them.
inline QByteArray LoopBytes(LoopKind kind, int variant) {
    switch (kind) {
    case LoopKind::Index:
        return WriteToMemory(LoopIndexItems(variant), WriteIndexItems).value();
    case LoopKind::Command:
        return WriteToMemory(LoopCommands(variant), WriteCommandFileData).value();
    case LoopKind::Cassette:
        break;
    }
    return WriteToMemory(LoopCassette(variant), WriteCassetteFile).value();
}

// The kinds by the names the save loop takes them by.
inline const char* LoopKindName(LoopKind kind) {
    switch (kind) {
    case LoopKind::Index:
        return "index";
    case LoopKind::Command:
        return "command";
    case LoopKind::Cassette:
        break;
    }
    return "cassette";
}

} // namespace reelhouse::testing

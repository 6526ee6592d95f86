// The two contents the save loop (SaveLoop.cpp) writes in turn. The index is large enough that one
// save takes many writes.
#pragma once

#include "cassette/CassetteFiles.h"
#include "support/MemoryFiles.h"

#include <QByteArray>
#include <QList>

namespace reelhouse::testing {

enum class LoopKind { Index, Command };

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

// The bytes of one variant as the program's writers write them.
inline QByteArray LoopBytes(LoopKind kind, int variant) {
    return kind == LoopKind::Index
               ? WriteToMemory(LoopIndexItems(variant), WriteIndexItems).value()
               : WriteToMemory(LoopCommands(variant), WriteCommandFileData).value();
}

} // namespace reelhouse::testing

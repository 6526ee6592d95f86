// Index items shaped like those of a long-kept collection, for the benchmarks that read or load
// long indexes.
#pragma once

#include "cassette/CassetteFiles.h"
#include "cassette/CassetteReference.h"

#include <QFile>

namespace reelhouse::bench {

// Item i of a long index: texts of the lengths a real collection has (an artist among a few
// hundred, a title, a note most items share, a cassette link to another tape and on every third
// item a file link), Japanese and Latin.
inline IndexItem CollectionItem(int i) {
    IndexItem item;
    item.time = MediaTime(i) * 17'000'000;
    item.artist = QStringLiteral("アーティスト %1 Orchestra").arg(i % 977);
    item.title = QStringLiteral("Title of the recording number %1 「曲名」").arg(i);
    item.channels = i % 3;
    item.state = i % 8;
    item.note = i % 4 == 0 ? QString() : QStringLiteral("FM broadcast, recorded from the radio");
    item.links.append(*BuildCassetteLink(
        QStringLiteral("tapes\\collection\\tape %1.cassette").arg(i % 300), i % 2, i % 5, item));
    if (i % 3 == 0)
        item.links.append(QStringLiteral("Z:\\home\\user\\documents\\liner notes %1.pdf").arg(i));
    return item;
}

// Writes an index file of `count` collection items; its size in bytes, or -1.
inline qint64 WriteCollectionIndex(const QString& nativePath, int count) {
    QList<IndexItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(CollectionItem(i));
    QFile file(nativePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !WriteIndexItems(file, items))
        return -1;
    return file.size();
}

} // namespace reelhouse::bench

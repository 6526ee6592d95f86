// What the session benchmarks share: views that cost what a model-backed window costs (a row
// count, nothing built per item), and index items shaped like those of a long-kept collection.
#pragma once

#include "RecordingViews.h"
#include "cassette/CassetteFiles.h"
#include "cassette/CassetteReference.h"

#include <QFile>

namespace reelhouse::bench {

// The recording views of the tests, except that the index list keeps only its row count: the
// phase view shows the index through a model over the session's list.
class CountingViews : public testing::RecordingViews {
public:
    void appendIndexRow(const IndexItem&) override { ++indexRowCount; }
    void clearIndexRows() override {
        indexRowCount = 0;
        selectedIndexRow = -1;
    }
    int indexRowCount = 0;
};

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

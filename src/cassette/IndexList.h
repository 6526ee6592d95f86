// An audio file's index as the loaded cassette holds it: the index file's bytes as they were
// read, and a row per item record (its TIME and where the record lies). An item is made from its
// record when it is asked for, so a long index loads in about the time its bytes take to read
// and takes little more memory than its file. Items added or changed are held as items.
//
// Reading passes over every record with the reader's rules (cassette/CassetteFiles.h), so a file
// the reader rejects is rejected here too, with the rows read before the failure kept. Writing
// gives the bytes WriteIndexItems gives for the same items; an unchanged record goes out as it
// was read whenever those are its bytes.
#pragma once

#include "cassette/Records.h"

#include <QIODevice>
#include <QList>
#include <memory>
#include <vector>

namespace reelhouse {

struct IndexBytes; // the bytes read, from the format byte on

class IndexList {
public:
    struct Row {
        MediaTime time = 0;
        // >= 0: the record's offset in the bytes read; < 0: the item -1 - where of the held ones.
        qint64 where = 0;
    };

    IndexList() = default;
    // A list of items held as they are.
    explicit IndexList(const QList<IndexItem>& items);

    qsizetype size() const { return qsizetype(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    MediaTime timeAt(qsizetype row) const { return rows_[std::size_t(row)].time; }
    // The item of a row, made from its record when it was read from a file.
    IndexItem at(qsizetype row) const;
    // The rows in the list's order, for searches by time.
    const std::vector<Row>& rows() const { return rows_; }
    // Every item, made.
    QList<IndexItem> items() const;

    void append(const IndexItem& item);
    // The other list's items after these (made when both hold read bytes).
    void append(IndexList&& other);
    void insert(qsizetype row, const IndexItem& item);
    void replace(qsizetype row, const IndexItem& item);
    IndexItem takeAt(qsizetype row);
    void removeAt(qsizetype row);
    void clear();

    // Reads the format byte and every item record from the device's position to the end of the
    // data into an empty list (what it held is dropped); an empty device is an empty index.
    // False when a record breaks the reader's rules or the device fails.
    friend bool ReadIndexList(QIODevice& file, IndexList& list);
    // Writes the format byte, the items and the end mark.
    friend bool WriteIndexList(QIODevice& file, const IndexList& list);

private:
    qint64 hold(const IndexItem& item);

    std::shared_ptr<const IndexBytes> bytes_;
    std::vector<Row> rows_;
    std::vector<IndexItem> held_; // items added or changed; a removed one is emptied
};

bool ReadIndexList(QIODevice& file, IndexList& list);
bool WriteIndexList(QIODevice& file, const IndexList& list);

} // namespace reelhouse

#include "cassette/IndexList.h"

#include "cassette/CassetteFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace reelhouse {
namespace {

// Large blocks are mapped on their own, in large pages where the system offers them: the
// kernel then hands the read its memory a few pages at a time instead of one fault per 4 KiB,
// which is most of the cost of reading a long index into fresh memory.
constexpr std::size_t kLargePage = 2 << 20;
constexpr std::size_t kMappedFrom = 4 << 20;

// A guess at the size of an item record, to make room for the rows at once: a low guess costs a
// regrowth of the rows, a high one leaves room that is never touched.
constexpr qint64 kGuessedRecordBytes = 256;

} // namespace

struct IndexBytes {
    explicit IndexBytes(std::size_t capacity) : capacity(capacity) {
        if (capacity >= kMappedFrom) {
            mapped = (capacity + 2 * kLargePage - 1) & ~(kLargePage - 1);
            void* mapping =
                mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapping != MAP_FAILED) {
                // Keep the large-page aligned part; give back the rest.
                const auto start = reinterpret_cast<std::uintptr_t>(mapping);
                const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
                const std::size_t kept = (capacity + kLargePage - 1) & ~(kLargePage - 1);
                if (aligned > start)
                    munmap(mapping, aligned - start);
                if (start + mapped > aligned + kept)
                    munmap(reinterpret_cast<void*>(aligned + kept),
                           start + mapped - aligned - kept);
                mapped = kept;
                data = reinterpret_cast<char*>(aligned);
                madvise(data, mapped, MADV_HUGEPAGE);
                return;
            }
            mapped = 0;
        }
        data = static_cast<char*>(std::malloc(std::max<std::size_t>(capacity, 1)));
        if (!data)
            throw std::bad_alloc();
    }
    ~IndexBytes() {
        if (mapped)
            munmap(data, mapped);
        else
            std::free(data);
    }
    IndexBytes(const IndexBytes&) = delete;
    IndexBytes& operator=(const IndexBytes&) = delete;

    QByteArrayView from(qint64 offset) const { return {data + offset, size - offset}; }

    char* data = nullptr;
    qint64 size = 0;
    std::size_t capacity = 0;
    std::size_t mapped = 0;
};

namespace {

using Bytes = std::unique_ptr<IndexBytes>;

// Everything from the device's position to the end of its data, in one block; `complete` false
// when the device failed (the block then holds what was read before).
Bytes ReadToEnd(QIODevice& device, bool& complete) {
    // Room for what the device says it holds, and a little more to see that it ends there.
    const qint64 expected = device.isSequential() ? 0 : device.size() - device.pos();
    Bytes bytes = std::make_unique<IndexBytes>(std::size_t(std::max<qint64>(expected, 0)) + 4096);
    complete = true;
    for (;;) {
        if (bytes->size == qint64(bytes->capacity)) { // it grew while being read
            Bytes larger = std::make_unique<IndexBytes>(2 * bytes->capacity);
            std::memcpy(larger->data, bytes->data, std::size_t(bytes->size));
            larger->size = bytes->size;
            bytes = std::move(larger);
        }
        const qint64 got =
            device.read(bytes->data + bytes->size, qint64(bytes->capacity) - bytes->size);
        if (got < 0)
            complete = false;
        if (got <= 0)
            return bytes;
        bytes->size += got;
    }
}

} // namespace

IndexList::IndexList(const QList<IndexItem>& items) {
    rows_.reserve(std::size_t(items.size()));
    for (const IndexItem& item : items)
        append(item);
}

IndexItem IndexList::at(qsizetype row) const {
    const Row& r = rows_[std::size_t(row)];
    if (r.where < 0)
        return held_[std::size_t(-1 - r.where)];
    FieldReader in(bytes_->from(r.where));
    IndexItem item;
    ReadIndexRecord(in, item); // passed over when the list was read: it reads as then
    return item;
}

QList<IndexItem> IndexList::items() const {
    QList<IndexItem> items;
    items.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        items.append(at(row));
    return items;
}

qint64 IndexList::hold(const IndexItem& item) {
    held_.push_back(item);
    return -qint64(held_.size());
}

void IndexList::append(const IndexItem& item) {
    insert(size(), item);
}

void IndexList::append(IndexList&& other) {
    if (rows_.empty() && held_.empty()) {
        *this = std::move(other);
        return;
    }
    for (qsizetype row = 0; row < other.size(); ++row)
        append(other.at(row));
    other.clear();
}

void IndexList::insert(qsizetype row, const IndexItem& item) {
    rows_.insert(rows_.begin() + row, Row{item.time, hold(item)});
}

void IndexList::replace(qsizetype row, const IndexItem& item) {
    Row& r = rows_[std::size_t(row)];
    r.time = item.time;
    if (r.where < 0)
        held_[std::size_t(-1 - r.where)] = item;
    else
        r.where = hold(item);
}

IndexItem IndexList::takeAt(qsizetype row) {
    IndexItem item = at(row);
    removeAt(row);
    return item;
}

void IndexList::removeAt(qsizetype row) {
    const Row& r = rows_[std::size_t(row)];
    if (r.where < 0)
        held_[std::size_t(-1 - r.where)] = IndexItem{};
    rows_.erase(rows_.begin() + row);
}

void IndexList::clear() {
    bytes_.reset();
    rows_ = {};
    held_ = {};
}

bool ReadIndexList(QIODevice& file, IndexList& list) {
    list.clear();
    bool complete = true;
    Bytes bytes = ReadToEnd(file, complete);
    FieldReader in(bytes->from(0));
    in.skipFormatByte();
    list.rows_.reserve(std::size_t(bytes->size / kGuessedRecordBytes));
    IndexRecord record = IndexRecord::Item;
    for (;;) {
        const qint64 where = in.position();
        MediaTime time = 0;
        record = SkimIndexRecord(in, time);
        if (record != IndexRecord::Item)
            break;
        list.rows_.push_back(IndexList::Row{time, where});
    }
    list.bytes_ = std::move(bytes);
    return record == IndexRecord::EndMark && complete;
}

bool WriteIndexList(QIODevice& file, const IndexList& list) {
    FieldWriter out(file);
    out.writeFormatByte();
    for (qsizetype row = 0; row < list.size(); ++row) {
        const qint64 where = list.rows_[std::size_t(row)].where;
        if (where >= 0) {
            const QByteArrayView record = list.bytes_->from(where);
            FieldReader in(record);
            MediaTime time = 0;
            bool written = false;
            if (SkimIndexRecord(in, time, &written) == IndexRecord::Item && written) {
                out.writeBytes(record.data(), qsizetype(in.position()));
                continue;
            }
        }
        WriteIndexRecord(out, list.at(row));
    }
    out.writeLength(0);
    return out.finish();
}

} // namespace reelhouse

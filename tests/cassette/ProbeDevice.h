// A device over bytes that records the largest read asked of it and can fail its reads or
// writes, for the reading rules that must hold on any device.
#pragma once

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <memory>

namespace reelhouse::testing {

class ProbeDevice : public QIODevice {
public:
    explicit ProbeDevice(QByteArray bytes, bool sequential = false)
        : data_(std::move(bytes)), sequential_(sequential) {}

    bool isSequential() const override { return sequential_; }
    qint64 size() const override { return sequential_ ? bytesAvailable() : data_.size(); }
    // QIODevice's own count is what its buffer holds on a sequential device, but the whole
    // rest (size() - pos()) on a random-access one.
    qint64 bytesAvailable() const override {
        qint64 left = data_.size() - offset_;
        if (sequential_)
            left += QIODevice::bytesAvailable();
        return claimedLeft >= 0 ? std::min(left, claimedLeft) : left;
    }
    bool seek(qint64 pos) override {
        if (!QIODevice::seek(pos))
            return false;
        offset_ = pos;
        return true;
    }

    qint64 largestRead = 0;
    qint64 claimedLeft = -1;   // when set, bytesAvailable() says at most this (a growing file)
    qint64 failReadsFrom = -1; // reads fail once the offset reaches this
    bool failWrites = false;
    QByteArray written;

protected:
    qint64 readData(char* into, qint64 maxSize) override {
        largestRead = std::max(largestRead, maxSize);
        if (failReadsFrom >= 0 && offset_ >= failReadsFrom)
            return -1;
        qint64 n = std::min<qint64>(maxSize, data_.size() - offset_);
        if (failReadsFrom >= 0)
            n = std::min(n, failReadsFrom - offset_);
        std::memcpy(into, data_.constData() + offset_, size_t(n));
        offset_ += n;
        return n;
    }
    qint64 writeData(const char* from, qint64 size) override {
        if (failWrites)
            return -1;
        written.append(from, size);
        return size;
    }

private:
    QByteArray data_;
    qint64 offset_ = 0;
    bool sequential_;
};

// A device over bytes whose reads fail once they reach the offset.
inline std::unique_ptr<ProbeDevice> FailingReads(const QByteArray& bytes, qint64 from) {
    auto device = std::make_unique<ProbeDevice>(bytes);
    device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    device->failReadsFrom = from;
    return device;
}

// A device that refuses every write.
inline std::unique_ptr<ProbeDevice> FailingWrites() {
    auto device = std::make_unique<ProbeDevice>(QByteArray());
    device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    device->failWrites = true;
    return device;
}

} // namespace reelhouse::testing

// A small JSON writer that keeps keys in the order they are written (QJsonObject sorts them).
// Output is compact UTF-8; a lone UTF-16 surrogate, which UTF-8 cannot hold, is written as a
// \u escape so that every text read from a file comes out unchanged.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace reelhouse {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const char* name);
    JsonWriter& value(const QString& text);
    JsonWriter& value(std::int64_t number);

    const QByteArray& bytes() const { return out_; }

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void appendString(const QString& text);

    QByteArray out_;
    std::vector<bool> empty_; // per open container: nothing written in it yet
    bool afterKey_ = false;
};

} // namespace reelhouse

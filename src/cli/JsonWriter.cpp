/*
 * Builds compact JSON into a byte array as calls arrive. Each opened container pushes an empty
 * flag, which decides whether the next key or value needs a leading comma. A key sets afterKey_ so
 * that the value following it gets no comma. Callers must pair each begin with its end and put
 * exactly one value after each key.
 */
#include "JsonWriter.h"

namespace reelhouse {

void JsonWriter::beforeValue() {
    // A value right after a key belongs to that key and takes no comma; clearing the flag lets the
    // next member be separated again.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // With no container open, nothing is written before the value.
    if (!empty_.empty()) {
        if (!empty_.back())
            out_ += ',';
        empty_.back() = false;
    }
}

void JsonWriter::open(char bracket) {
    beforeValue();
    out_ += bracket;
    empty_.push_back(true);
}

void JsonWriter::close(char bracket) {
    out_ += bracket;
    empty_.pop_back();
}

JsonWriter& JsonWriter::beginObject() {
    open('{');
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    close('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    open('[');
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(const char* name) {
    beforeValue();
    appendString(QString::fromUtf8(name));
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(const QString& text) {
    beforeValue();
    appendString(text);
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    beforeValue();
    out_ += QByteArray::number(qlonglong(number));
    return *this;
}

void JsonWriter::appendString(const QString& text) {
    out_ += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'"':
            out_ += "\\\"";
            continue;
        case u'\\':
            out_ += "\\\\";
            continue;
        case u'\n':
            out_ += "\\n";
            continue;
        case u'\r':
            out_ += "\\r";
            continue;
        case u'\t':
            out_ += "\\t";
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            out_ += "\\u" + QByteArray::number(c, 16).rightJustified(4, '0');
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            out_ += QStringView(text).mid(i, 2).toUtf8();
            ++i;
        } else if (QChar::isSurrogate(c)) {
            out_ += "\\u" + QByteArray::number(c, 16);
        } else {
            out_ += QStringView(text).mid(i, 1).toUtf8();
        }
    }
    out_ += '"';
}

} // namespace reelhouse

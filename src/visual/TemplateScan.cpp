/*
 * TemplateScan keeps one LF-normalised buffer and a cursor across successive line() calls. match()
 * compares literal bytes and hands each %-field to a typed scanner, which moves the cursor only
 * when it succeeds. matching_ stays false after the first failure, so every later line is skipped.
 * TemplateFormat writes the same patterns with values in place of the fields.
 */
#include "TemplateScan.h"

#include "platform/CodePage.h"

#include <QFile>
#include <cmath>
#include <limits>

namespace reelhouse {
namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A form that reads back to the same float, always with a decimal point or an exponent.
QByteArray FormatFloat(float value) {
    // digits10 + 3 gives 9 significant digits, enough for any float to read back exactly; 2 prints
    // as "2" and becomes "2.0", while 1e+20 already holds an 'e'.
    QByteArray text =
        QByteArray::number(double(value), 'g', std::numeric_limits<float>::digits10 + 3);
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

} // namespace

std::optional<QByteArray> ReadTemplateFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read error after a successful open also gives nothing rather than partial bytes.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

TemplateScan::TemplateScan(const QByteArray& text) : text_(text) {
    // Without this, a %s field would keep the CR before each line feed.
    text_.replace("\r\n", "\n");
}

void TemplateScan::match(std::string_view pattern, std::span<const Target> targets) {
    // White space is skipped before every line but the first, which lets the line break between
    // template lines match any run of white space.
    if (!firstLine_)
        skipWhiteSpace();
    firstLine_ = false;
    size_t next = 0;
    for (size_t i = 0; matching_ && i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            ++i;
            // A field whose target has the wrong type, or that has no target left, stops the
            // matching just as a failed number does.
            matching_ = next < targets.size() && field(pattern[i], targets[next++]);
        } else if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
        } else {
            matching_ = false;
        }
    }
}

bool TemplateScan::field(char kind, const Target& target) {
    switch (kind) {
    case 'd':
        return std::holds_alternative<int*>(target) && scanInt(*std::get<int*>(target));
    case 'f':
        return std::holds_alternative<float*>(target) && scanFloat(*std::get<float*>(target));
    case 's':
        return std::holds_alternative<QString*>(target) && scanText(*std::get<QString*>(target));
    default:
        return false;
    }
}

void TemplateScan::skipWhiteSpace() {
    while (position_ < text_.size() && IsWhiteSpace(text_[position_]))
        ++position_;
}

bool TemplateScan::scanInt(int& value) {
    skipWhiteSpace();
    qsizetype at = position_;
    bool negative = false;
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-'))
        negative = text_[at++] == '-';
    if (at >= text_.size() || !IsDigit(text_[at]))
        return false;
    // Digits beyond the int range saturate rather than wrap.
    qint64 magnitude = 0;
    for (; at < text_.size() && IsDigit(text_[at]); ++at)
        magnitude = std::min<qint64>(magnitude * 10 + (text_[at] - '0'), qint64(1) << 32);
    const qint64 signedValue = negative ? -magnitude : magnitude;
    value = int(std::clamp<qint64>(signedValue, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
    position_ = at;
    return true;
}

bool TemplateScan::scanFloat(float& value) {
    skipWhiteSpace();
    qsizetype at = position_;
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-'))
        ++at;
    qsizetype digits = 0;
    for (; at < text_.size() && IsDigit(text_[at]); ++at)
        ++digits;
    if (at < text_.size() && text_[at] == '.')
        for (++at; at < text_.size() && IsDigit(text_[at]); ++at)
            ++digits;
    // At least one digit is needed before or after the point: "." and "+" fail, while ".5" and
    // "5." pass.
    if (digits == 0)
        return false;
    if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
        qsizetype exponent = at + 1;
        if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-'))
            ++exponent;
        // An 'e' without digits after it is left unread, so "1e" gives 1 and the 'e' must match
        // the pattern.
        if (exponent < text_.size() && IsDigit(text_[exponent])) {
            while (exponent < text_.size() && IsDigit(text_[exponent]))
                ++exponent;
            at = exponent;
        }
    }
    bool ok = false;
    // On failure position_ is unchanged, so the cursor never passes a rejected field.
    const float parsed = text_.mid(position_, at - position_).toFloat(&ok);
    // A number beyond the float range would give the drawing an infinite radius.
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    position_ = at;
    return true;
}

bool TemplateScan::scanText(QString& value) {
    // No white space is skipped here, so any spaces after the pattern's literal become part of the
    // text.
    qsizetype end = text_.indexOf('\n', position_);
    if (end < 0)
        end = text_.size();
    if (end == position_)
        return false;
    value =
        FromCp932(text_.mid(position_, std::min<qsizetype>(end - position_, kTemplateTextLimit)));
    position_ = end;
    return true;
}

void TemplateFormat::write(std::string_view pattern, std::span<const Value> values) {
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A '%' at the end of the pattern, or one with no value left, is copied as a literal byte.
        if (pattern[i] != '%' || i + 1 >= pattern.size() || next >= values.size()) {
            bytes_ += pattern[i];
            continue;
        }
        ++i;
        const Value& value = values[next++];
        if (const int* number = std::get_if<int>(&value))
            bytes_ += QByteArray::number(*number);
        else if (const float* real = std::get_if<float>(&value))
            bytes_ += FormatFloat(*real);
        else
            bytes_ += ToCp932(std::get<QString>(value)).left(kTemplateTextLimit);
    }
    // Every line, the last included, ends in CR LF.
    bytes_ += "\r\n";
}

} // namespace reelhouse

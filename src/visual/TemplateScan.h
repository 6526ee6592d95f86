// The layout texts of the visual data (map.txt, map2.txt, a cassette set's layout file): code
// page 932 byte texts matched key by key against a fixed template, one template line per key.
//
// A template is described once, as a sequence of line(pattern, fields...) calls, and the same
// description both reads (TemplateScan) and writes (TemplateFormat) a file. In a pattern %d is an
// int field, %f a float field and %s a text field (QString) that runs to the end of its line.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace reelhouse {

// The longest text value, in bytes; a longer one is cut and the rest of its line skipped.
inline constexpr int kTemplateTextLimit = 259;

// The whole file's bytes; nothing when it cannot be opened or read.
std::optional<QByteArray> ReadTemplateFile(const QString& path);

// Matches a text against a template as a formatted scan does. Literal characters of a pattern
// must match exactly; the line break between two template lines matches any run of white space,
// including none; %d and %f skip leading white space and then need a number; %s takes at least
// one byte and every byte up to the next line feed. The first mismatch (or the end of the text)
// stops the matching: the fields matched before it are set, all later fields keep their values.
class TemplateScan {
public:
    // CR LF line ends count as LF.
    explicit TemplateScan(const QByteArray& text);

    template <class... Fields> void line(std::string_view pattern, Fields&... fields) {
        const std::array<Target, sizeof...(Fields)> targets{Target(&fields)...};
        match(pattern, targets);
    }

    // False once a mismatch or the end of the text stopped the matching.
    bool matching() const { return matching_; }

private:
    using Target = std::variant<int*, float*, QString*>;

    void match(std::string_view pattern, std::span<const Target> targets);
    bool field(char kind, const Target& target);
    void skipWhiteSpace();
    bool scanInt(int& value);
    bool scanFloat(float& value);
    bool scanText(QString& value);

    QByteArray text_;
    qsizetype position_ = 0;
    bool matching_ = true;
    bool firstLine_ = true;
};

// Writes the values of a template description as a file: CR LF line ends, texts in code page
// 932. What it writes reads back to the same values.
class TemplateFormat {
public:
    template <class... Fields> void line(std::string_view pattern, const Fields&... fields) {
        const std::array<Value, sizeof...(Fields)> values{Value(fields)...};
        write(pattern, values);
    }

    const QByteArray& bytes() const { return bytes_; }

private:
    using Value = std::variant<int, float, QString>;

    void write(std::string_view pattern, std::span<const Value> values);

    QByteArray bytes_;
};

} // namespace reelhouse

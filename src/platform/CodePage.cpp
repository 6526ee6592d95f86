#include "CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace reelhouse {
namespace {

// One iconv conversion, closed when it goes out of scope. Each thread keeps its own open
// (below): opening one finds and loads the code page's module, which costs more than
// converting a settings file.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != iconv_t(-1); }

    // Converts the whole input. Where a sequence cannot be converted (an invalid or truncated
    // byte sequence, or a character the target lacks), `skip` tells how many input bytes to
    // pass over and '?' is written in their place.
    template <class Skip> QByteArray run(const QByteArray& input, Skip skip) {
        QByteArray output;
        if (!valid())
            return output;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // the initial state
        output.reserve(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.constData());
        size_t inLeft = size_t(input.size());
        char buffer[4096];
        while (inLeft > 0) {
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            const size_t result = iconv(cd_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, out - buffer);
            if (result != size_t(-1) || errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: replace the offending sequence and go on after it.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            output.append('?');
            const size_t step = std::min(inLeft, std::max<size_t>(1, skip(in, inLeft)));
            in += step;
            inLeft -= step;
        }
        return output;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence starting at `lead` (the input is valid UTF-8 from QString).
size_t utf8SequenceLength(const char* lead, size_t) {
    const auto byte = static_cast<unsigned char>(*lead);
    if (byte < 0x80)
        return 1;
    if (byte >= 0xF0)
        return 4;
    if (byte >= 0xE0)
        return 3;
    return 2;
}

size_t oneByte(const char*, size_t) {
    return 1;
}

} // namespace

QString FromCp932(const QByteArray& bytes) {
    thread_local Converter converter("UTF-8", "CP932");
    return QString::fromUtf8(converter.run(bytes, oneByte));
}

QByteArray ToCp932(const QString& text) {
    thread_local Converter converter("CP932", "UTF-8");
    return converter.run(text.toUtf8(), utf8SequenceLength);
}

} // namespace reelhouse

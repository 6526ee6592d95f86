/*
 * Keeps the panswap element's state: the channel mode, the dirty flag and two persisted integers.
 * It saves and loads that state as UTF-16LE text holding three integers, the format version first
 * and the persisted pair after it. Save writes fixed-width fields ending in a space. Load accepts
 * any digit count followed by whitespace or NUL, so it reads what save writes. Only the channel
 * mode is accessed atomically here; the other fields have no synchronization of their own.
 */
#include "PanswapPersist.h"

#include <cstdio>

namespace {

constexpr int kSoftwareVersion = 0;
// A sign and ten digits, or eleven digits, plus a trailing space make 12 characters. At two bytes
// each, that is 24 bytes per field and 72 for the three.
constexpr size_t kCharsPerInteger = 12;
constexpr size_t kBytesPerInteger = kCharsPerInteger * 2;
constexpr int kIntegers = 3;

// For example, 7 becomes "00000000007 " and then the bytes '0',0,'0',0,…,' ',0. The terminating
// NUL snprintf adds in text[12] is not copied.
void writeInteger(uint8_t* out, int32_t value) {
    char text[kCharsPerInteger + 1];
    std::snprintf(text, sizeof text, "%011d ", value);
    for (size_t i = 0; i < kCharsPerInteger; ++i) {
        out[2 * i] = uint8_t(text[i]);
        out[2 * i + 1] = 0;
    }
}

// NUL ends a number too, so zero padding after a field terminates it just as the written space
// does.
bool isTerminator(uint16_t ch) {
    return ch == 0 || ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ';
}

// A reader over UTF-16LE characters that never steps past the end of the data.
struct CharReader {
    const uint8_t* data;
    size_t length;
    size_t offset = 0;

    // The offset advances only while two bytes remain, so length - offset never underflows, and an
    // odd trailing byte is never read.
    bool next(uint16_t& ch) {
        if (length - offset < 2)
            return false;
        ch = uint16_t(data[offset] | (data[offset + 1] << 8));
        offset += 2;
        return true;
    }
};

// An optional '-', digits, then a terminator. Digits beyond the range wrap: the values are never
// acted upon, only carried from a load to the next save.
bool readInteger(CharReader& reader, int32_t& value) {
    // For example, "-0000000012 " gives -12. A bare terminator gives 0. Data ending right after a
    // digit fails, because a terminator must follow.
    uint16_t ch;
    if (!reader.next(ch))
        return false;
    bool negative = ch == '-';
    if (negative && !reader.next(ch))
        return false;
    uint32_t magnitude = 0;
    while (ch >= '0' && ch <= '9') {
        magnitude = magnitude * 10u + uint32_t(ch - '0');
        if (!reader.next(ch))
            return false;
    }
    if (!isTerminator(ch))
        return false;
    value = int32_t(negative ? 0u - magnitude : magnitude);
    return true;
}

} // namespace

extern "C" {

// A fresh state starts clean, with the persisted pair at 10 and 0; a save writes these until a
// load replaces them.
void panswap_state_init(PanswapState* state) {
    state->channel_mode = 0;
    state->dirty = 0;
    state->persisted[0] = 10;
    state->persisted[1] = 0;
}

int32_t panswap_get_channel_mode(const PanswapState* state, int32_t* mode) {
    if (mode == nullptr)
        return PANSWAP_E_POINTER;
    *mode = __atomic_load_n(&state->channel_mode, __ATOMIC_ACQUIRE);
    return PANSWAP_S_OK;
}

// Any put marks the state dirty, even one that stores the value already held.
void panswap_put_channel_mode(PanswapState* state, int32_t mode) {
    __atomic_store_n(&state->channel_mode, mode, __ATOMIC_RELEASE);
    state->dirty = 1;
}

int32_t panswap_is_dirty(const PanswapState* state) {
    return state->dirty ? PANSWAP_S_OK : PANSWAP_S_FALSE;
}

uint32_t panswap_get_size_max(void) {
    return PANSWAP_PERSIST_SIZE_MAX;
}

// The capacity check comes before any byte is written. The dirty flag is cleared only on success
// and only when clear_dirty is nonzero.
int32_t panswap_save(PanswapState* state, uint8_t* out, size_t capacity, int clear_dirty) {
    if (out == nullptr)
        return PANSWAP_E_POINTER;
    if (capacity < PANSWAP_PERSIST_SIZE_MAX)
        return PANSWAP_E_MEDIUM_FULL;
    const int32_t values[kIntegers] = {kSoftwareVersion, state->persisted[0], state->persisted[1]};
    for (int i = 0; i < kIntegers; ++i)
        writeInteger(out + i * kBytesPerInteger, values[i]);
    if (clear_dirty)
        state->dirty = 0;
    return PANSWAP_S_OK;
}

// Values are parsed into locals, so a failed load leaves the state untouched. Bytes after the
// third field are ignored. Null data with zero length reaches the reader and fails as an invalid
// format.
int32_t panswap_load(PanswapState* state, const uint8_t* data, size_t length) {
    if (data == nullptr && length != 0)
        return PANSWAP_E_POINTER;
    CharReader reader{data, length};
    int32_t values[kIntegers];
    for (int i = 0; i < kIntegers; ++i) {
        if (!readInteger(reader, values[i]))
            return PANSWAP_E_INVALID_FILE_FORMAT;
    }
    // values[0] is the writer's version; there has only ever been one.
    state->persisted[0] = values[1];
    state->persisted[1] = values[2];
    return PANSWAP_S_OK;
}

} // extern "C"

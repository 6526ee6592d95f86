// The filter state's stream format, called directly.
#include "PanswapPersist.h"

#include "PanswapTransform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Widens each byte to a little-endian UTF-16 unit with a zero high byte, so "0 " becomes 30 00 20
// 00. This is exact only for ASCII text.
Bytes utf16(const std::string& text) {
    Bytes bytes;
    for (char ch : text) {
        bytes.push_back(uint8_t(ch));
        bytes.push_back(0);
    }
    return bytes;
}

PanswapState fresh() {
    PanswapState state;
    panswap_state_init(&state);
    return state;
}

// Always returns a buffer of the maximum size. A failed save is reported through the expectation
// rather than by stopping the test.
Bytes save(PanswapState& state, int clearDirty = 1) {
    Bytes out(PANSWAP_PERSIST_SIZE_MAX);
    EXPECT_EQ(panswap_save(&state, out.data(), out.size(), clearDirty), PANSWAP_S_OK);
    return out;
}

TEST(PanswapPersist, NewStateIsStereoCleanAndPairTenZero) {
    PanswapState state = fresh();
    int32_t mode = -5;
    EXPECT_EQ(panswap_get_channel_mode(&state, &mode), PANSWAP_S_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(panswap_is_dirty(&state), PANSWAP_S_FALSE);
    // A fresh state holds the pair 10 and 0, is in mode 0 and is clean. A null output pointer is
    // refused.
    EXPECT_EQ(state.persisted[0], 10);
    EXPECT_EQ(state.persisted[1], 0);
    EXPECT_EQ(panswap_get_channel_mode(&state, nullptr), PANSWAP_E_POINTER);
    EXPECT_EQ(panswap_get_size_max(), 72u);
}

TEST(PanswapPersist, SaveWritesThreeIntegersOfTwelveUtf16Characters) {
    PanswapState state = fresh();
    // 72 bytes is 36 characters: three fields of eleven characters, each ending in a space.
    // Negatives take a minus sign then ten digits, so INT32_MIN fills all eleven.
    EXPECT_EQ(save(state), utf16("00000000000 00000000010 00000000000 "));
    state.persisted[0] = -42;
    state.persisted[1] = INT32_MIN;
    EXPECT_EQ(save(state), utf16("00000000000 -0000000042 -2147483648 "));
    state.persisted[0] = INT32_MAX;
    EXPECT_EQ(save(state), utf16("00000000000 02147483647 -2147483648 "));
}

TEST(PanswapPersist, EveryPutSetsDirtyAndOnlyAClearingSaveClearsIt) {
    PanswapState state = fresh();
    // The list includes the unnamed modes 7 and -1 and ends on 0 after -1. Each put marks the
    // state dirty whatever its value.
    for (int32_t mode : {2, 7, -1, 0}) {
        panswap_put_channel_mode(&state, mode);
        int32_t read = -100;
        panswap_get_channel_mode(&state, &read);
        EXPECT_EQ(read, mode);
        EXPECT_EQ(panswap_is_dirty(&state), PANSWAP_S_OK);
        save(state, 0);
        EXPECT_EQ(panswap_is_dirty(&state), PANSWAP_S_OK);
        save(state, 1);
        EXPECT_EQ(panswap_is_dirty(&state), PANSWAP_S_FALSE);
        // A non-clearing save on a clean state leaves it clean.
        save(state, 0);
        EXPECT_EQ(panswap_is_dirty(&state), PANSWAP_S_FALSE);
    }
}

TEST(PanswapPersist, ASavedStateLoadedIntoANewFilterLeavesItsModeAtZero) {
    PanswapState saved = fresh();
    panswap_put_channel_mode(&saved, PANSWAP_MODE_KARAOKE);
    saved.persisted[0] = 123;
    saved.persisted[1] = -9;
    const Bytes stream = save(saved);

    PanswapState loaded = fresh();
    // The load restores the pair 123 and -9 but not the saved karaoke mode. The fresh state keeps
    // mode 0 and stays clean.
    EXPECT_EQ(panswap_load(&loaded, stream.data(), stream.size()), PANSWAP_S_OK);
    int32_t mode = -1;
    panswap_get_channel_mode(&loaded, &mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(panswap_is_dirty(&loaded), PANSWAP_S_FALSE);
    EXPECT_EQ(loaded.persisted[0], 123);
    EXPECT_EQ(loaded.persisted[1], -9);

    // Loading into a filter that already has a mode keeps that mode.
    PanswapState playing = fresh();
    panswap_put_channel_mode(&playing, PANSWAP_MODE_CHANGE);
    // Loading into a state that is already dirty keeps both its mode and its dirty flag.
    EXPECT_EQ(panswap_load(&playing, stream.data(), stream.size()), PANSWAP_S_OK);
    panswap_get_channel_mode(&playing, &mode);
    EXPECT_EQ(mode, PANSWAP_MODE_CHANGE);
    EXPECT_EQ(panswap_is_dirty(&playing), PANSWAP_S_OK);
}

TEST(PanswapPersist, LoadAcceptsEveryTerminatorAndShortNumbers) {
    struct Case {
        std::string text;
        int32_t first, second;
    } cases[] = {
        {"0 5 7 ", 5, 7},
        {"0\t-5\n7\r", -5, 7},
        {std::string("0\0"
                     "12\0"
                     "-0\0",
                     9),
         12, 0},
        {"00000000000 00000000010 00000000000 ", 10, 0},
        {"  -\t", 0, 0},
        {"1 2 3 trailing data is not read", 2, 3},
    };
    for (const auto& c : cases) {
        PanswapState state = fresh();
        // Starting both values at 99 shows that a case expecting 0 really wrote its zero.
        state.persisted[0] = state.persisted[1] = 99;
        const Bytes stream = utf16(c.text);
        EXPECT_EQ(panswap_load(&state, stream.data(), stream.size()), PANSWAP_S_OK) << c.text;
        EXPECT_EQ(state.persisted[0], c.first) << c.text;
        EXPECT_EQ(state.persisted[1], c.second) << c.text;
    }
}

TEST(PanswapPersist, LoadRefusesOtherCharactersAndShortStreams) {
    const std::string refused[] = {
        "0 5 x ", "0 5 7x", "+1 2 3 ", "0 5,7 ", "0 5 7", "0 5 ", "", "0 --5 7 ", "1.5 2 3 ",
    };
    for (const auto& text : refused) {
        PanswapState state = fresh();
        const Bytes stream = utf16(text);
        EXPECT_EQ(panswap_load(&state, stream.data(), stream.size()), PANSWAP_E_INVALID_FILE_FORMAT)
            << text;
        // A refused stream leaves the state at its initial 10 and 0, so no field is stored from a
        // partly valid stream.
        EXPECT_EQ(state.persisted[0], 10) << text;
        EXPECT_EQ(state.persisted[1], 0) << text;
    }
    // A character outside ASCII in its high byte is not a digit or terminator.
    PanswapState state = fresh();
    Bytes stream = utf16("0 5 7 ");
    // Byte 3 is the high byte of the second character, the space after the first field.
    stream[3] = 0x30; // U+3020 in place of the first terminator
    EXPECT_EQ(panswap_load(&state, stream.data(), stream.size()), PANSWAP_E_INVALID_FILE_FORMAT);
    // An odd byte at the end is not half a character read.
    stream = utf16("0 5 7");
    // 11 bytes: five whole characters plus one lone byte, which cannot stand in for the last
    // terminator.
    stream.push_back(' ');
    EXPECT_EQ(panswap_load(&state, stream.data(), stream.size()), PANSWAP_E_INVALID_FILE_FORMAT);
    // With a null stream, a zero length gives a format error, while a length of 72 gives a pointer
    // error.
    EXPECT_EQ(panswap_load(&state, nullptr, 0), PANSWAP_E_INVALID_FILE_FORMAT);
    EXPECT_EQ(panswap_load(&state, nullptr, 72), PANSWAP_E_POINTER);
}

TEST(PanswapPersist, SaveRefusesATooSmallOutputAndWritesNothing) {
    PanswapState state = fresh();
    panswap_put_channel_mode(&state, 1);
    // One byte under the 72 required. The 0xEE fill shows that the refused save writes nothing and
    // leaves the state dirty.
    Bytes out(71, 0xEE);
    EXPECT_EQ(panswap_save(&state, out.data(), out.size(), 1), PANSWAP_E_MEDIUM_FULL);
    EXPECT_EQ(out, Bytes(71, 0xEE));
    EXPECT_EQ(panswap_is_dirty(&state), PANSWAP_S_OK);
    EXPECT_EQ(panswap_save(&state, nullptr, 72, 1), PANSWAP_E_POINTER);
}

} // namespace

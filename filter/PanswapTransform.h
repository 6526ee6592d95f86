/* The channel transform of the Panswap filter: one pass over a buffer of interleaved
 * little-endian PCM, in place, without allocation. Callable from C and C++. */
#ifndef REELHOUSE_PANSWAP_TRANSFORM_H
#define REELHOUSE_PANSWAP_TRANSFORM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Channel modes; every other value passes the audio through unchanged. */
enum {
    PANSWAP_MODE_STEREO = 0,
    PANSWAP_MODE_MONO = 1,
    PANSWAP_MODE_CHANGE = 2,
    PANSWAP_MODE_KARAOKE = 3
};

/* Rewrites the whole frames of `length` bytes at `data`: only stereo (channels == 2) with 1-byte
 * unsigned, 2-byte or 4-byte signed samples and modes 1-3 change anything. A trailing partial
 * frame is left as it is; no byte at or past data + length is read or written. */
void panswap_transform(uint8_t* data, size_t length, int32_t channels, int32_t bytes_per_sample,
                       int32_t mode);

#ifdef __cplusplus
}
#endif

#endif

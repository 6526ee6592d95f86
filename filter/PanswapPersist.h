/* The Panswap filter's own state and its stream format: the channel mode, the dirty flag and the
 * persisted pair. The stream holds three integers (version 0, then the pair), each as twelve
 * UTF-16LE characters formatted "%011d ", 72 bytes in all. The channel mode is never stored.
 * Results are HRESULT-style codes so the filter keeps its interface's contract. */
#ifndef REELHOUSE_PANSWAP_PERSIST_H
#define REELHOUSE_PANSWAP_PERSIST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PANSWAP_S_OK ((int32_t)0)
#define PANSWAP_S_FALSE ((int32_t)1)
#define PANSWAP_E_POINTER ((int32_t)0x80004003u)
/* VFW_E_INVALID_FILE_FORMAT */
#define PANSWAP_E_INVALID_FILE_FORMAT ((int32_t)0x8004022Fu)
/* STG_E_MEDIUMFULL: the output cannot take the whole state. */
#define PANSWAP_E_MEDIUM_FULL ((int32_t)0x80030070u)

/* Bytes a saved state takes (three integers of twelve UTF-16 characters). */
#define PANSWAP_PERSIST_SIZE_MAX 72u

typedef struct PanswapState {
    /* 0 STEREO, 1 MONO, 2 CHANGE, 3 KARAOKE, others pass through. Accessed atomically by
     * panswap_get_channel_mode and panswap_put_channel_mode, so the streaming thread may read
     * it while another thread sets it; the other fields need the owner's lock. */
    int32_t channel_mode;
    int32_t dirty;        /* non-zero after a channel-mode change until a clearing save */
    int32_t persisted[2]; /* written and read only by save and load; 10 and 0 at first */
} PanswapState;

/* Mode 0, not dirty, persisted pair 10 and 0. */
void panswap_state_init(PanswapState* state);

/* Copies the mode out: PANSWAP_S_OK, or PANSWAP_E_POINTER for a null pointer. */
int32_t panswap_get_channel_mode(const PanswapState* state, int32_t* mode);

/* Stores any value unchecked and sets the dirty flag. */
void panswap_put_channel_mode(PanswapState* state, int32_t mode);

/* PANSWAP_S_OK when dirty, PANSWAP_S_FALSE otherwise. */
int32_t panswap_is_dirty(const PanswapState* state);

/* Always PANSWAP_PERSIST_SIZE_MAX. */
uint32_t panswap_get_size_max(void);

/* Writes the 72 bytes at `out` (capacity bytes available) and clears the dirty flag when
 * clear_dirty is non-zero. Nothing is written when capacity is too small. */
int32_t panswap_save(PanswapState* state, uint8_t* out, size_t capacity, int clear_dirty);

/* Reads three integers from `length` bytes at `data`: each an optional '-', decimal digits and
 * one terminator (NUL, tab, line feed, carriage return or space). Any other character, or data
 * that ends before the third terminator, gives PANSWAP_E_INVALID_FILE_FORMAT and leaves the
 * state as it was. On success the pair is taken over; the mode and the dirty flag are kept. */
int32_t panswap_load(PanswapState* state, const uint8_t* data, size_t length);

#ifdef __cplusplus
}
#endif

#endif

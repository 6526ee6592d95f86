/* The persistence entry points the Panswap plugin module exports. A program that does not link
 * the plugin (the player creates "panswap" through the registry) finds them in the loaded module
 * by these names. Each takes the element's lock around the state, like the channel-mode property,
 * and answers as the functions of PanswapPersist.h do; a non-panswap element gives
 * PANSWAP_E_POINTER. */
#ifndef REELHOUSE_PANSWAP_ELEMENT_H
#define REELHOUSE_PANSWAP_ELEMENT_H

#include "PanswapPersist.h"

#include <gst/gst.h>

G_BEGIN_DECLS

#define PANSWAP_ELEMENT_SAVE "panswap_element_save"
#define PANSWAP_ELEMENT_LOAD "panswap_element_load"
#define PANSWAP_ELEMENT_IS_DIRTY "panswap_element_is_dirty"

typedef int32_t (*PanswapElementSave)(GstElement* element, uint8_t* out, size_t capacity,
                                      int clear_dirty);
typedef int32_t (*PanswapElementLoad)(GstElement* element, const uint8_t* data, size_t length);
typedef int32_t (*PanswapElementIsDirty)(GstElement* element);

GST_PLUGIN_EXPORT int32_t panswap_element_save(GstElement* element, uint8_t* out, size_t capacity,
                                               int clear_dirty);
GST_PLUGIN_EXPORT int32_t panswap_element_load(GstElement* element, const uint8_t* data,
                                               size_t length);
GST_PLUGIN_EXPORT int32_t panswap_element_is_dirty(GstElement* element);

G_END_DECLS

#endif

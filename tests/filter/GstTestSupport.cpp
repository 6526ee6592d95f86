/*
 * Starts GStreamer once per process and plays a pipeline until end of stream, an error or the
 * timeout, returning the error text or an empty string.
 */
#include "GstTestSupport.h"

#include <mutex>

namespace reelhouse::testing {

void InitGstreamer() {
    static std::once_flag once;
    // call_once runs gst_init a single time even when several threads call this first; no
    // command-line options are passed.
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

std::string RunToEnd(GstElement* pipeline, GstClockTime timeout) {
    std::string error;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        error = "state change failed";
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, timeout, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (message == nullptr) {
        // A null message means the timeout passed, but an earlier state-change failure keeps its
        // own text.
        if (error.empty())
            error = "timed out";
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* gerror = nullptr;
        gst_message_parse_error(message, &gerror, nullptr);
        error = gerror->message;
        g_error_free(gerror);
    }
    if (message != nullptr)
        gst_message_unref(message);
    gst_object_unref(bus);
    // The pipeline is stopped on every path, success, error or timeout, before returning.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return error;
}

} // namespace reelhouse::testing

/*
 * Finds a file's length by opening it in a playbin of its own, with fake sinks for audio and
 * video. The pipeline is prerolled to PAUSED, asked for its duration in nanoseconds, and that
 * value is converted to 100 ns units. The pipeline is always set back to NULL and unreferenced
 * before returning, whether or not a duration was found.
 */
#include "FileDuration.h"

#include "audio/GstSupport.h"

#include <QFile>

namespace reelhouse {
namespace {

// How long the pipeline may take to read far enough to know the file's length.
constexpr GstClockTime kPrerollTimeout = 10 * GST_SECOND;

} // namespace

std::optional<MediaTime> QueryFileDuration(const QString& nativePath) {
    // A missing file is turned away before GStreamer is started at all.
    if (!QFile::exists(nativePath))
        return std::nullopt;
    EnsureGStreamer();
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin)
        return std::nullopt;
    gchar* uri = gst_filename_to_uri(QFile::encodeName(nativePath).constData(), nullptr);
    g_object_set(playbin, "uri", uri, "audio-sink", gst_element_factory_make("fakesink", nullptr),
                 "video-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(uri);
    std::optional<MediaTime> duration;
    // The duration is asked only when preroll really completes within kPrerollTimeout; a change
    // still pending after ten seconds leaves the result empty.
    if (gst_element_set_state(playbin, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
        gst_element_get_state(playbin, nullptr, nullptr, kPrerollTimeout) ==
            GST_STATE_CHANGE_SUCCESS) {
        gint64 nanoseconds = 0;
        // Nanoseconds become 100 ns units by integer division, e.g. 3 s = 3 000 000 000 ns gives
        // MediaTime(30 000 000); a negative or unanswered query gives none.
        if (gst_element_query_duration(playbin, GST_FORMAT_TIME, &nanoseconds) && nanoseconds >= 0)
            duration = MediaTime(nanoseconds / 100);
    }
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return duration;
}

} // namespace reelhouse

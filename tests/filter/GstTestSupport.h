// GStreamer helpers shared by the filter tests: one-time initialisation and running a pipeline
// to its end.
#pragma once

#include <gst/gst.h>
#include <string>

namespace reelhouse::testing {

// Initialises GStreamer once per process; the plugins come from GST_PLUGIN_PATH (the build's bin).
void InitGstreamer();

// Plays the pipeline until end of stream or an error; returns the error text, empty on success.
std::string RunToEnd(GstElement* pipeline, GstClockTime timeout = 20 * GST_SECOND);

} // namespace reelhouse::testing

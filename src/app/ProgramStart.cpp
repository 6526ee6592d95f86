#include "ProgramStart.h"

#include "audio/GstSupport.h"
#include "platform/Seams.h"
#include "platform/widgets/WidgetSeams.h"

#include <QApplication>
#include <QFont>

namespace reelhouse {
namespace {

// GStreamer with the plugins every cassette of WAV files plays through, loaded ahead of the
// first playback graph.
void BringUpGStreamer() {
    EnsureGStreamer();
    for (const char* factoryName : {"filesrc", "wavparse", "audioconvert", "audioresample"}) {
        GstElementFactory* factory = gst_element_factory_find(factoryName);
        if (!factory)
            continue;
        if (GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)))
            gst_object_unref(loaded);
        gst_object_unref(factory);
    }
}

} // namespace

ProgramStart::ProgramStart(QApplication& application) : gstreamer_(BringUpGStreamer) {
    QApplication::setApplicationName(QStringLiteral("reelhouse"));
    QApplication::setApplicationDisplayName(kDisplayTitle);
    InstallWidgetSeams();
    // Japanese and Latin text in one face, so captions and lists read evenly; without the
    // face the platform's default stands in.
    QFont font = application.font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), font.family()});
    font.setPointSize(9);
    application.setFont(font);
}

ProgramStart::~ProgramStart() {
    gstreamer_.join();
}

} // namespace reelhouse

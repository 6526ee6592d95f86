// What the program does before its application object: the Qt application with its names and
// interface font, and, on threads of their own, Qt's font database and GStreamer with the
// plugins of a WAV graph; all of it gone again in order when the program ends.
#include "app/ProgramStart.h"

#include "audio/GstSupport.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

bool PluginLoaded(GstPlugin* plugin) {
    if (!plugin)
        return false;
    const bool loaded = gst_plugin_is_loaded(plugin);
    gst_object_unref(plugin);
    return loaded;
}

bool PluginLoaded(const char* name) {
    return PluginLoaded(gst_registry_find_plugin(gst_registry_get(), name));
}

bool FactoryLoaded(const char* name) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory)
        return false;
    const bool loaded = PluginLoaded(gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(factory)));
    gst_object_unref(factory);
    return loaded;
}

} // namespace

TEST(ProgramStart, BringsUpQtTheFontsAndAWavGraphsPluginsAndGoesDownInOrder) {
    int argc = 1;
    char name[] = "reelhouse";
    char* argv[] = {name, nullptr};
    {
        ProgramStart start(argc, argv);
        EXPECT_EQ(&start.application(), qApp);
        EXPECT_EQ(QApplication::applicationDisplayName(), kDisplayTitle);
        EXPECT_EQ(QApplication::font().pointSize(), 9);
        EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("Noto Sans CJK JP"));
        // Waits for the font thread under the database's own lock.
        EXPECT_FALSE(QFontDatabase::families().isEmpty());
    }
    EXPECT_EQ(qApp, nullptr);
    // The GStreamer thread has finished with the program start: every plugin a WAV graph asks
    // for is in memory before the first graph is built.
    ASSERT_TRUE(gst_is_initialized());
    for (const char* factory :
         {"panswap", "wavparse", "filesrc", "fakesink", "audioconvert", "audioresample"})
        EXPECT_TRUE(FactoryLoaded(factory)) << factory;
    EXPECT_TRUE(PluginLoaded("typefindfunctions"));
}

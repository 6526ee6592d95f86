// What the program does before its application object: the Qt application with its names and
// interface font, and, on threads of their own, Qt's font database and GStreamer with the
// plugins of a WAV graph; all of it gone again in order when the program ends.
#include "app/ProgramStart.h"

#include "audio/GstSupport.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

// The share of a picture's pixels that are not transparent.
double CoveredShare(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 0;
    return double(covered) / (image.width() * image.height());
}

} // namespace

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
        // No display name, which Qt would append to every caption.
        EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("reelhouse"));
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

TEST(ProgramStart, EveryWindowCarriesTheCassetteIcon) {
    int argc = 1;
    char name[] = "reelhouse";
    char* argv[] = {name, nullptr};
    ProgramStart start(argc, argv);
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 64, 256}) {
        const QImage picture = icon.pixmap(size, size).toImage();
        ASSERT_EQ(picture.size(), QSize(size, size)) << size;
        // The cassette's shell covers most of the square; its corners stay transparent.
        EXPECT_GT(CoveredShare(picture), 0.5) << size;
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << size;
    }
    QDialog dialog;
    EXPECT_EQ(dialog.windowIcon().cacheKey(), icon.cacheKey());
}

// Qt's own texts come in Japanese: message-box and dialog buttons, the menu of an edit field.
TEST(ProgramStart, QtsOwnTextsAreJapanese) {
    int argc = 1;
    char name[] = "reelhouse";
    char* argv[] = {name, nullptr};
    ProgramStart start(argc, argv);
    QMessageBox box(QMessageBox::Question, QStringLiteral("リールハウス"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.join(' ').contains(QStringLiteral("貼り付け")))
        << texts.join(' ').toStdString();
}

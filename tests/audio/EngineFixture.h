// A cassette in a temporary folder (generated WAV files, cassette, command and index files)
// and a complete engine on it: loaded state, loader, transport, recording views, scripted
// messages and keys.
#pragma once

#include "QtPrinters.h"
#include "RecordingViews.h"
#include "ScriptedSeams.h"
#include "TestFiles.h"
#include "audio/Transport.h"
#include "cassette/CassetteFiles.h"
#include "cassette/CassetteLoading.h"
#include "cassette/CassettePaths.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <memory>

namespace reelhouse::testing {

inline QCoreApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "engine_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until the condition holds or the time is up; true when it held.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void RunEventsFor(int milliseconds) {
    WaitUntil([] { return false; }, milliseconds);
}

// A 16-bit PCM WAV file with a sine in every channel.
inline bool WriteWav(const QString& path, double seconds, int sampleRate = 8000, int channels = 2,
                     double frequency = 440.0) {
    const int frames = int(seconds * sampleRate);
    const int dataBytes = frames * channels * 2;
    QByteArray bytes;
    const auto put32 = [&bytes](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    const auto put16 = [&bytes](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    bytes.append("RIFF");
    put32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(quint16(channels));
    put32(quint32(sampleRate));
    put32(quint32(sampleRate * channels * 2));
    put16(quint16(channels * 2));
    put16(16);
    bytes.append("data");
    put32(quint32(dataBytes));
    for (int i = 0; i < frames; ++i) {
        const auto sample = qint16(8000 * std::sin(2 * M_PI * frequency * i / sampleRate));
        for (int c = 0; c < channels; ++c) {
            put16(quint16(sample));
        }
    }
    return WriteBytes(path, bytes);
}

inline bool HaveElement(const char* factory) {
    gst_init(nullptr, nullptr);
    GstElementFactory* found = gst_element_factory_find(factory);
    if (found) {
        gst_object_unref(found);
    }
    return found != nullptr;
}

// Runs a GStreamer pipeline description to its end (to encode a test file); false when an
// element is missing or the pipeline fails.
inline bool RunPipeline(const QString& description) {
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline || error) {
        g_clear_error(&error);
        if (pipeline) {
            gst_object_unref(pipeline);
        }
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ended;
}

template <typename Write> bool WriteWith(const QString& path, Write write) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && write(file);
}

inline MediaTime Seconds(double s) {
    return MediaTime(std::llround(s * 10'000'000));
}

// The cassette folder and its files. Audio files are stored relative to the cassette.
class CassetteFolder {
public:
    CassetteFolder() { qputenv("AppData", dir.path().toUtf8()); }

    QString native(const QString& name) const { return dir.filePath(name); }
    QString stored(const QString& name) const { return StoredPath(native(name)); }
    QString cassetteNative() const { return native(QStringLiteral("t1.cassette")); }
    QString cassetteStored() const { return stored(QStringLiteral("t1.cassette")); }

    // Side A and side B audio files as (name, seconds); names ending in .wav are generated.
    void writeCassette(const QList<std::pair<QString, double>>& sideA,
                       const QList<std::pair<QString, double>>& sideB) {
        cassette = CassetteRecord();
        cassette.title = QStringLiteral("テープ 1");
        cassette.sides[0].title = QStringLiteral("A面");
        cassette.sides[1].title = QStringLiteral("B面");
        for (int side = 0; side < 2; ++side) {
            for (const auto& [name, seconds] : side == 0 ? sideA : sideB) {
                cassette.sides[side].audioFiles << name;
                if (name.endsWith(QStringLiteral(".wav")) && seconds > 0) {
                    ASSERT_TRUE(WriteWav(native(name), seconds));
                }
            }
        }
        ASSERT_TRUE(WriteWith(cassetteNative(),
                              [this](QFile& file) { return WriteCassetteFile(file, cassette); }));
    }

    QString commandNative(const QString& audio) const {
        return NativePath(CommandFilePath(cassetteStored(), audio));
    }
    QString indexNative(const QString& audio) const {
        return NativePath(IndexFilePath(cassetteStored(), audio));
    }
    void writeCommands(const QString& audio, const CommandFileData& data) {
        ASSERT_TRUE(WriteWith(commandNative(audio),
                              [&data](QFile& file) { return WriteCommandFileData(file, data); }));
    }
    void writeIndex(const QString& audio, const QList<IndexItem>& items) {
        ASSERT_TRUE(WriteWith(indexNative(audio),
                              [&items](QFile& file) { return WriteIndexItems(file, items); }));
    }

    QTemporaryDir dir;
    CassetteRecord cassette;
};

// One program's engine: the state, the loader, the transport and the views.
struct Engine {
    explicit Engine(WorkPhase phase = WorkPhase::PitchAdjust) { state.phase = phase; }
    bool load(const QString& reference, bool saveFirst = true) {
        return loader.LoadCassette(reference, saveFirst);
    }
    TransportState transportState() const { return state.graph.QueryTransportState(); }
    MediaTime position() const { return state.graph.CurrentPosition(); }

    LoadedState state;
    RecordingViews views;
    CassetteLoader loader{state, views.views()};
    Transport transport{state, views.views(), loader};
};

// The TIME slider moved by the user: the slider takes the value, then notifies.
inline void ScrollTime(Engine& e, ScrollCode code, int value,
                       std::optional<Transport::PageClick> click = std::nullopt) {
    e.views.timeValue_ = value;
    e.transport.OnTimeSliderScroll(code, value, click);
}

// A seek made while the graph plays is followed by the stop a moment later: the position then
// lies a little after the target.
inline void ExpectStoppedNear(const Engine& e, MediaTime target) {
    EXPECT_GE(e.position(), target);
    EXPECT_LT(e.position(), target + Seconds(0.05));
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        setSink(true);
    }
    // Real time (sync=true) for what the tick must see, as fast as possible otherwise.
    static void setSink(bool realTime) {
        qputenv("REELHOUSE_AUDIO_SINK",
                realTime ? QByteArray("fakesink sync=true") : QByteArray("fakesink sync=false"));
    }
    Engine& engine(WorkPhase phase = WorkPhase::PitchAdjust) {
        engines.push_back(std::make_unique<Engine>(phase));
        return *engines.back();
    }

    CassetteFolder folder;
    ScriptedMessages messages;
    ScriptedKeys keys;
    std::vector<std::unique_ptr<Engine>> engines;
};

} // namespace reelhouse::testing

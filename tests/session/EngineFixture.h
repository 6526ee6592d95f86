// A cassette in a temporary folder (generated WAV files, cassette, command and index files)
// and a complete engine on it: loaded state, loader, transport, recording views, scripted
// messages and keys.
#pragma once

#include "AudioTestSupport.h"
#include "QtPrinters.h"
#include "RecordingViews.h"
#include "ScriptedSeams.h"
#include "TestFiles.h"
#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "platform/Paths.h"
#include "session/CassetteSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace reelhouse::testing {

// A 16-bit PCM WAV file with a 440 Hz sine at a quarter of full scale.
inline void WriteWav(const QString& path, double seconds, int rate = 8000) {
    WavFormat wavFormat;
    wavFormat.rate = rate;
    wavFormat.seconds = seconds;
    wavFormat.frequencies = {440.0};
    wavFormat.amplitude = 0.25;
    WriteSineWav(path, wavFormat);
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
                    WriteWav(native(name), seconds);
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

    // What the program wrote; a file that cannot be read fails the test.
    CommandFileData readCommands(const QString& audio) const {
        CommandFileData data;
        QFile file(commandNative(audio));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && ReadCommandFileData(file, data));
        return data;
    }
    QList<IndexItem> readIndex(const QString& audio) const {
        QList<IndexItem> items;
        QFile file(indexNative(audio));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && ReadIndexItems(file, items));
        return items;
    }

    QTemporaryDir dir;
    CassetteRecord cassette;
};

inline IndexItem Item(MediaTime time, const QString& artist) {
    IndexItem item;
    item.time = time;
    item.artist = artist;
    return item;
}

// One program's session on recording views, with its parts at hand.
struct Engine {
    explicit Engine(WorkPhase phase = WorkPhase::PitchAdjust) {
        state.phase = phase;
        views.indexSource = &state.index;
    }
    bool load(const QString& reference, bool saveFirst = true) {
        return loader.LoadCassette(reference, saveFirst);
    }
    TransportState transportState() const { return state.graph.QueryTransportState(); }
    MediaTime position() const { return state.graph.CurrentPosition(); }

    RecordingViews views;
    CassetteSession session{views.views()};
    LoadedState& state = session.state();
    CassetteLoader& loader = session.loader();
    Transport& transport = session.transport();
    IndexEditor& editor = session.indexEditor();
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
        EnsureApplication();
        setSink("fakesink sync=true");
    }
    // Real time (sync=true) for what the tick must see, as fast as possible otherwise.
    void setSink(const QByteArray& description) {
        sink.reset();
        sink.emplace("REELHOUSE_AUDIO_SINK", description);
    }
    Engine& engine(WorkPhase phase = WorkPhase::PitchAdjust) {
        engines.push_back(std::make_unique<Engine>(phase));
        return *engines.back();
    }

    std::optional<EnvironmentOverride> sink;
    CassetteFolder folder;
    ScriptedMessages messages;
    ScriptedKeys keys;
    std::vector<std::unique_ptr<Engine>> engines;
};

} // namespace reelhouse::testing

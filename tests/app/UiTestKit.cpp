/*
 * Builds the files the window tests start from and the process state they run in. WriteWavFile,
 * WriteMp3File and WriteCassette put audio and cassette files on disk. IndexFileBytes and
 * CommandFileBytes encode the expected contents of index and command files through FieldWriter, so
 * a test can compare them with what the program saved. MakeDemoCassette combines the writers into
 * a ready folder, which UiEnvironment makes lazily inside its private work directory after
 * pointing AppData and the current directory there. RunningApp starts the program and records its
 * closed signal, and its settle and waitClosed pump the Qt event loop so that posted requests are
 * delivered.
 */
#include "UiTestKit.h"

#include "cassette/CassetteFiles.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cmath>
#include <gst/gst.h>

namespace reelhouse::testing {
namespace {

// Little-endian fields as the program's files hold them.
class FieldWriter {
public:
    // The stream writes into bytes_, which is declared before stream_ and so exists when the
    // stream is built; every field below comes out little-endian.
    FieldWriter() : stream_(&bytes_, QIODevice::WriteOnly) {
        stream_.setByteOrder(QDataStream::LittleEndian);
    }
    void byte(quint8 value) { stream_ << value; }
    void int32(qint32 value) { stream_ << value; }
    // A field is a 4-byte length followed by its value, so int32Field(7) gives 04 00 00 00 07 00
    // 00 00.
    void int32Field(qint32 value) {
        int32(4);
        int32(value);
    }
    void int64Field(qint64 value) {
        int32(8);
        stream_ << value;
    }
    // The length counts UTF-16 units at two bytes each plus the two-byte terminator: "ab" gives 6,
    // followed by a 0, b 0, 0 0.
    void text(const QString& value) {
        int32(qint32(value.size() * 2 + 2));
        for (QChar c : value)
            stream_ << quint16(c.unicode());
        stream_ << quint16(0);
    }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    QDataStream stream_;
};

// Emits the low width bytes of value, least significant first; width 2 of 0x1234 appends 34 12.
void appendLE(QByteArray& bytes, quint32 value, int width) {
    for (int i = 0; i < width; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

// For the defaults of 12 s at 8000 Hz stereo, this gives 96000 frames, 384000 data bytes, a RIFF
// size of 384036, a byte rate of 32000 and a block alignment of 4.
bool WriteWavFile(const QString& nativePath, int seconds, int rate, int channels) {
    const quint32 frames = quint32(seconds * rate);
    const quint32 dataSize = frames * quint32(channels) * 2;
    QByteArray bytes("RIFF");
    appendLE(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    appendLE(bytes, 16, 4);
    appendLE(bytes, 1, 2);
    appendLE(bytes, quint32(channels), 2);
    appendLE(bytes, quint32(rate), 4);
    appendLE(bytes, quint32(rate * channels * 2), 4);
    appendLE(bytes, quint32(channels * 2), 2);
    appendLE(bytes, 16, 2);
    bytes += "data";
    appendLE(bytes, dataSize, 4);
    bytes.reserve(bytes.size() + int(dataSize));
    // Each frame repeats the same sample on every channel, at an amplitude of 8000 out of 32767.
    for (quint32 frame = 0; frame < frames; ++frame) {
        const double phase = 2.0 * M_PI * 440.0 * frame / rate;
        const auto sample = qint16(std::lround(8000.0 * std::sin(phase)));
        for (int channel = 0; channel < channels; ++channel)
            appendLE(bytes, quint16(sample), 2);
    }
    QFile file(nativePath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool WriteMp3File(const QString& nativePath, int seconds) {
    // gst_init may be called more than once; when the encoder is not installed, the factory check
    // returns false before any pipeline is built.
    gst_init(nullptr, nullptr);
    GstElementFactory* encoder = gst_element_factory_find("lamemp3enc");
    if (!encoder)
        return false;
    gst_object_unref(encoder);
    // Buffers hold 1152 samples at 44100 Hz, with one extra buffer: 12 s gives 529200 / 1152 =
    // 459, plus 1 = 460 buffers, a little over the requested length.
    const QString description =
        QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=1152 ! "
                       "audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc ! "
                       "filesink location=\"%2\"")
            .arg(seconds * 44100 / 1152 + 1)
            .arg(nativePath);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline) {
        g_clear_error(&error);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits up to 30 s for end of stream or an error; on a time-out message is null and the result
    // is false, and the pipeline is still set to NULL before it is released.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool done = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return done;
}

bool WriteCassette(const QString& nativePath, const CassetteRecord& cassette) {
    QFile file(nativePath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           WriteCassetteFile(file, cassette);
}

// The file is a version byte 1, then one record per item with its fields in this order, ended by a
// bare int32 0 that has no length; an empty list gives only the byte and the terminator.
QByteArray IndexFileBytes(const QList<IndexItem>& items) {
    FieldWriter out;
    out.byte(1);
    for (const IndexItem& item : items) {
        out.int64Field(item.time);
        out.text(item.artist);
        out.text(item.title);
        out.int32Field(item.channels);
        out.int32Field(item.state);
        out.text(item.note);
        out.int32Field(qint32(item.links.size()));
        for (const QString& link : item.links)
            out.text(link);
    }
    out.int32(0);
    return out.bytes();
}

// After the version byte come the beginning and end, each as a 4-byte field, then three fields per
// command; the list ends with a zero function field and a zero time field, with no value field.
QByteArray CommandFileBytes(int beginning, int end, const QList<TimedCommand>& commands) {
    FieldWriter out;
    out.byte(1);
    out.int32Field(beginning);
    out.int32Field(end);
    for (const TimedCommand& command : commands) {
        out.int32Field(qint32(command.function));
        out.int64Field(command.time);
        out.int32Field(command.value);
    }
    out.int32Field(0);
    out.int64Field(0);
    return out.bytes();
}

// Names the file after both bases: path tapes/t1.cassette with a1.wav gives tapes/t1.a1.index;
// completeBaseName drops only the last suffix.
QString DemoCassette::indexFile(const QString& audioName) const {
    const QString base = QFileInfo(path).completeBaseName();
    return folder + '/' + base + '.' + QFileInfo(audioName).completeBaseName() + ".index";
}

QString DemoCassette::commandFile(const QString& audioName) const {
    const QString base = QFileInfo(path).completeBaseName();
    return folder + '/' + base + '.' + QFileInfo(audioName).completeBaseName() + ".command";
}

// Compares each /proc/<pid>/fd link target with the canonical path, so a file reached through a
// symlink or a relative path still matches.
bool HoldsOpen(qint64 pid, const QString& nativePath) {
    const QString target = QFileInfo(nativePath).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& descriptor : descriptors.entryInfoList(QDir::Files | QDir::System))
        if (descriptor.symLinkTarget() == target)
            return true;
    return false;
}

// Writes three tones of the given length, then a cassette that names them by bare file name.
DemoCassette MakeDemoCassette(const QString& folder, const QString& name, int seconds) {
    QDir().mkpath(folder);
    DemoCassette demo;
    demo.folder = folder;
    demo.path = folder + '/' + name + ".cassette";
    demo.stored = StoredPath(demo.path);
    for (const char* audio : {"a1.wav", "a2.wav", "b1.wav"})
        WriteWavFile(folder + '/' + QLatin1String(audio), seconds);
    CassetteRecord cassette;
    cassette.title = QStringLiteral("デモ カセット");
    cassette.sides[0].audioFiles = {QStringLiteral("a1.wav"), QStringLiteral("a2.wav")};
    cassette.sides[0].title = QStringLiteral("A面");
    cassette.sides[1].audioFiles = {QStringLiteral("b1.wav")};
    cassette.sides[1].title = QStringLiteral("B面");
    WriteCassette(demo.path, cassette);
    return demo;
}

// Old values are read before anything changes so that the destructor can put them back; the
// temporary directories already exist here because members are built before the body runs.
UiEnvironment::UiEnvironment() {
    savedAppData_ = qgetenv("AppData");
    savedSink_ = qgetenv("REELHOUSE_AUDIO_SINK");
    savedDirectory_ = QDir::currentPath();
    qputenv("AppData", QFile::encodeName(appData_.path()));
    QDir::setCurrent(work_.path());
}

// The data folder lies below the temporary AppData root and does not exist yet, so it is made
// before the setting is written.
UiEnvironment::UiEnvironment(WorkPhase phase) : UiEnvironment() {
    QDir().mkpath(dataFolder());
    IniFile(settingsFile()).writeInt("initialize", "workphase", int(phase));
}

// Made once and cached, so repeated calls return the same folder and files.
const DemoCassette& UiEnvironment::demo() {
    if (!demo_)
        demo_ = MakeDemoCassette(work() + QStringLiteral("/tapes"));
    return *demo_;
}

// An AppData that was absent at construction is unset rather than set to empty. The current
// directory is restored here, before the temporary directories are removed when the members are
// destroyed.
UiEnvironment::~UiEnvironment() {
    if (savedAppData_.isNull())
        qunsetenv("AppData");
    else
        qputenv("AppData", savedAppData_);
    QDir::setCurrent(savedDirectory_);
    SetDriveFolders({});
    qputenv("REELHOUSE_AUDIO_SINK", savedSink_);
}

void UiEnvironment::useRealTimeSink() {
    qputenv("REELHOUSE_AUDIO_SINK", "fakesink sync=true");
}

QString UiEnvironment::dataFolder() const {
    return appData_.path() + QStringLiteral("/リールハウス");
}

QString UiEnvironment::settingsFile() const {
    return dataFolder() + QStringLiteral("/リールハウス.ini");
}

// The closed signal is connected before Start, so a close that happens during start-up is still
// recorded.
RunningApp::RunningApp(const QString& commandLine) : app_(std::make_unique<CReelhouseApp>()) {
    QObject::connect(app_.get(), &CReelhouseApp::closed, [this] { closed_ = true; });
    app_->Start(commandLine);
}

RunningApp::~RunningApp() {
    if (!closed_)
        close();
}

// Pumps events in slices of up to 10 ms for at least the given time; the do-while means even
// settle(0) processes one round.
void RunningApp::settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (timer.elapsed() < milliseconds);
}

// Returns closed_ straight after the request, so it is true only when the program closed within
// this call; a deferred close needs waitClosed.
bool RunningApp::close() {
    app_->mainFrame().close();
    return closed_;
}

// Returns as soon as closed_ is set, otherwise once the time runs out.
bool RunningApp::waitClosed(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!closed_ && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return closed_;
}

} // namespace reelhouse::testing

/*
 * Implements the four marker commands on top of the interchange functions. Export reads an index
 * file opened shared and writes a CUE sheet or Audacity labels to stdout. Import first parses the
 * whole marker file and stops on any unreadable line. Only then does it open the index for
 * editing, merge the markers by time and save when something was added. Failures go to stderr
 * through Fail with exit status 1; success prints the output or a JSON count object and returns 0.
 */
#include "MarkerCommands.h"

#include "JsonWriter.h"
#include "cassette/CassetteFiles.h"
#include "cassette/MarkerInterchange.h"
#include "platform/LockedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace reelhouse {

const char kMarkerUsage[] =
    "Index markers in the formats of other audio tools:\n"
    "  export-cue INDEXFILE     the items of an index file as a CUE sheet (UTF-8, stdout)\n"
    "  export-labels INDEXFILE  the items as Audacity labels (UTF-8, stdout); the last\n"
    "                           label ends where it starts, as the file's length is unknown\n"
    "  import-cue CUEFILE INDEXFILE\n"
    "  import-labels LABELFILE INDEXFILE\n"
    "                           adds a new item for every marker at a time no item has;\n"
    "                           refuses an index file another program edits, writes\n"
    "                           nothing when a line cannot be read\n";

namespace {

// Prints one prefixed line to stderr and returns the exit status 1, so a caller can return its
// result directly.
int Fail(const QString& message) {
    std::fprintf(stderr, "reelhouse-cli: %s\n", message.toUtf8().constData());
    return 1;
}

bool ReadItems(QIODevice& device, const QString& path, QList<IndexItem>& items, QString& error) {
    if (!ReadIndexItems(device, items)) {
        error = path + ": not a readable index file";
        return false;
    }
    return true;
}

// The audio file an index file belongs to: index files are named
// "<cassette name>.<audio file name without extension>.index" beside the audio file, so the
// audio file is the one in that folder whose name without extension ends that name.
QString AudioFileNameOf(const QString& indexPath) {
    const QFileInfo index(indexPath);
    const QString base = index.completeBaseName();
    QString best;
    for (const QFileInfo& file : QDir(index.absolutePath()).entryInfoList(QDir::Files)) {
        const QString suffix = file.suffix().toLower();
        // Files with these suffixes are never taken as the audio file.
        if (suffix == "index" || suffix == "command" || suffix == "cassette")
            continue;
        const QString audioBase = file.completeBaseName();
        // The longest matching audio base name wins. For base Tape.Song.live, a file Song.live.mp3
        // beats live.wav. The empty starting best has a base length of 0, so any match replaces
        // it.
        if (base.endsWith('.' + audioBase) &&
            audioBase.size() > QFileInfo(best).completeBaseName().size())
            best = file.fileName();
    }
    // With no match, the last dot-separated part of the base plus .wav is used; for example,
    // Tape.Song gives Song.wav.
    return best.isEmpty() ? base.section('.', -1) + ".wav" : best;
}

int Export(const QString& indexPath, bool cue) {
    LockedFile file;
    if (!file.open(indexPath, OpenMode::ReadShared))
        return Fail(indexPath + ": cannot be opened: " + file.errorString());
    QList<IndexItem> items;
    QString error;
    if (!ReadItems(file.device(), indexPath, items, error))
        return Fail(error);
    QByteArray bytes;
    if (cue) {
        const std::optional<QByteArray> sheet = CueSheetBytes(items, AudioFileNameOf(indexPath));
        if (!sheet)
            return Fail(
                QStringLiteral("a CUE sheet holds at most %1 tracks; the index has %2 items")
                    .arg(kMaxCueTracks)
                    .arg(items.size()));
        bytes = *sheet;
    } else {
        // No file length is passed, so the last label ends at its own start.
        bytes = AudacityLabelBytes(items, std::nullopt);
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return 0;
}

int Import(const QString& markerPath, const QString& indexPath, bool cue) {
    QFile markerFile(markerPath);
    if (!markerFile.open(QIODevice::ReadOnly))
        return Fail(markerPath + ": cannot be read");
    // The marker file is read whole and parsed before the index file is touched, so a bad marker
    // file leaves the index unopened and unchanged.
    const MarkerReading reading =
        cue ? ReadCueSheet(markerFile.readAll()) : ReadAudacityLabels(markerFile.readAll());
    if (!reading.errors.isEmpty())
        return Fail(MarkerErrorsMessage(reading.errors).replace('\n', "; "));
    LockedFile index;
    if (!index.open(indexPath, OpenMode::EditKeep))
        return Fail(indexPath +
                    ": cannot be opened for editing (another program may be editing "
                    "it): " +
                    index.errorString());
    QList<IndexItem> items;
    QString error;
    if (!ReadItems(index.device(), indexPath, items, error))
        return Fail(error);
    // Markers at times already present are only counted. The rest are inserted in time order, so
    // items.size() afterwards is the new total.
    const MarkerCounts counts = AddMarkerItems(items, reading.markers);
    // When every marker was skipped, nothing is saved and the index file stays exactly as it was.
    if (counts.added > 0 &&
        !index.save([&](QIODevice& device) { return WriteIndexItems(device, items); }))
        return Fail(indexPath + ": cannot be written: " + index.errorString());
    JsonWriter json;
    json.beginObject()
        .key("added")
        .value(counts.added)
        .key("skipped")
        .value(counts.skipped)
        .key("items")
        .value(std::int64_t(items.size()))
        .endObject();
    std::fwrite(json.bytes().constData(), 1, size_t(json.bytes().size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

int ExportCueCommand(const QStringList& arguments) {
    return Export(arguments[0], true);
}

int ExportLabelsCommand(const QStringList& arguments) {
    return Export(arguments[0], false);
}

// arguments[0] is the marker file and arguments[1] the index file, in the order of the usage text.
int ImportCueCommand(const QStringList& arguments) {
    return Import(arguments[0], arguments[1], true);
}

int ImportLabelsCommand(const QStringList& arguments) {
    return Import(arguments[0], arguments[1], false);
}

} // namespace reelhouse

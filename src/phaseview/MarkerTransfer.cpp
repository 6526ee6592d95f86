/*
 * Moves the current audio file's index to and from marker files. Export builds the bytes for the
 * chosen format from the index, offers a file name beside the audio file and writes the whole file
 * at once. Import asks for a file, parses it, and stops on any parse error. It then asks before
 * going on when markers fall on TIMEs that already have items, and finally hands the markers to
 * the editor and reports how many were added. TextsOf supplies each format's dialog titles, filter
 * and extension.
 */
#include "phaseview/MarkerTransfer.h"

#include "cassette/CassettePaths.h"
#include "cassette/MarkerInterchange.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"
#include "platform/Seams.h"
#include "session/CassetteLoading.h"
#include "session/IndexEditor.h"

#include <QFile>
#include <QFileInfo>

namespace reelhouse {
namespace {

struct FormatTexts {
    QString exportTitle;
    QString importTitle;
    QString filter;
    QString extension;
};

// Every format other than CueSheet gets the Audacity label texts.
FormatTexts TextsOf(MarkerFormat format) {
    if (format == MarkerFormat::CueSheet)
        return {QStringLiteral("CUEシートに書き出す"), QStringLiteral("CUEシートから取り込む"),
                QStringLiteral("CUEシート (*.cue);;すべてのファイル (*)"), QStringLiteral(".cue")};
    return {
        QStringLiteral("Audacityラベルに書き出す"), QStringLiteral("Audacityラベルから取り込む"),
        QStringLiteral("ラベル テキスト (*.txt);;すべてのファイル (*)"), QStringLiteral(".txt")};
}

// The current audio file as a native path.
QString AudioFileOf(const LoadedState& state) {
    return NativePath(ResolveAudioPath(state.cassettePath, state.currentAudioPath()));
}

std::optional<MediaTime> FileEnd(const LoadedState& state) {
    // Gives no end when the graph cannot be read or its duration is not positive, so the label
    // writer never receives a zero or negative end.
    if (!state.graphReadable())
        return std::nullopt;
    const MediaTime duration = state.graph.Duration();
    return duration > 0 ? std::optional<MediaTime>(duration) : std::nullopt;
}

} // namespace

void ExportIndexMarkers(const LoadedState& state, MarkerFormat format) {
    // Without a cassette or a current audio file, the command does nothing and shows no message.
    if (!state.cassetteLoaded() || state.currentAudioPath().isEmpty())
        return;
    const FormatTexts texts = TextsOf(format);
    const QFileInfo audio(AudioFileOf(state));
    QByteArray bytes;
    if (format == MarkerFormat::CueSheet) {
        const std::optional<QByteArray> sheet =
            CueSheetBytes(state.index.items(), audio.fileName());
        // An empty result means the index has more items than a CUE sheet allows. The message
        // quotes kMaxCueTracks and the item count, and no file dialog opens.
        if (!sheet) {
            ShowMessage(QStringLiteral("CUEシートに書き出せる項目は%1件までです．この"
                                       "オーディオファイルには%2件の項目があります．")
                            .arg(kMaxCueTracks)
                            .arg(state.index.size()));
            return;
        }
        bytes = *sheet;
    } else {
        bytes = AudacityLabelBytes(state.index.items(), FileEnd(state));
    }
    // The suggested name is the audio file's folder and complete base name plus the format's
    // extension. For example, an audio file "/rec/side.a.wav" exported as a CUE sheet suggests
    // "/rec/side.a.cue".
    const std::optional<QString> target = Dialogs().saveFile(
        texts.exportTitle, audio.absolutePath() + '/' + audio.completeBaseName() + texts.extension,
        texts.filter);
    if (!target)
        return;
    const bool saved = SaveWholeFile(
        *target, [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); });
    if (!saved)
        ShowMessage(kWriteFailureMessage);
}

void ImportIndexMarkers(IndexEditor& editor, const LoadedState& state, MarkerFormat format) {
    // The editor decides whether markers can be imported now. When it refuses, no dialog appears.
    if (!editor.canImportMarkers())
        return;
    const FormatTexts texts = TextsOf(format);
    const std::optional<QString> source = Dialogs().openFile(
        texts.importTitle, QFileInfo(AudioFileOf(state)).absolutePath(), texts.filter);
    if (!source)
        return;
    QFile file(*source);
    // A file that cannot be opened shows its path, and nothing is read.
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("ファイルを読み込めませんでした．\n") + *source);
        return;
    }
    const QByteArray bytes = file.readAll();
    const MarkerReading reading =
        format == MarkerFormat::CueSheet ? ReadCueSheet(bytes) : ReadAudacityLabels(bytes);
    // Any parse error stops the import before the editor sees a single marker, so a partly
    // readable file adds nothing.
    if (!reading.errors.isEmpty()) {
        ShowMessage(MarkerErrorsMessage(reading.errors));
        return;
    }
    // The question appears only when at least one marker lands on an existing TIME. Any answer
    // other than Yes cancels the whole import.
    const int taken = MarkersOnExistingTimes(state.index, reading.markers);
    if (taken > 0 &&
        ShowMessage(QStringLiteral("取り込む印のうち%1件は、すでにインデックス項目があるTIMEに"
                                   "あります．それらの項目はそのまま残し、その印は取り込みま"
                                   "せん．処理を続けますか？")
                        .arg(taken),
                    MessageIcon::Information, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // The message reports counts.added from the editor, not the number of markers read.
    const MarkerCounts counts = editor.ImportMarkers(reading.markers);
    ShowMessage(QStringLiteral("%1件の項目を取り込みました．").arg(counts.added),
                MessageIcon::Information);
}

} // namespace reelhouse

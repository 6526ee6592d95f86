// Path rules of a cassette: audio, image and document paths stored in a cassette file, the
// names of an audio file's index and command files, the kind of an audio file. All paths here
// are stored paths ('\' separators); see platform/Paths.h.
#pragma once

#include <QString>

namespace reelhouse {

enum class AudioFileKind : int { Wav = 0, Ac3 = 1, Mp3 = 2, WavPack = 3, Other = 4 };

AudioFileKind AudioFileKindOf(const QString& path);

// The text after the last '.', empty when there is none or a '\' follows it. A view into path.
QStringView ExtensionOf(const QString& path);
QStringView ExtensionOf(QString&&) = delete;
// True when the extension is the given upper-case ASCII one, ASCII letters compared without case.
bool ExtensionEquals(QStringView extension, QLatin1StringView upper);
// The path names a cassette file: its extension is ".cassette", in any case.
bool IsCassettePath(const QString& path);

// A stored path relative to the cassette file's folder, made absolute (no normalisation).
QString ResolveAudioPath(const QString& cassettePath, const QString& storedPath);
// '>' NAME -> <cassette visual folder>\NAME.png; otherwise ResolveAudioPath.
QString SideImageFile(const QString& cassettePath, const QString& sideImage,
                      const QString& cassetteVisualFolder);

QString IndexFilePath(const QString& cassettePath, const QString& storedAudioPath);
QString CommandFilePath(const QString& cassettePath, const QString& storedAudioPath);

// The stored form of a file picked for a cassette (audio files, pictures, documents): relative
// to the cassette folder (up to and including its last '\') when the picked path begins with
// it, letters compared without regard to case; else the picked path unchanged.
QString PickedPathForm(const QString& cassetteFolder, const QString& picked);
// A picked side image: a PNG file in the cassette visual data folder is stored as '>' and its name
// without folder and extension, or as an empty text when that name is the default cassette
// visual data's; any other file as PickedPathForm.
QString PickedSideImageForm(const QString& cassetteFolder, const QString& picked,
                            const QString& cassetteVisualFolder, const QString& defaultCassette);

// The part after the last '\' (all of it when there is none).
QString FileNameOf(const QString& path);
// The part before the last '\' (empty when there is none).
QString FolderOf(const QString& path);

} // namespace reelhouse

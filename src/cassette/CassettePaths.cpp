/*
 * Implements a cassette's stored-path rules as string work on '\'-separated paths. Extensions are
 * the text after the last '.' and are compared with ASCII case folding. Relative stored paths are
 * joined to the cassette's folder, and index and command file names are built from the cassette
 * path plus the audio file's name. Picked files are turned back into stored forms by cutting off
 * the cassette folder, or by using the '>' NAME form that SideImageFile expands again.
 */
#include "cassette/CassettePaths.h"

#include "platform/Paths.h"

namespace reelhouse {
namespace {

// IndexFilePath and CommandFilePath: the cassette path with the text after its last '.'
// replaced by the audio file's name, cut at the last '.', plus the extension.
QString DataFilePath(const QString& cassettePath, const QString& storedAudioPath,
                     QLatin1StringView extension) {
    // Example: cassette "D:\a\tape.cassette" and audio "m\song.wav" give "D:\a\tape.song.wav",
    // which is cut to "D:\a\tape.song" and then becomes "D:\a\tape.song.index". An audio name
    // without '.' leaves the cassette's own dot as the last one, so the name is cut away again,
    // giving "D:\a\tape.index".
    QString path = cassettePath;
    const qsizetype dot = path.lastIndexOf('.');
    if (dot >= 0) {
        path.truncate(dot + 1);
        path += FileNameOf(storedAudioPath);
        path.truncate(path.lastIndexOf('.'));
    }
    return path + extension;
}

} // namespace

// The kind comes from the extension alone, in any letter case: "x.Mp3" is Mp3, while a name with
// no extension or an unlisted one is Other.
AudioFileKind AudioFileKindOf(const QString& path) {
    const QStringView extension = ExtensionOf(path);
    if (ExtensionEquals(extension, QLatin1StringView("WAV")))
        return AudioFileKind::Wav;
    if (ExtensionEquals(extension, QLatin1StringView("AC3")))
        return AudioFileKind::Ac3;
    if (ExtensionEquals(extension, QLatin1StringView("MP3")))
        return AudioFileKind::Mp3;
    if (ExtensionEquals(extension, QLatin1StringView("WV")))
        return AudioFileKind::WavPack;
    return AudioFileKind::Other;
}

QStringView ExtensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf('.');
    // A '.' before the last '\' belongs to a folder name, as in "a.b\c", which therefore has no
    // extension.
    if (dot < 0 || dot < path.lastIndexOf('\\'))
        return {};
    return QStringView(path).mid(dot + 1);
}

bool IsCassettePath(const QString& path) {
    return ExtensionEquals(ExtensionOf(path), QLatin1StringView("CASSETTE"));
}

bool ExtensionEquals(QStringView extension, QLatin1StringView upper) {
    if (extension.size() != upper.size())
        return false;
    // Only the extension's letters are folded, so `upper` must already be upper-case; non-ASCII
    // characters are compared unchanged.
    for (qsizetype i = 0; i < extension.size(); ++i) {
        char16_t c = extension[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c != char16_t(upper[i].unicode()))
            return false;
    }
    return true;
}

QString ResolveAudioPath(const QString& cassettePath, const QString& storedPath) {
    if (IsAbsoluteStoredPath(storedPath))
        return storedPath;
    // With no '\' in the cassette path, left(0) is empty and the stored path comes back unchanged.
    return cassettePath.left(cassettePath.lastIndexOf('\\') + 1) + storedPath;
}

QString SideImageFile(const QString& cassettePath, const QString& sideImage,
                      const QString& cassetteVisualFolder) {
    if (sideImage.startsWith('>'))
        return cassetteVisualFolder + '\\' + sideImage.mid(1) + QStringLiteral(".png");
    // '>' is tested first, so ">reel" with folder "V" gives "V\reel.png"; an empty side image
    // names no file.
    if (sideImage.isEmpty())
        return QString();
    return ResolveAudioPath(cassettePath, sideImage);
}

QString IndexFilePath(const QString& cassettePath, const QString& storedAudioPath) {
    return DataFilePath(cassettePath, storedAudioPath, QLatin1StringView(".index"));
}

QString CommandFilePath(const QString& cassettePath, const QString& storedAudioPath) {
    return DataFilePath(cassettePath, storedAudioPath, QLatin1StringView(".command"));
}

QString PickedPathForm(const QString& cassetteFolder, const QString& picked) {
    if (!cassetteFolder.isEmpty() && picked.startsWith(cassetteFolder, Qt::CaseInsensitive))
        return picked.mid(cassetteFolder.size());
    return picked;
}

QString PickedSideImageForm(const QString& cassetteFolder, const QString& picked,
                            const QString& cassetteVisualFolder, const QString& defaultCassette) {
    // The trailing '\' stops folder "V\pic" from matching pictures in "V\pics".
    const QString visual =
        cassetteVisualFolder.endsWith('\\') ? cassetteVisualFolder : cassetteVisualFolder + '\\';
    // A '>' name stands for NAME.png, so only a PNG picture can be named that way.
    if (cassetteVisualFolder.isEmpty() || !picked.startsWith(visual, Qt::CaseInsensitive) ||
        !ExtensionEquals(ExtensionOf(picked), QLatin1StringView("PNG")))
        return PickedPathForm(cassetteFolder, picked);
    QString name = FileNameOf(picked);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0)
        name.truncate(dot);
    // Example: "V\reel.png" is stored as ">reel".
    return name == defaultCassette ? QString() : '>' + name;
}

QString FileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf('\\') + 1);
}

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf('\\');
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace reelhouse

#include "CommandLine.h"

#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "platform/Paths.h"

#include <QDir>

namespace reelhouse {
namespace {

const QString kCassetteExtension = QStringLiteral(".cassette");

// A native path, absolute or relative to the current folder, made a stored path; a start-up
// command after ".cassette/" is kept as it is.
QString storedFromNative(const QString& text) {
    const qsizetype at = text.indexOf(kCassetteExtension + '/', 0, Qt::CaseInsensitive);
    const qsizetype pathEnd = at < 0 ? text.size() : at + kCassetteExtension.size();
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(text.left(pathEnd)));
    return StoredPath(path) + text.mid(pathEnd);
}

// A shell passes a path relative to its current folder with '/' between its folders
// ("tapes/t1.cassette"); in a stored path a '/' comes only after ".cassette".
bool isNativeRelativePath(const QString& text) {
    const qsizetype slash = text.indexOf('/');
    const qsizetype extension = text.indexOf(kCassetteExtension, 0, Qt::CaseInsensitive);
    return slash >= 0 && extension > slash;
}

// The path part ends in ".cassette". The last '.' decides; when it lies before the first '/'
// the start-up command after that '/' is not looked at.
bool namesCassette(const QString& text) {
    const qsizetype slash = text.indexOf('/');
    const bool commandFollows = slash >= 0 && text.lastIndexOf('.') < slash;
    return IsCassettePath(commandFollows ? text.left(slash) : text);
}

} // namespace

QString CommandLineText(const QStringList& arguments) {
    return arguments.mid(1).join(' ');
}

CommandLineDecision InterpretCommandLine(const QString& commandLine, int reproductionSwitch,
                                         const QString& reproductionCommand,
                                         const CommonPaths& common) {
    QString text = commandLine;
    if (text.isEmpty() && reproductionSwitch == 1)
        text = reproductionCommand;
    if (text.isEmpty())
        return {CommandLineAction::NoCassette, {}};
    if (text.startsWith('"'))
        text = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
    if (!IsAbsoluteStoredPath(text) && (text.startsWith('/') || isNativeRelativePath(text)))
        text = storedFromNative(text);
    if (!namesCassette(text))
        return {CommandLineAction::NotCassette, {}};
    QString resolved = text;
    ResolveCommonPath(resolved, common);
    if (!IsAbsoluteStoredPath(resolved))
        text = InCurrentDirectory(text);
    return {CommandLineAction::LoadCassette, text};
}

QString BuildRestartReference(const QString& cassettePath, int side, int audioFile,
                              MediaTime position, const CommonPaths& common) {
    QString path = cassettePath;
    MakeCommonRelative(path, common);
    return BuildCassetteReference(path, ' ', side, audioFile, position).value_or(QString());
}

} // namespace reelhouse

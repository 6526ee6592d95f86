/*
 * Carries out registration and unregistration by copying the two filter libraries from the tool's
 * folder into a plugin folder, or deleting those copies. The Run functions first check what they
 * need: the runtime, the user's confirmation and both libraries beside the tool. Then runForBoth
 * applies one action to each library in turn and reports each result. Every message goes through
 * Messages(), and every text builds its file names from LibraryFileName.
 */
#include "Enrollment.h"

#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSaveFile>

namespace reelhouse {
namespace {

QString wavDest() {
    return LibraryFileName(FilterLibrary::WavDest);
}
QString panswap() {
    return LibraryFileName(FilterLibrary::Panswap);
}

// The messages that only inform take the Ok button by default; only the confirmation asks for
// OkCancel.
MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                   MessageButtons buttons = MessageButtons::Ok) {
    return Messages().show(text, caption, icon, buttons);
}

// The runtime library's name appears in both the caption and the text, so the user learns which
// file the loader could not find.
void reportRuntimeMissing(const Enrollment& enrollment) {
    const QString runtime = enrollment.runtimeLibrary();
    show(QStringLiteral("このコンピュータには%1がありません．\n"
                        "%2と%3を使うには、GStreamer 1.0のランタイムが必要です．\n"
                        "ディストリビューションのGStreamer 1.0のパッケージ（Debianでは"
                        "libgstreamer1.0-0）を\n"
                        "インストールしてから、もう一度実行してください．")
             .arg(runtime, panswap(), wavDest()),
         QStringLiteral("エラー（コンピュータに%1がありません）").arg(runtime),
         MessageIcon::Warning);
}

// Only an Ok answer counts as consent; any other answer stops registration before any file is
// touched.
bool confirmRegistration() {
    const QString text =
        QStringLiteral("%1と%2をレジストリに登録します．登録解除（アンインストール）するまでは、"
                       "%1と%2の場所を移動したり、削除したりしないでください．（%1と%2を移動／"
                       "削除すると登録解除できなくなります．）")
            .arg(panswap(), wavDest());
    const QString caption =
        QStringLiteral("%1と%2をレジストリに登録します（インストール）").arg(panswap(), wavDest());
    return show(text, caption, MessageIcon::Information, MessageButtons::OkCancel) ==
           MessageAnswer::Ok;
}

// Both libraries must lie beside the tool; the first one missing is reported.
bool librariesPresent(const Enrollment& enrollment) {
    for (FilterLibrary library : {FilterLibrary::WavDest, FilterLibrary::Panswap}) {
        if (enrollment.libraryExists(library))
            continue;
        const QString name = LibraryFileName(library);
        show(QStringLiteral("%1が見つかりません．このプログラムと同じ場所に%1が必要です．")
                 .arg(name),
             QStringLiteral("エラー（%1が見つかりません）").arg(name), MessageIcon::Warning);
        // Returns at the first missing library, so when both are absent only WavDest is reported.
        return false;
    }
    return true;
}

// UTF-16 literals with one %1 for the library's file name; runForBoth converts them with
// QString::fromUtf16.
struct ResultTexts {
    const char16_t* succeeded;
    const char16_t* failed;
};

constexpr ResultTexts kRegistered{u"%1をレジストリに登録しました．", u"%1の登録に失敗しました．"};
constexpr ResultTexts kUnregistered{u"%1を登録解除しました．", u"%1の登録解除に失敗しました．"};

// WavDest first, then Panswap; a failure of the first does not keep the second from running.
template <typename Action> void runForBoth(const ResultTexts& texts, Action action) {
    const FilterLibrary order[] = {FilterLibrary::WavDest, FilterLibrary::Panswap};
    for (int i = 0; i < 2; ++i) {
        // Both libraries are always attempted and reported. The caption counts the steps as "1/2"
        // and then "2/2" from i + 1.
        const bool succeeded = action(order[i]);
        const QString text = QString::fromUtf16(succeeded ? texts.succeeded : texts.failed)
                                 .arg(LibraryFileName(order[i]));
        show(text, QStringLiteral("実行結果%1/2").arg(i + 1),
             succeeded ? MessageIcon::Information : MessageIcon::Warning);
    }
}

} // namespace

// Any value other than WavDest yields the Panswap name.
QString LibraryFileName(FilterLibrary library) {
    return library == FilterLibrary::WavDest ? QStringLiteral("WavDest.so")
                                             : QStringLiteral("Panswap.so");
}

// An empty XDG_DATA_HOME is treated as unset. For example, with the variable empty and home
// /home/u, the result is /home/u/.local/share/gstreamer-1.0/plugins.
QString UserPluginFolder() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/gstreamer-1.0/plugins");
}

Enrollment::Enrollment(QString toolFolder, QString pluginFolder, QString runtimeLibrary)
    : toolFolder(std::move(toolFolder)), pluginFolder(std::move(pluginFolder)),
      runtime(std::move(runtimeLibrary)) {}

QString Enrollment::libraryPath(FilterLibrary library) const {
    return QDir(toolFolder).filePath(LibraryFileName(library));
}

QString Enrollment::installedPath(FilterLibrary library) const {
    return QDir(pluginFolder).filePath(LibraryFileName(library));
}

// Success means the dynamic loader could find and load the named library through its usual search.
bool Enrollment::runtimeAvailable() const {
    QLibrary library(runtime);
    return library.load();
}

bool Enrollment::libraryExists(FilterLibrary library) const {
    return QFileInfo::exists(libraryPath(library));
}

// The source is opened before mkpath is called, so a missing source never creates the plugin
// folder. mkpath also creates any missing parents.
bool Enrollment::install(FilterLibrary library) const {
    QFile source(libraryPath(library));
    if (!source.open(QIODevice::ReadOnly) || !QDir().mkpath(pluginFolder))
        return false;
    const QByteArray contents = source.readAll();
    // readAll gives no failure result of its own, so the device error is checked to avoid
    // installing a truncated copy.
    if (source.error() != QFileDevice::NoError)
        return false;
    // The temporary name does not end in .so, so GStreamer never sees a half-written plugin.
    QSaveFile target(installedPath(library));
    // A short write or a failed commit leaves the earlier copy in place, because QSaveFile
    // discards the uncommitted temporary file.
    if (!target.open(QIODevice::WriteOnly) || target.write(contents) != contents.size() ||
        !target.commit())
        return false;
    // The copy takes the source's permission bits, execute bits included.
    return QFile::setPermissions(installedPath(library), source.permissions());
}

bool Enrollment::uninstall(FilterLibrary library) const {
    const QString path = installedPath(library);
    const QFileInfo installed(path);
    // A dangling symbolic link does not "exist" but is still removed. Only a path with nothing at
    // all there counts as already uninstalled.
    if (!installed.exists() && !installed.isSymLink())
        return true;
    return QFile::remove(path);
}

void RunRegistration(const Enrollment& enrollment) {
    // The runtime is checked before the user is asked anything, so a machine without GStreamer
    // never gets the confirmation.
    if (!enrollment.runtimeAvailable()) {
        reportRuntimeMissing(enrollment);
        return;
    }
    // Short-circuit order: a missing library is reported only after the user has confirmed.
    if (!confirmRegistration() || !librariesPresent(enrollment))
        return;
    runForBoth(kRegistered, [&](FilterLibrary library) { return enrollment.install(library); });
}

void RunUnregistration(const Enrollment& enrollment) {
    // Removal also requires both libraries beside the tool; if either is missing, no installed
    // copy is removed.
    if (!librariesPresent(enrollment))
        return;
    runForBoth(kUnregistered, [&](FilterLibrary library) { return enrollment.uninstall(library); });
}

QString EnrollerTitle() {
    return QStringLiteral("ダビング、モノラル化、左右交換を使うための設定");
}

// Both the explanation and the button texts pass Panswap as %1 and WavDest as %2.
QString EnrollerExplanation() {
    return QStringLiteral(
               "これは同梱の%1と%2をレジストリに登録し、登録解除するためのプログラムです．"
               "\nこのプログラムと同じ場所に%1と%2が必要です．\n\n"
               "実行する処理を選んでください．")
        .arg(panswap(), wavDest());
}

QString RegisterButtonText() {
    return QStringLiteral("%1と%2をレジストリに登録（インストール）").arg(panswap(), wavDest());
}

QString UnregisterButtonText() {
    return QStringLiteral("%1と%2を登録解除（アンインストール）").arg(panswap(), wavDest());
}

QString CancelButtonText() {
    return QStringLiteral("キャンセル");
}

} // namespace reelhouse

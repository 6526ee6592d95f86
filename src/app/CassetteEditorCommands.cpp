#include "CassetteEditorCommands.h"

#include "app/CMainFrame.h"
#include "app/CReelhouseApp.h"
#include "cassette/CassettePaths.h"
#include "phaseview/CCreateCassette.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"
#include "platform/Seams.h"
#include "session/Transport.h"

#include <QFile>
#include <QFileInfo>

namespace reelhouse {

const QString kCassetteFilter = QStringLiteral("カセットファイル (*.cassette)");

namespace {

const QString kNewCassetteTitle =
    QStringLiteral("新規カセットファイルの場所と名前を指定してください");
const QString kEditCassetteTitle = QStringLiteral("編集するカセットファイルを指定してください");
const QString kCassetteSuffix = QStringLiteral("cassette");

// The cassette file chosen in a save dialog that starts in (and remembers) the folder of
// setting openfile/cassette; its stored path.
std::optional<QString> ChooseCassetteFile(CReelhouseApp& app, const QString& title,
                                          bool confirmOverwrite) {
    QString& folder = app.settings().openCassette;
    const std::optional<QString> chosen =
        Dialogs().saveFileAs(title, folder.isEmpty() ? QString() : NativePath(folder),
                             kCassetteFilter, kCassetteSuffix, confirmOverwrite);
    if (!chosen)
        return std::nullopt;
    const QString stored = StoredPath(*chosen);
    folder = FolderOf(stored);
    return stored;
}

bool RunEditor(CReelhouseApp& app, LockedFile& file, const QString& cassettePath, bool isNew) {
    CCreateCassette dialog(app.state().cassette, file, cassettePath, isNew, app.settings(),
                           app.CassetteVisualFolder(), &app.mainFrame());
    return Dialogs().exec(dialog) == QDialog::Accepted;
}

// Back to the cassette that was loaded before the editor, at its start; with none, back to
// no cassette at all.
void ReloadPrevious(CReelhouseApp& app, const QString& previous) {
    if (previous.isEmpty()) {
        LoadedState& state = app.state();
        state.cassettePath.clear();
        state.cassette = CassetteRecord();
        return;
    }
    app.loader().LoadCassette(previous, false);
}

} // namespace

void NewCassetteFile(CReelhouseApp& app) {
    app.transport().Stop();
    const std::optional<QString> stored =
        ChooseCassetteFile(app, kNewCassetteTitle, /*confirmOverwrite=*/true);
    if (!stored)
        return;
    const QString native = NativePath(*stored);
    // A file chosen to be replaced keeps its content until the editor's OK replaces it
    // whole; a cancelled editor leaves it as it was.
    const bool existed = QFileInfo::exists(native);
    LockedFile file;
    if (!file.open(native, OpenMode::EditKeep))
        return;
    const QString previous = app.state().cassettePath;
    // Unsaved work is never dropped: when it cannot be written (told), nothing else happens.
    if (!app.loader().SaveAndCloseCassette()) {
        if (!existed)
            QFile::remove(native);
        return;
    }
    if (RunEditor(app, file, *stored, true)) {
        file.close();
        app.loader().LoadCassette(*stored, false);
        return;
    }
    if (!existed)
        QFile::remove(native);
    file.close();
    ReloadPrevious(app, previous);
}

void EditCassetteFile(CReelhouseApp& app) {
    app.transport().Stop();
    const std::optional<QString> stored =
        ChooseCassetteFile(app, kEditCassetteTitle, /*confirmOverwrite=*/false);
    if (!stored)
        return;
    LoadedState& state = app.state();
    CassetteLoader& loader = app.loader();
    const QString previous = state.cassettePath;
    // Unsaved work is never dropped: when it cannot be written (told), nothing else happens.
    if (!loader.SaveAndCloseCassette())
        return;
    if (!loader.LoadCassette(*stored, false, /*cassetteOnly=*/true)) {
        loader.LoadCassette(previous, false);
        return;
    }
    const QString path = state.cassettePath;
    const QString native = NativePath(path);
    LockedFile file;
    if (!QFileInfo::exists(native) || !file.open(native, OpenMode::EditKeep)) {
        ReloadPrevious(app, previous);
        return;
    }
    const bool accepted = RunEditor(app, file, path, false);
    file.close();
    if (accepted)
        loader.LoadCassette(path, false);
    else
        ReloadPrevious(app, previous);
}

} // namespace reelhouse

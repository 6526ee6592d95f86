/*
 * Keeps the minirack names read from index.miniracks and turns them into the items of three
 * submenus, one per mode. Each item captures its index into names_ when the menus are filled, so
 * ReadMinirackList has to run before Rebuild for the items to match the list. CreateMinirack
 * writes the new minirack's files, then rereads the list so the next Rebuild shows it.
 */
#include "racks/MinirackMenus.h"

#include "platform/Seams.h"
#include "racks/CCreateMinirackDlg.h"
#include "racks/CMinirack.h"
#include "racks/RackMessages.h"
#include "racks/RackStorage.h"

#include <QMenu>

namespace reelhouse {

const QString MinirackMenus::kNoMiniracksItem =
    QStringLiteral("まだミニラックがひとつもありません．最初に[ミニラックの新規作成]でミニラックを"
                   "作ってください．");

MinirackMenus::MinirackMenus(QMenu& registerMenu, QMenu& unregisterMenu, QMenu& chooseMenu,
                             const QString& dataFolder,
                             std::function<RackEnvironment()> environment, QWidget* parent)
    : QObject(parent), registerMenu_(registerMenu), unregisterMenu_(unregisterMenu),
      chooseMenu_(chooseMenu), dataFolder_(dataFolder), environment_(std::move(environment)),
      parent_(parent) {}

void MinirackMenus::ReadMinirackList() {
    // Cleared first so that a list that fails to open leaves no stale names; only an Invalid
    // status, a read error, is reported.
    names_.clear();
    const QString path = MinirackListPath(dataFolder_);
    if (ReadMinirackListFile(path, names_) == RackFileStatus::Invalid)
        ShowMessage(kMinirackListUnreadableMessage);
}

void MinirackMenus::Rebuild() {
    Fill(registerMenu_, RackMode::Register);
    Fill(unregisterMenu_, RackMode::Unregister);
    Fill(chooseMenu_, RackMode::Choose);
}

void MinirackMenus::Fill(QMenu& menu, RackMode mode) {
    // The old items and their connections go before the new ones are added, so an item never opens
    // a name from an earlier list.
    menu.clear();
    if (names_.isEmpty()) {
        menu.addAction(kNoMiniracksItem); // does nothing
        return;
    }
    for (int n = 0; n < names_.size(); ++n) {
        QAction* item = menu.addAction(names_[n]);
        connect(item, &QAction::triggered, this, [this, n, mode] { OpenMinirack(n, mode); });
    }
}

void MinirackMenus::OpenMinirack(int n, RackMode mode) {
    // Guards an item whose captured index no longer fits names_, for example after the list was
    // reread shorter; such an item does nothing.
    if (n < 0 || n >= names_.size())
        return;
    ShowMinirack(names_[n], mode, environment_(), parent_);
}

void MinirackMenus::CreateMinirack() {
    CCreateMinirackDlg dialog(parent_);
    if (Dialogs().exec(dialog) != QDialog::Accepted)
        return;
    const MinirackCreation creation =
        CreateMinirackFiles(dataFolder_, dialog.name(), dialog.places());
    // Any other result (name taken, folder not made, list not opened or not written) shows its
    // message, and the list is not reread.
    if (creation != MinirackCreation::Created) {
        ShowMessage(MinirackCreationMessage(creation));
        return;
    }
    ReadMinirackList();
    ShowMessage(kMinirackCreatedMessage, MessageIcon::Information);
}

} // namespace reelhouse

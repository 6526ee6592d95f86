/*
 * Opens the rack file for the window's mode and lays out the rack's drawers as a grid of lists.
 * Each list is filled with its drawer's places and titled with its header text. Drawer names
 * change through RenameHeader, and the rack's own name changes through a right click on the window
 * while editing. Changes stay in rack_ until the destructor runs WriteIfPending, and Write saves
 * them through the locked file. ShowRack opens the window and runs it modally through the dialog
 * seam.
 */
#include "racks/CRack.h"

#include "platform/Seams.h"
#include "racks/CRenameHeaderDlg.h"
#include "racks/RackMessages.h"
#include "racks/RackRegister.h"
#include "racks/RackStorage.h"

#include <QContextMenuEvent>

namespace reelhouse {

CRack::CRack(RackMode mode, RackEnvironment environment, QWidget* parent)
    : RackWindow(mode, std::move(environment), parent) {
    setObjectName(QStringLiteral("CRack"));
}

CRack::~CRack() {
    WriteIfPending();
}

QString CRack::CaptionFor(RackMode mode) {
    switch (mode) {
    case RackMode::Register:
        return QStringLiteral("ラックにカセットを登録します．登録する場所をクリックしてください．");
    case RackMode::Unregister:
        return QStringLiteral(
            "ラックからカセットを登録解除します．登録解除するカセットをクリックしてください．");
    case RackMode::Choose:
        break;
    }
    return QStringLiteral("ラックからカセットを選びます．聴くカセットを選んでください．");
}

bool CRack::Open() {
    // Only Done enables editing. NotOpened stops an editing window, but lets any other mode show
    // rack_ as it stands.
    switch (OpenRackFile(file_, RackFilePath(environment().dataFolder), mode(), rack_)) {
    case RackFileStatus::Done:
        markOpenForEditing();
        break;
    case RackFileStatus::NotOpened:
        if (editing()) {
            ShowMessage(kRackNotOpenedMessage);
            return false;
        }
        break; // choosing from a missing or locked file shows an empty rack
    case RackFileStatus::Invalid:
    case RackFileStatus::WriteFailed:
        ShowMessage(kRackInvalidMessage);
        return false;
    }
    setWindowTitle(CaptionFor(mode()));
    CreateDrawers();
    return true;
}

// Drawer d at x = (d mod 6) * 151, in the first row for d < 6, else one pixel below the first.
void CRack::CreateDrawers() {
    setPlaces(PlacesOf(rack_));
    QSize listSize;
    for (int d = 0; d < kDrawerCount; ++d) {
        CListDrawer* list = addList(d, kPlacesPerDrawer, kListWidth);
        // The header is built from the drawer's record and its number counted from 1.
        list->setHeaderText(DrawerHeaderText(rack_.drawers[d], d + 1));
        for (int p = 0; p < kPlacesPerDrawer; ++p)
            list->showPlace(p, rack_.drawers[d].places[p]);
        listSize = list->size();
        // Lists are one pixel apart both across and down, so drawer index 6 starts at x 0 in the
        // second row.
        list->move((d % 6) * (kListWidth + 1), d < 6 ? 0 : listSize.height() + 1);
    }
    // The size is taken from the last list, since every list is the same size. For example, with
    // lists 150 wide the sixth column ends at 5 * 151 + 150 = 905, inside a window 906 wide.
    setFixedSize(6 * listSize.width() + 6, 2 * listSize.height() + 2);
}

QString CRack::registerDialogTitle() const {
    return QStringLiteral("ラックに登録するカセットファイルを指定してください");
}

void CRack::RenameHeader(int drawer) {
    const auto name = AskHeaderName(QString(), QString(), this);
    if (!name)
        return;
    // The same index picks the drawer in rack_.drawers and its list in lists(), because
    // CreateDrawers adds list d for drawer d; a cancelled question changes nothing.
    rack_.drawers[drawer].name = *name;
    lists()[drawer]->setHeaderText(*name);
}

void CRack::RenameRack() {
    // The current rack name is offered for editing, and cancelling keeps it.
    const auto name = AskHeaderName(QStringLiteral("カセットラック名"), rack_.name, this);
    if (name)
        rack_.name = *name;
}

void CRack::contextMenuEvent(QContextMenuEvent* event) {
    // The lists accept their own right clicks, so this handles only clicks on the window itself;
    // the rack is renamed only while editing.
    event->accept();
    if (editing())
        RenameRack();
}

void CRack::Write() {
    if (SaveRackFile(file_, rack_) != RackFileStatus::Done)
        ShowMessage(kRackNotWrittenMessage);
    // The file is closed whether or not the save succeeded.
    file_.close();
}

void ShowRack(RackMode mode, RackEnvironment environment, QWidget* parent) {
    // The window lives on the stack, so its destructor's pending write runs as soon as the modal
    // run returns; when Open fails, the window is never shown.
    CRack rack(mode, std::move(environment), parent);
    if (rack.Open())
        Dialogs().exec(rack);
}

} // namespace reelhouse

/*
 * Opens a minirack's data file for the window's mode, fills the window's single list from it, and
 * lets the base window run it as a dialog. Changes to the name or the places stay in minirack_
 * until the destructor runs WriteIfPending. Write saves minirack_ through the locked file and
 * closes that file.
 */
#include "racks/CMinirack.h"

#include "platform/Seams.h"
#include "racks/CRenameHeaderDlg.h"
#include "racks/RackMessages.h"
#include "racks/RackRegister.h"
#include "racks/RackStorage.h"

namespace reelhouse {

CMinirack::CMinirack(const QString& name, RackMode mode, RackEnvironment environment,
                     QWidget* parent)
    : RackWindow(mode, std::move(environment), parent), name_(name) {
    setObjectName(QStringLiteral("CMinirack"));
}

CMinirack::~CMinirack() {
    WriteIfPending();
}

QString CMinirack::CaptionFor(RackMode mode) {
    switch (mode) {
    case RackMode::Register:
        return QStringLiteral("カセットを登録");
    case RackMode::Unregister:
        return QStringLiteral("登録解除");
    case RackMode::Choose:
        break;
    }
    return QStringLiteral("カセットを選択");
}

bool CMinirack::Open() {
    const QString path = MinirackDataPath(environment().dataFolder, name_);
    // Done marks the window for editing. A file that cannot be opened ends an editing window; in
    // any other mode a new minirack of kMostMinirackPlaces places is shown. An invalid file or a
    // failed write ends the open with a message.
    switch (OpenMinirackFile(file_, path, mode(), minirack_)) {
    case RackFileStatus::Done:
        markOpenForEditing();
        break;
    case RackFileStatus::NotOpened:
        if (editing()) {
            ShowMessage(kMinirackNotOpenedMessage);
            return false;
        }
        minirack_ = NewMinirack(name_, kMostMinirackPlaces);
        break;
    case RackFileStatus::Invalid:
    case RackFileStatus::WriteFailed:
        ShowMessage(kMinirackInvalidMessage);
        return false;
    }
    setWindowTitle(CaptionFor(mode()));
    setPlaces(PlacesOf(minirack_));
    CListDrawer* list = addList(0, int(minirack_.places.size()), kListWidth);
    list->setHeaderText(minirack_.name);
    for (int p = 0; p < minirack_.places.size(); ++p)
        list->showPlace(p, minirack_.places[p]);
    list->move(0, 0);
    // The window is exactly the size of the list, which sits at its origin.
    setFixedSize(list->size());
    return true;
}

void CMinirack::RenameHeader(int) {
    // The drawer number is ignored because a minirack has one list; a cancelled question leaves
    // the name as it was.
    const auto name = AskHeaderName(QString(), QString(), this);
    if (!name)
        return;
    minirack_.name = *name;
    lists().first()->setHeaderText(*name);
}

QString CMinirack::registerDialogTitle() const {
    return QStringLiteral("ミニラックに登録するカセットファイルを指定してください");
}

void CMinirack::Write() {
    if (SaveMinirackFile(file_, minirack_) != RackFileStatus::Done)
        ShowMessage(kMinirackNotWrittenMessage);
    // The file is closed whether or not the save succeeded.
    file_.close();
}

void ShowMinirack(const QString& name, RackMode mode, RackEnvironment environment,
                  QWidget* parent) {
    // The window lives on the stack, so its destructor, and with it the pending write, runs as
    // soon as the modal run returns. When Open fails, the window is never shown.
    CMinirack minirack(name, mode, std::move(environment), parent);
    if (minirack.Open())
        Dialogs().exec(minirack);
}

} // namespace reelhouse

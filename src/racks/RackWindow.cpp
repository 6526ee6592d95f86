/*
 * Gives the main rack and minirack windows their shared behaviour. Each drawer list reports rows
 * within its drawer, and the window turns them into one place index, drawer × 15 + row. A left
 * click or a menu item then goes by the mode: registering into a free place through a file dialog,
 * unregistering a taken place after a question, or choosing a taken place, which loads or opens
 * its file and closes the window. Every close passes through done(), which writes the file once in
 * the editing modes.
 */
#include "racks/RackWindow.h"

#include "cassette/CassettePaths.h"
#include "platform/Paths.h"
#include "platform/Seams.h"
#include "racks/RackMessages.h"
#include "racks/RackRegister.h"

#include <QMenu>
#include <QPushButton>

namespace reelhouse {
namespace {

const QString kRegisterFilter =
    QStringLiteral("カセットファイル (*.cassette);;すべてのファイル (*.*)");
const QString kUnregisterQuestion =
    QStringLiteral("この場所のカセットファイルを登録解除します．よろしいですか？");
const QString kNotOpenedMessage = QStringLiteral(
    "目的のファイルが開けません．ファイルが移動・削除・名前変更された可能性があります．");
const QString kRegisterItem = QStringLiteral("カセットファイルをここに登録");
const QString kUnregisterItem = QStringLiteral("カセットファイルを登録解除");

} // namespace

// The flags keep a title bar, system menu and close box on a plain dialog.
RackWindow::RackWindow(RackMode mode, RackEnvironment environment, QWidget* parent)
    : QDialog(parent), mode_(mode), environment_(std::move(environment)) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The window's only control of its own: a default button out of sight, so that Enter
    // presses it and nothing happens. Escape closes the window as in every dialog.
    auto* sink = new QPushButton(this);
    sink->setDefault(true);
    sink->setGeometry(-100, -100, 10, 10);
}

RackWindow::~RackWindow() = default;

// The lambdas capture the drawer's first index, so the window's handlers get whole-rack indexes.
// With 15 places per drawer, row 4 of drawer 2 becomes place 34. Header renames are passed on only
// in the editing modes.
CListDrawer* RackWindow::addList(int drawer, int places, int width) {
    auto* list = new CListDrawer(mode_, drawer, places, width, this);
    const int first = drawer * kPlacesPerDrawer;
    connect(list, &CListDrawer::placeClicked, this,
            [this, first](int row) { ClickPlace(first + row); });
    connect(list, &CListDrawer::placeMenuRequested, this,
            [this, first](int row, const QPoint& at) { ShowPlaceMenu(first + row, at); });
    connect(&list->header(), &CListDrawerHeader::renameRequested, this, [this, drawer] {
        if (editing())
            RenameHeader(drawer);
    });
    lists_.append(list);
    return list;
}

void RackWindow::showPlace(int index) {
    // Splits the index back into list and row. setPlaces must already hold an entry for this
    // index.
    lists_[index / kPlacesPerDrawer]->showPlace(index % kPlacesPerDrawer, *places_[index]);
}

// A click only acts on a fitting place: register needs a free one, unregister and choose a taken
// one. Any other click shows an information message and changes nothing. The window is activated
// again after whatever dialog or message the click showed.
void RackWindow::ClickPlace(int index) {
    const bool free = places_[index]->isFree();
    switch (mode_) {
    case RackMode::Register:
        if (free)
            RegisterInto(index);
        else
            ShowMessage(kPlaceTakenMessage, MessageIcon::Information);
        break;
    case RackMode::Unregister:
    case RackMode::Choose:
        if (free)
            ShowMessage(kPlaceFreeMessage, MessageIcon::Information);
        else if (mode_ == RackMode::Unregister)
            Unregister(index);
        else
            Choose(index);
        break;
    }
    activateWindow();
}

QString RackWindow::PlaceMenuText(int index) const {
    return places_[index]->isFree() ? kRegisterItem : kUnregisterItem;
}

void RackWindow::PlaceMenuChosen(int index) {
    if (places_[index]->isFree())
        RegisterInto(index);
    else
        Unregister(index);
}

void RackWindow::ShowPlaceMenu(int index, const QPoint& globalPosition) {
    if (!editing())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("drawer"));
    QAction* item = menu.addAction(PlaceMenuText(index));
    // exec returns the chosen action, or null when the menu is dismissed, so dismissing does
    // nothing.
    if (menu.exec(globalPosition) == item)
        PlaceMenuChosen(index);
}

// The file dialog starts in the last cassette folder, or its default when none is stored.
// Cancelling leaves everything unchanged.
void RackWindow::RegisterInto(int index) {
    QString& folder = *environment_.cassetteFolder;
    const auto chosen = Dialogs().openFile(
        registerDialogTitle(), folder.isEmpty() ? QString() : NativePath(folder), kRegisterFilter);
    if (!chosen)
        return;
    const QString stored = StoredPath(*chosen);
    // The folder string belongs to the main frame, so the next registration in any rack window
    // starts here.
    folder = FolderOf(stored);
    const RegisterOutcome outcome = RegisterFile(places_, index, stored, environment_.commonPaths);
    showPlace(index);
    // RegisterFile may move an already registered file instead, so the place it left is redrawn
    // too.
    if (outcome.result == Registration::Moved)
        showPlace(outcome.movedFrom);
}

void RackWindow::Unregister(int index) {
    CListDrawer* list = lists_[index / kPlacesPerDrawer];
    // The row stays selected while the question is shown, and the selection is cleared whether or
    // not the answer is OK.
    list->selectRow(index % kPlacesPerDrawer);
    if (ShowMessage(kUnregisterQuestion, MessageIcon::Information, MessageButtons::OkCancel) ==
        MessageAnswer::Ok) {
        UnregisterPlace(*places_[index]);
        showPlace(index);
    }
    list->clearSelection();
}

void RackWindow::Choose(int index) {
    const QString path = ChosenPlacePath(*places_[index], environment_.commonPaths);
    // A cassette file is loaded in this instance. Any other file goes to its associated program,
    // and only that failure is reported. The window is accepted in every case.
    if (IsCassettePath(path)) {
        environment_.loadCassette(path);
    } else if (!Shell().openWithAssociatedProgram(NativePath(path))) {
        ShowMessage(kNotOpenedMessage);
    }
    accept();
}

// The write comes before QDialog::done, while the window and its file are still held.
void RackWindow::done(int result) {
    WriteIfPending();
    QDialog::done(result);
}

void RackWindow::WriteIfPending() {
    if (!writeAtClose_)
        return;
    // The flag is cleared before writing, so the later call from the derived destructor does
    // nothing.
    writeAtClose_ = false;
    Write();
}

} // namespace reelhouse

// Creating and following the links of the index editor.
#include "CMainFrameView.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "cassette/CommonPath.h"
#include "phaseview/CChooseLocator.h"
#include "platform/Paths.h"
#include "platform/Seams.h"

namespace reelhouse {

void CMainFrameView::onLinkDoubleClicked(QTreeWidgetItem* row) {
    if (!row)
        return;
    // A double-click on an existing link follows it. On any other row, such as the new-link row,
    // the record is cleared first, so the created link goes where the new-link row is, or at the
    // end.
    if (row->data(0, Qt::UserRole).toInt() == kExistingLink) {
        selectedLinkRow_ = c_.linksList->indexOfTopLevelItem(row);
        FollowLink();
    } else {
        selectedLinkRow_ = -1;
        CreateLink();
    }
}

// Describes where a link is made from: the cassette path made relative to the common paths, the
// side, the audio file, and the item as currently typed. The time comes from the edited item, or
// is 0 when there is none.
LinkOrigin CMainFrameView::currentLinkOrigin() const {
    LinkOrigin origin;
    origin.cassettePath = state_->cassettePath;
    MakeCommonRelative(origin.cassettePath, state_->settings.commonPaths());
    origin.side = state_->currentSide;
    origin.audioFile = state_->currentAudioFile;
    const IndexEditorFields fields = editorFields();
    origin.item.time = state_->editedItem ? state_->editedItem->time : 0;
    origin.item.artist = fields.artist;
    origin.item.title = fields.title;
    origin.item.channels = fields.channels;
    origin.item.state = fields.state;
    origin.item.note = fields.note;
    return origin;
}

void CMainFrameView::CreateLink() {
    // Runs only while an item is edited in the index-creation phase. Both keys are read before any
    // dialog opens.
    if (!engineReady() || !state_->editedItem || shownPhase_ != WorkPhase::IndexCreation)
        return;
    const bool limited = Keys().shiftHeld();
    const bool controlHeld = Keys().controlHeld();
    const QString folder = linkFolder_ ? *linkFolder_ : QString();
    const auto chosen =
        Dialogs().openFile(kLinkFileTitle, folder.isEmpty() ? QString() : NativePath(folder),
                           LinkFileFilter(controlHeld));
    if (!chosen)
        return;
    QString link = StoredPath(*chosen);
    // The chosen file's folder becomes the start folder for the next link.
    if (linkFolder_)
        *linkFolder_ = FolderOf(link);
    // A cassette file goes through CChooseLocator to pick the target inside it. A failed
    // Initialize or a cancel clears the recorded row and adds nothing.
    if (IsCassettePath(link)) {
        CChooseLocator dialog(link, limited, currentLinkOrigin(), this);
        if (!dialog.Initialize() || Dialogs().exec(dialog) != QDialog::Accepted) {
            selectedLinkRow_ = -1;
            return;
        }
        link = dialog.targetPath();
    }
    MakeCommonRelative(link, state_->settings.commonPaths());
    insertLinkRow(link);
}

void CMainFrameView::insertLinkRow(const QString& link) {
    QTreeWidget& list = *c_.linksList;
    // Inserts before the recorded row when it is valid; otherwise before the new-link row, or at
    // the end. With rows [A, B, new] and no record, at becomes 2, giving [A, B, link, new].
    int at = selectedLinkRow_;
    if (at < 0 || at >= list.topLevelItemCount()) {
        at = list.topLevelItemCount();
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            if (list.topLevelItem(row)->data(0, Qt::UserRole).toInt() == kNewLinkRow) {
                at = row;
                break;
            }
    }
    auto* row = new QTreeWidgetItem({LinkWithDisplayPath(link)});
    row->setData(0, Qt::UserRole, kExistingLink);
    row->setData(0, kStoredLinkRole, link);
    list.insertTopLevelItem(at, row);
    list.setCurrentItem(row);
    list.scrollToItem(row);
    list.setFocus(Qt::OtherFocusReason);
    selectedLinkRow_ = -1;
}

void CMainFrameView::FollowLink() {
    if (!engineReady())
        return;
    // Only a recorded row tagged as an existing link is followed, with the transport stopped
    // first. Once engineReady() holds, the record is cleared in every case.
    const QTreeWidgetItem* row =
        selectedLinkRow_ >= 0 ? c_.linksList->topLevelItem(selectedLinkRow_) : nullptr;
    if (!row || row->data(0, Qt::UserRole).toInt() != kExistingLink) {
        selectedLinkRow_ = -1;
        return;
    }
    transport_->Stop();
    reelhouse::FollowLink(row->data(0, kStoredLinkRole).toString(), state_->settings.commonPaths());
    selectedLinkRow_ = -1;
}

} // namespace reelhouse

/*
 * Shows the current side's index items in a list laid over the deck window and keeps its selection
 * in step with playback. Fill reads the rows, FollowPosition places the selection from scratch,
 * and FollowStep advances it from the followed row. A click or a selection change runs Jump, which
 * moves the transport and presses PLAY. listItem_ is the followed row: -1 when none, and -2 while
 * Jump loads another audio file, which makes FollowStep and FollowPosition return at once.
 */
#include "DeckIndexList.h"

#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "platform/Seams.h"
#include "session/Transport.h"
#include "visual/CFace.h"
#include "visual/DeckHost.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

namespace reelhouse {
namespace {

// Shown by Jump when an item's time lies past the loaded audio file's duration.
const QString kBeyondDuration = QStringLiteral(
    "指定オーディオファイルの長さを超える値がインデックスの再生位置として指定されています．");

QStringList RowTexts(const IndexItem& item) {
    return {item.artist, item.title, ChannelsText(item.channels), StateText(item.state), item.note};
}

} // namespace

DeckIndexList::DeckIndexList(CFace& deck, DeckHost& host, const DeckMap& map)
    : deck_(deck), host_(host), list_(new CRNOPListCtrl(&deck)) {
    list_->setObjectName(QStringLiteral("DeckIndexList"));
    const std::array<int, 5> widths = host_.deckColumns(map.indexColumnWidth);
    SetUpReportList(*list_, QStringList(map.indexColumnText.begin(), map.indexColumnText.end()),
                    QList<int>(widths.begin(), widths.end()));
    list_->setContextMenuPolicy(Qt::NoContextMenu);
    list_->header()->setSectionsClickable(false);
    list_->hide();
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &DeckIndexList::OnSelectionChanged);
    // A click on the row that is already selected raises no selection change, so it is wired to
    // Jump directly.
    connect(list_, &CRNOPListCtrl::selectedRowClicked, this, &DeckIndexList::Jump);
    connect(list_, &CRNOPListCtrl::rightPressed, this, &DeckIndexList::Hide);
}

DeckIndexList::~DeckIndexList() = default;

std::array<int, 5> DeckIndexList::ColumnWidths() const {
    std::array<int, 5> widths{};
    for (int column = 0; column < 5; ++column)
        widths[size_t(column)] = list_->columnWidth(column);
    return widths;
}

int DeckIndexList::SelectedRow() const {
    return list_->selectedRow();
}

void DeckIndexList::Fill() {
    const LoadedState& state = host_.session().state();
    QStringList indexFiles;
    // Without a cassette there are no index files and the list stays empty.
    if (state.cassetteLoaded())
        for (const QString& audio : state.cassette.sides[state.currentSide].audioFiles)
            indexFiles << IndexFilePath(state.cassettePath, audio);
    // Blocks itemSelectionChanged while clearing, so emptying a list that has a selection does not
    // reach OnSelectionChanged and Jump.
    const QSignalBlocker quiet(list_);
    list_->clear();
    rows_ = ReadDeckIndexRows(indexFiles);
    QList<QTreeWidgetItem*> items;
    items.reserve(rows_.size());
    for (const DeckIndexRow& row : rows_)
        items.append(new QTreeWidgetItem(RowTexts(row.item)));
    list_->addTopLevelItems(items);
    // Nothing is followed until FollowPosition or Jump sets a row; FollowStep does nothing while
    // this is -1.
    listItem_ = -1;
}

void DeckIndexList::SetLinksAvailable(bool available, bool redrawAlways) {
    if (available == linksAvailable_ && !redrawAlways)
        return;
    linksAvailable_ = available;
    // The deck redraws its links switch after the operation under way.
    QMetaObject::invokeMethod(
        &deck_, [deck = &deck_] { deck->RedrawLinksSwitch(); }, Qt::QueuedConnection);
}

void DeckIndexList::SelectByDeck(int row) {
    // Marks the selection as the deck's own, so OnSelectionChanged scrolls to the row instead of
    // jumping to it. The flag is cleared again afterwards in case no selection signal was raised.
    ignoreNextSelect_ = true;
    list_->selectRow(row);
    if (QTreeWidgetItem* item = list_->topLevelItem(row))
        item->setSelected(true);
    ignoreNextSelect_ = false;
}

void DeckIndexList::FollowStep() {
    if (listItem_ < 0)
        return;
    const LoadedState& state = host_.session().state();
    if (!state.graph.usable())
        return;
    const FollowStepResult step =
        FollowStepFrom(rows_, listItem_, state.currentAudioFile, state.graph.CurrentPosition());
    // The position lies before the first row. For example, with rows at 10 and 20 of the current
    // file, position 5 and start row 0, the links switch turns off.
    if (step.kind == FollowStepResult::NoRowBefore) {
        SetLinksAvailable(false);
        return;
    }
    // Unchanged, or the row reached is already selected: nothing to do.
    if (step.kind != FollowStepResult::Row || step.row == SelectedRow())
        return;
    // An open pop-up menu of the deck closes when the followed row changes.
    if (!shown_)
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    list_->clearSelection();
    SelectByDeck(step.row);
    SetLinksAvailable(!rows_[step.row].item.links.isEmpty());
    listItem_ = step.row;
}

void DeckIndexList::FollowPosition() {
    if (listItem_ == -2)
        return;
    const LoadedState& state = host_.session().state();
    bool links = false;
    // When the transport reports no state, the selection is left as it is and only the links
    // switch goes off.
    if (state.graph.QueryTransportState() != TransportState::None) {
        // This is the start row for FollowStep. It is 0 even when the position lies before the
        // first item, so stepping can reach the first row later.
        listItem_ = rows_.isEmpty() ? -1 : 0;
        list_->clearSelection();
        const int row =
            FollowPositionRow(rows_, state.currentAudioFile, state.graph.CurrentPosition());
        if (row >= 0) {
            SelectByDeck(row);
            listItem_ = row;
            links = !rows_[row].item.links.isEmpty();
        }
    }
    SetLinksAvailable(links, true);
}

void DeckIndexList::OnSelectionChanged() {
    const int row = SelectedRow();
    // A cleared selection raises the signal too; it leads to no jump.
    if (row < 0)
        return;
    if (ignoreNextSelect_) {
        ignoreNextSelect_ = false;
        list_->scrollToItem(list_->topLevelItem(row));
        return;
    }
    Jump(row);
}

void DeckIndexList::Jump(int row) {
    if (row < 0 || row >= rows_.size())
        return;
    list_->scrollToItem(list_->topLevelItem(row));
    CassetteSession& session = host_.session();
    LoadedState& state = session.state();
    Transport& transport = session.transport();
    // Taken by value, so the steps below do not read through rows_.
    const DeckIndexRow target = rows_[row];
    // At -1 during Stop, FollowStep returns at once; at -2 during the load, FollowPosition does
    // too.
    listItem_ = -1;
    transport.Stop();
    if (target.audioFile != state.currentAudioFile) {
        listItem_ = -2;
        const bool loaded = transport.LoadAudioFileAt(target.audioFile);
        listItem_ = -1;
        if (!loaded)
            return; // told, and the program closes when the file could not be loaded
    }
    // For example, an item at 5:00 in a 4:30 file shows the message, marks the error as reported
    // and asks the main frame to close.
    if (target.item.time > state.graph.Duration()) {
        ShowMessage(kBeyondDuration);
        state.loadErrorReported = true;
        host_.requestClose();
        return;
    }
    transport.ShowPosition(target.item.time);
    // PLAY is posted to the phase view, so playback starts after this handling.
    host_.pressPlay();
    SetLinksAvailable(!target.item.links.isEmpty());
    listItem_ = row;
}

void DeckIndexList::Show() {
    if (shown_)
        return;
    shown_ = true;
    list_->setGeometry(deck_.rect());
    list_->show();
    if (listItem_ >= 0)
        list_->scrollToItem(list_->topLevelItem(listItem_));
    list_->setFocus();
    // Caption 1 while the list is shown; Hide sets caption 0 again.
    deck_.ShowFaceCaption(1);
}

void DeckIndexList::Hide() {
    if (!shown_)
        return;
    shown_ = false;
    list_->hide();
    deck_.ShowFaceCaption(0);
    deck_.RepaintFace();
}

QStringList DeckIndexList::LinkMenuTexts(const IndexItem& item, int linksSetting) {
    QStringList texts;
    for (const QString& link : item.links)
        texts << (linksSetting == 0 ? ShortLinkDisplay(link) : LinkWithDisplayPath(link));
    return texts;
}

void DeckIndexList::OpenLinksMenu(const QPoint& globalPos) {
    const int row = SelectedRow();
    if (row < 0 || row >= rows_.size())
        return;
    const IndexItem item = rows_[row].item;
    QMenu menu(&deck_);
    menu.setObjectName(QStringLiteral("visual_links"));
    const QStringList texts = LinkMenuTexts(item, host_.deckOptions().links);
    // Entries stop at CFace::kMenuCommands, so links past that count get no entry. Each entry
    // carries kLinkCommand plus its index.
    for (int n = 0; n < texts.size() && n < CFace::kMenuCommands; ++n)
        menu.addAction(texts[n])->setData(CFace::kLinkCommand + n);
    // The entry chosen, however it was triggered (a click, the keyboard, an accessibility tool).
    QAction* chosen = nullptr;
    connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* action) { chosen = action; });
    menu.exec(globalPos);
    if (!chosen)
        return;
    // The entry's data minus kLinkCommand gives back the link's index: the third entry carries
    // kLinkCommand + 2 and follows links[2].
    host_.followLink(item.links[chosen->data().toInt() - CFace::kLinkCommand]);
}

} // namespace reelhouse

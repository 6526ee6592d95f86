/*
 * Builds the phase view's controls and forwards their actions to the session. The constructor
 * creates the controls and wires the ones that need no session; AttachSession binds the session's
 * state, loader, transport and index editor and then wires the transport controls.
 * ApplyPhaseLayout shows or hides control groups for each work phase and remembers the index
 * column widths of index creation across phase switches. The remaining methods are the view side
 * the session calls to show cassettes, sides, audio files, command rows, index rows, time and
 * levels. While these refill the audio file list, fillingAudioFiles_ keeps the list's signals from
 * reaching the transport.
 */
#include "CMainFrameView.h"

#include "cassette/CassetteReference.h"
#include "phaseview/PhaseViewLayout.h"
#include "platform/Paths.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>

namespace reelhouse {
namespace {

// Sets as many columns as there are texts; any later columns keep their text.
void setRowTexts(QTreeWidgetItem& row, const QStringList& texts) {
    for (int column = 0; column < texts.size(); ++column)
        row.setText(column, texts[column]);
}

// EndMark, and any value outside the cases, gives an empty text.
QString FunctionText(CommandFunction function) {
    switch (function) {
    case CommandFunction::Pitch:
        return QStringLiteral("PITCH");
    case CommandFunction::Volume:
        return QStringLiteral("VOLUME");
    case CommandFunction::Balance:
        return QStringLiteral("BALANCE");
    case CommandFunction::ChannelMode:
        return QStringLiteral("Panswap");
    case CommandFunction::EndMark:
        break;
    }
    return {};
}

QString ChannelModeText(int mode) {
    // Modes 0-3 have names; any other value shows as an empty text.
    static const QStringList texts{"STEREO", "MONO", "CHANGE", "KARAOKE"};
    return mode >= 0 && mode < texts.size() ? texts[mode] : QString();
}

// A slider's action as the scroll code the transport understands.
ScrollCode ScrollCodeFor(const QAbstractSlider& slider, int action) {
    // Step, page and end actions map one to one; every other action, such as SliderMove, falls to
    // the default branch.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollCode::LineDown;
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollCode::LineUp;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollCode::PageDown;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollCode::PageUp;
    case QAbstractSlider::SliderToMinimum:
        return ScrollCode::Top;
    case QAbstractSlider::SliderToMaximum:
        return ScrollCode::Bottom;
    default:
        // A drag in progress tracks the thumb; a wheel turn moves it in one go.
        return slider.isSliderDown() ? ScrollCode::ThumbTrack : ScrollCode::ThumbPosition;
    }
}

bool IsPageCode(ScrollCode code) {
    return code == ScrollCode::PageUp || code == ScrollCode::PageDown;
}

} // namespace

CMainFrameView::CMainFrameView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("phaseView"));
    // Controls are created and their own buttons wired first; the transport buttons are wired only
    // once AttachSession supplies a transport.
    c_ = CreatePhaseViewControls(*this);
    connectControls();
}

CMainFrameView::~CMainFrameView() = default;

void CMainFrameView::AttachSession(CassetteSession& session) {
    // The view keeps pointers into the session, so the session must outlive the view's use of
    // them; the index model reads its rows directly from state_->index.
    state_ = &session.state();
    loader_ = &session.loader();
    transport_ = &session.transport();
    editor_ = &session.indexEditor();
    c_.indexModel->SetItems(&state_->index);
    connectTransport();
}

void CMainFrameView::SetSettings(IniFile& settingsFile,
                                 std::function<QString()> cassetteVisualFolder) {
    settingsFile_ = &settingsFile;
    cassetteVisualFolder_ = std::move(cassetteVisualFolder);
}

bool CMainFrameView::graphReadable() const {
    // False before AttachSession, while state_ is null.
    return state_ && state_->graphReadable();
}

void CMainFrameView::connectControls() {
    connect(c_.newLocator, &QPushButton::clicked, this, &CMainFrameView::BeginNewIndexItem);
    connect(c_.writeLocator, &QPushButton::clicked, this, &CMainFrameView::CommitIndexItem);
    connect(c_.cancelLocator, &QPushButton::clicked, this, &CMainFrameView::CancelIndexItem);
    connect(c_.indexList, &QTreeView::doubleClicked, this, &CMainFrameView::GoToIndexItem);
    connect(c_.indexList, &QTreeView::customContextMenuRequested, this,
            &CMainFrameView::onIndexContextMenu);
    // A row becomes selected and focused by a click, the arrow keys or the program.
    QItemSelectionModel* indexSelection = c_.indexList->selectionModel();
    // Both signals go to onIndexRowSelected, and a single click can emit both.
    connect(indexSelection, &QItemSelectionModel::currentRowChanged, this,
            &CMainFrameView::onIndexRowSelected);
    connect(indexSelection, &QItemSelectionModel::selectionChanged, this,
            &CMainFrameView::onIndexRowSelected);
    connect(c_.commandsList, &QTreeWidget::itemDoubleClicked, this, &CMainFrameView::GoToCommand);
    connect(c_.commandsList, &QTreeWidget::customContextMenuRequested, this,
            &CMainFrameView::onCommandContextMenu);
    connect(c_.linksList, &QTreeWidget::customContextMenuRequested, this,
            &CMainFrameView::onLinkContextMenu);
    connect(c_.linksList, &QTreeWidget::itemDoubleClicked, this,
            &CMainFrameView::onLinkDoubleClicked);
    connect(c_.chooseCommonPath, &QPushButton::clicked, this, &CMainFrameView::ChooseCommonPath);
    const std::pair<QPushButton*, DocumentButton> documents[] = {
        {c_.cassetteImage, DocumentButton::CassetteImage},
        {c_.cassetteDocument, DocumentButton::CassetteDocument},
        {c_.sideImage, DocumentButton::SideImage},
        {c_.sideDocument, DocumentButton::SideDocument}};
    for (const auto& [button, which] : documents)
        connect(button, &QPushButton::clicked, this,
                [this, which = which] { OpenDocument(which); });
    // The document buttons start disabled; showCassette and showSide enable them according to what
    // the loaded cassette has.
    for (QPushButton* button :
         {c_.cassetteImage, c_.cassetteDocument, c_.sideImage, c_.sideDocument})
        button->setEnabled(false);
}

void CMainFrameView::connectTransport() {
    Transport& t = *transport_;
    // The lambdas capture the transport by reference, so the session's transport must outlive
    // these connections.
    connect(c_.play, &QPushButton::clicked, this, [&t] { t.Play(); });
    connect(c_.stop, &QPushButton::clicked, this, [&t] { t.Stop(); });
    connect(c_.rewind, &QPushButton::clicked, this, [&t] { t.Rewind(); });
    const MediaTime steps[3] = {kSkip3Minutes, kSkip30Seconds, kSkip5Seconds};
    // skipBack[i] uses steps[i] and skipForward[i] uses steps[2 - i]: skipBack[0] skips 3 minutes
    // back, skipForward[0] skips 5 seconds forward and skipForward[2] skips 3 minutes, so the two
    // rows run in opposite order.
    for (int i = 0; i < 3; ++i) {
        const MediaTime back = steps[i];
        const MediaTime forward = steps[2 - i];
        connect(c_.skipBack[i], &QPushButton::clicked, this, [&t, back] { t.SkipBack(back); });
        connect(c_.skipForward[i], &QPushButton::clicked, this,
                [&t, forward] { t.SkipForward(forward); });
    }
    connect(c_.writeBeginning, &QPushButton::clicked, this, [&t] { t.WriteBeginning(); });
    connect(c_.resetBeginning, &QPushButton::clicked, this, [&t] { t.ResetBeginning(); });
    connect(c_.writeEnd, &QPushButton::clicked, this, [&t] { t.WriteEnd(); });
    connect(c_.resetEnd, &QPushButton::clicked, this, [&t] { t.ResetEnd(); });
    connect(c_.volumeReset, &QPushButton::clicked, this, [&t] { t.ResetVolume(); });
    connect(c_.pitchReset, &QPushButton::clicked, this, [&t] { t.ResetPitch(); });
    connect(c_.balanceCenter, &QPushButton::clicked, this, [&t] { t.CenterBalance(); });
    // The write buttons send the slider's current value as the command's value.
    connect(c_.volumeWrite, &QPushButton::clicked, this,
            [this, &t] { t.WriteTimedCommand(CommandFunction::Volume, c_.volumeSlider->value()); });
    connect(c_.pitchWrite, &QPushButton::clicked, this,
            [this, &t] { t.WriteTimedCommand(CommandFunction::Pitch, c_.pitchSlider->value()); });
    connect(c_.balanceWrite, &QPushButton::clicked, this, [this, &t] {
        t.WriteTimedCommand(CommandFunction::Balance, c_.balanceSlider->value());
    });
    connect(c_.channels, &QButtonGroup::idClicked, this, [&t](int id) { t.OnChannelButton(id); });
    connect(c_.reverse, &QButtonGroup::idClicked, this,
            [&t](int id) { t.SetReverseMode(ReverseMode(id)); });
    connect(c_.sides, &QButtonGroup::idClicked, this, [&t](int id) { t.SelectSide(id); });
    connect(c_.audioFiles, &QListWidget::currentRowChanged, this,
            &CMainFrameView::onAudioFileChosen);

    connect(c_.timeSlider, &QAbstractSlider::actionTriggered, this,
            &CMainFrameView::onTimeSliderAction);
    connect(c_.timeSlider, &QAbstractSlider::sliderReleased, this, [this, &t] {
        // On release the final position is sent as ThumbPosition and then as EndTrack, closing the
        // drag that actionTriggered reported as ThumbTrack.
        t.OnTimeSliderScroll(ScrollCode::ThumbPosition, c_.timeSlider->sliderPosition());
        t.OnTimeSliderScroll(ScrollCode::EndTrack, c_.timeSlider->sliderPosition());
    });
    connectLevelSlider(c_.pitchSlider, LevelSlider::Pitch);
    connectLevelSlider(c_.volumeSlider, LevelSlider::Volume);
    connectLevelSlider(c_.balanceSlider, LevelSlider::Balance);
}

void CMainFrameView::connectLevelSlider(QSlider* slider, LevelSlider which) {
    // Level sliders report each action and a final ThumbPosition on release, without an EndTrack.
    connect(slider, &QAbstractSlider::actionTriggered, this, [this, slider, which](int action) {
        transport_->OnLevelSliderScroll(which, ScrollCodeFor(*slider, action),
                                        slider->sliderPosition());
    });
    connect(slider, &QAbstractSlider::sliderReleased, this, [this, slider, which] {
        transport_->OnLevelSliderScroll(which, ScrollCode::ThumbPosition, slider->sliderPosition());
    });
}

void CMainFrameView::onTimeSliderAction(int action) {
    CTimeSlider& slider = *c_.timeSlider;
    const ScrollCode code = ScrollCodeFor(slider, action);
    std::optional<Transport::PageClick> click;
    // A page action carries a click position only while the cursor is over the slider, so a page
    // step from the keyboard with the mouse elsewhere passes no click.
    if (IsPageCode(code)) {
        const QPoint mouse = slider.mapFromGlobal(QCursor::pos());
        if (slider.rect().contains(mouse))
            click = Transport::PageClick{mouse.x(), slider.width()};
    }
    // At actionTriggered, Qt has already moved sliderPosition to where the action leads, while
    // value still holds the old position.
    transport_->OnTimeSliderScroll(code, slider.sliderPosition(), click);
}

void CMainFrameView::onAudioFileChosen(int row) {
    // Ignores the list's own changes while the view refills it, the row -1 of a cleared list, and
    // the file that is already current.
    if (fillingAudioFiles_ || !engineReady() || row < 0 || row == state_->currentAudioFile)
        return;
    transport_->SelectAudioFile(row);
}

// --- Phase layout -------------------------------------------------------------------------

void CMainFrameView::setGroupVisible(const std::vector<QWidget*>& group, bool visible) {
    for (QWidget* widget : group)
        widget->setVisible(visible);
}

void CMainFrameView::ApplyPhaseLayout(WorkPhase phase) {
    // When leaving index creation, the live column widths are saved first, because
    // applyIndexWidths below replaces them with the testing widths.
    if (layoutApplied_ && shownPhase_ == WorkPhase::IndexCreation &&
        phase != WorkPhase::IndexCreation)
        keepIndexCreationWidths();
    const bool commands = phase == WorkPhase::PitchAdjust;
    const bool indexing = phase == WorkPhase::IndexCreation;
    // Commands show only in pitch adjust, cassette controls hide only in index creation, the index
    // group hides only in pitch adjust, and the editor keys show only in index creation.
    setGroupVisible(c_.commandsGroup, commands);
    setGroupVisible(c_.cassetteGroup, !indexing);
    setGroupVisible(c_.indexGroup, !commands);
    setGroupVisible(c_.editorKeysGroup, indexing);

    c_.indexList->setGeometry(indexing ? layout::kIndexListIndexing : layout::kIndexListTesting);
    QRect note = c_.note->geometry();
    // The note is narrowed in both editing phases and wide otherwise; only its width changes.
    note.setWidth(commands || indexing ? layout::kNoteWidthEditing : layout::kNoteWidthWide);
    c_.note->setGeometry(note);
    applyIndexWidths(indexing ? indexCreationWidths_ : layout::kTestingIndexWidths);

    shownPhase_ = phase;
    layoutApplied_ = true;
    // editor_ is null until AttachSession, so the layout can be applied before a session exists.
    if (editor_)
        editor_->ShowPhase(phase);
}

QList<int> CMainFrameView::IndexCreationWidths() const {
    // While index creation is on screen, the live widths are read from the list; otherwise the
    // saved ones are returned.
    if (layoutApplied_ && shownPhase_ == WorkPhase::IndexCreation) {
        QList<int> widths;
        for (int column = 0; column < kIndexColumns.size(); ++column)
            widths << c_.indexList->columnWidth(column);
        return widths;
    }
    return indexCreationWidths_;
}

void CMainFrameView::SetIndexCreationWidths(const QList<int>& widths) {
    indexCreationWidths_ = widths;
    // In other phases the widths are only stored; ApplyPhaseLayout applies them when index
    // creation is entered.
    if (layoutApplied_ && shownPhase_ == WorkPhase::IndexCreation)
        applyIndexWidths(widths);
}

void CMainFrameView::keepIndexCreationWidths() {
    indexCreationWidths_ = IndexCreationWidths();
}

void CMainFrameView::applyIndexWidths(const QList<int>& widths) {
    // Stops at the shorter of widths and kIndexColumns, so a short list leaves the later columns
    // at their present width and extra entries are ignored.
    for (int column = 0; column < widths.size() && column < kIndexColumns.size(); ++column)
        c_.indexList->setColumnWidth(column, widths[column]);
}

void CMainFrameView::ShowCommonPath(const QString& storedPath) {
    // The stored form is kept and returned by commonPathText; the label shows only its display
    // form.
    commonPathStored_ = storedPath;
    c_.commonPath->setText(DisplayPath(storedPath));
}

QString CMainFrameView::commonPathText() const {
    return commonPathStored_;
}

void CMainFrameView::MarkReverseMode(ReverseMode mode) {
    // A mode with no button in the group is ignored.
    if (QAbstractButton* button = c_.reverse->button(int(mode)))
        button->setChecked(true);
}

// --- CassetteView ---------------------------------------------------------------------------

void CMainFrameView::showCassette(const QString& title, bool hasImage, bool hasDocument,
                                  const QString& fileName) {
    c_.cassetteTitle->setText(title);
    c_.cassetteImage->setEnabled(hasImage);
    c_.cassetteDocument->setEnabled(hasDocument);
    c_.cassetteFileName->setText(fileName);
}

void CMainFrameView::showSide(const QString& title, bool hasImage, bool hasDocument) {
    c_.sideTitle->setText(title);
    c_.sideImage->setEnabled(hasImage);
    c_.sideDocument->setEnabled(hasDocument);
}

void CMainFrameView::markSideButton(int side) {
    // Sides 0 and 1 check their button; any other value clears both.
    if (side == 0 || side == 1) {
        c_.sides->button(side)->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the two unchecks and then restored.
    c_.sides->setExclusive(false);
    c_.sideA->setChecked(false);
    c_.sideB->setChecked(false);
    c_.sides->setExclusive(true);
}

void CMainFrameView::clearAudioFiles() {
    // fillingAudioFiles_ makes onAudioFileChosen ignore the currentRowChanged signals that clear,
    // append and selectAudioFile emit.
    fillingAudioFiles_ = true;
    c_.audioFiles->clear();
    fillingAudioFiles_ = false;
}

bool CMainFrameView::appendAudioFile(const QString& name, const QString& storedPath) {
    fillingAudioFiles_ = true;
    auto* row = new QListWidgetItem(name, c_.audioFiles);
    // The stored path goes into the row's data and its tooltip; the row's text is the name given.
    row->setData(Qt::UserRole, storedPath);
    row->setToolTip(storedPath);
    fillingAudioFiles_ = false;
    return true;
}

void CMainFrameView::selectAudioFile(int row) {
    fillingAudioFiles_ = true;
    c_.audioFiles->setCurrentRow(row);
    fillingAudioFiles_ = false;
}

// --- CommandListView ------------------------------------------------------------------------

void CMainFrameView::insertCommandRow(int row, const TimedCommand& command) {
    auto* rowItem = new QTreeWidgetItem;
    const QStringList texts = CommandRowTexts(command);
    setRowTexts(*rowItem, texts);
    for (int column = 0; column < texts.size(); ++column)
        rowItem->setToolTip(column, texts[column]);
    // The time and value columns are right-aligned; column 0 also keeps the time in tenths as a
    // number.
    rowItem->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    rowItem->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    rowItem->setData(0, Qt::UserRole, ToTenths(command.time));
    // row is a position among the top-level rows; removeCommandRow takes the same index.
    c_.commandsList->insertTopLevelItem(row, rowItem);
}

void CMainFrameView::removeCommandRow(int row) {
    delete c_.commandsList->takeTopLevelItem(row);
}

void CMainFrameView::clearCommandRows() {
    c_.commandsList->clear();
}

// --- IndexListView --------------------------------------------------------------------------

void CMainFrameView::resetIndexRows() {
    c_.indexModel->ResetRows();
}

void CMainFrameView::indexRowInserted(int row) {
    c_.indexModel->RowInserted(row);
}

void CMainFrameView::indexRowRemoved(int row) {
    c_.indexModel->RowRemoved(row);
}

void CMainFrameView::indexRowChanged(int row) {
    c_.indexModel->RowChanged(row);
}

void CMainFrameView::selectIndexRow(int row) {
    c_.indexList->selectRow(row);
}

QStringList CMainFrameView::CommandRowTexts(const TimedCommand& command) {
    // Three texts, one per column: the formatted time in tenths, the function name and the value;
    // a ChannelMode value shows as its mode name.
    const QString value = command.function == CommandFunction::ChannelMode
                              ? ChannelModeText(command.value)
                              : QString::number(command.value);
    return {FormatTenths(ToTenths(command.time)), FunctionText(command.function), value};
}

// --- TransportView --------------------------------------------------------------------------

void CMainFrameView::setTimeRange(int maximum, int pageSize) {
    // The slider counts in tenths from 0 to maximum; a single step moves kTimeLineSize and a page
    // moves pageSize.
    c_.timeSlider->setRange(0, maximum);
    c_.timeSlider->setSingleStep(kTimeLineSize);
    c_.timeSlider->setPageStep(pageSize);
}

void CMainFrameView::setTimeSelection(int begin, int end) {
    c_.timeSlider->setSelection(begin, end);
}

void CMainFrameView::setTimeValue(int tenths) {
    c_.timeSlider->setValue(tenths);
}

int CMainFrameView::timeValue() const {
    return c_.timeSlider->value();
}

int CMainFrameView::timeMaximum() const {
    return c_.timeSlider->maximum();
}

void CMainFrameView::showTime(const QString& text) {
    c_.timeLabel->setText(text);
}

void CMainFrameView::showBeginning(const QString& text) {
    c_.beginningLabel->setText(text);
}

void CMainFrameView::showEnd(const QString& text) {
    c_.endLabel->setText(text);
}

QSlider* CMainFrameView::levelSlider(LevelSlider which) const {
    // Balance, and any value outside the cases, returns the balance slider.
    switch (which) {
    case LevelSlider::Pitch:
        return c_.pitchSlider;
    case LevelSlider::Volume:
        return c_.volumeSlider;
    case LevelSlider::Balance:
        break;
    }
    return c_.balanceSlider;
}

QLabel* CMainFrameView::levelLabel(LevelSlider which) const {
    // Balance, and any value outside the cases, returns the balance label.
    switch (which) {
    case LevelSlider::Pitch:
        return c_.pitchValue;
    case LevelSlider::Volume:
        return c_.volumeValue;
    case LevelSlider::Balance:
        break;
    }
    return c_.balanceValue;
}

void CMainFrameView::setLevel(LevelSlider slider, int value) {
    levelSlider(slider)->setValue(value);
}

void CMainFrameView::showLevel(LevelSlider slider, const QString& text) {
    levelLabel(slider)->setText(text);
}

void CMainFrameView::markChannelButton(int button) {
    // An id without a button leaves the checked button as it is.
    if (QAbstractButton* radio = c_.channels->button(button))
        radio->setChecked(true);
}

} // namespace reelhouse

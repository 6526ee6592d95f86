// The phase view: the form filling the main frame in which the user plays a cassette side,
// records timed commands and builds the index of the current audio file. It is the loader's,
// the transport's and the index editor's view: it reads and writes its controls and leaves the
// rules to the session.
#pragma once

#include "cassette/Records.h"
#include "phaseview/MarkerTransfer.h"
#include "phaseview/PhaseViewControls.h"
#include "platform/IniFile.h"
#include "session/CassetteSession.h"
#include "session/LinkEditing.h"

#include <QList>
#include <QWidget>
#include <functional>

class QMenu;

namespace reelhouse {

// The places a document button opens.
enum class DocumentButton { CassetteImage, CassetteDocument, SideImage, SideDocument };

class CMainFrameView : public QWidget,
                       public CassetteView,
                       public CommandListView,
                       public IndexListView,
                       public IndexEditorView,
                       public TransportView {
    Q_OBJECT
public:
    explicit CMainFrameView(QWidget* parent = nullptr);
    ~CMainFrameView() override;

    PhaseViewControls& controls() { return c_; }

    // The loaded state, its loader and its transport; the view's commands do nothing before.
    void AttachSession(CassetteSession& session);
    // The settings file (COMMON PATH is read and written there at once) and the cassette visual
    // data folder as a stored path (for side images written as '>' NAME).
    void SetSettings(IniFile& settingsFile, std::function<QString()> cassetteVisualFolder);

    // Shows the control groups of a phase and places the index list and NOTE field. The widths
    // the index list had while indexing are kept before leaving IndexCreation.
    void ApplyPhaseLayout(WorkPhase phase);
    WorkPhase shownPhase() const { return shownPhase_; }

    // The index list widths of the IndexCreation phase (settings section listindex): read at
    // start, kept when IndexCreation is left, taken from the list while it is shown.
    QList<int> IndexCreationWidths() const;
    void SetIndexCreationWidths(const QList<int>& widths);

    // The COMMON PATH field (shown as the user reads paths; commonPathText is the stored form),
    // the "..." button's procedure (shared with the menu "COMMON PATH...") and the extension
    // dialog of the menu "COMMON PATH 拡張...".
    void ShowCommonPath(const QString& storedPath);
    QString commonPathText() const;
    void ChooseCommonPath();
    void EditCommonPathExtensions();
    // The reverse-mode radio buttons.
    void MarkReverseMode(ReverseMode mode);

    // Index editor: the session's IndexEditor on the selected row.
    void BeginNewIndexItem();
    void BeginEditIndexItem();
    void CommitIndexItem();
    void CancelIndexItem();
    void GoToIndexItem();
    void RetimeIndexItem();
    void DeleteIndexItem();
    // The current audio file's index to and from CUE sheets and Audacity labels.
    void ExportMarkers(MarkerFormat format);
    void ImportMarkers(MarkerFormat format);
    void UpdateEditorEnabling();
    void ClearIndexEditor();
    void FillIndexEditor(const IndexItem& item);
    // The CHANNELS and STATE choices last written (settings combochannels, combostate).
    int lastChannels() const;
    int lastState() const;
    void SetLastChoices(int channels, int state);
    // The editor's links: the stored texts of the existing-link rows, in list order.
    QStringList EditorLinks() const;
    int selectedLinkRow() const { return selectedLinkRow_; }

    // Commands list.
    void GoToCommand();
    void DeleteCommand();

    // The document buttons: open the file with the desktop's program.
    void OpenDocument(DocumentButton which);

    // Pop-up menus as they are shown on a right click (the caller owns them).
    QMenu* CreateCommandPopup();
    QMenu* CreateIndexPopup();
    QMenu* CreateLinkPopup();
    void DeleteSelectedLink();

    // Links: a new link inserted before the selected link row (before " NEW LINK " when none
    // is selected), and the selected link followed. The folder the link file dialog remembers
    // (settings openfile/link, stored form) is the application's.
    void CreateLink();
    void FollowLink();
    void SetLinkFolder(QString* storedFolder) { linkFolder_ = storedFolder; }

    // Row texts.
    static QStringList CommandRowTexts(const TimedCommand& command);

    // A links-list row: 1 (existing link) or 0 (" NEW LINK ") in Qt::UserRole, the link's
    // stored text in kStoredLinkRole; the row shows the link as the user reads it.
    static constexpr int kStoredLinkRole = Qt::UserRole + 1;
    static constexpr int kExistingLink = 1;
    static constexpr int kNewLinkRow = 0;
    static inline const QString kNewLinkText = QStringLiteral(" NEW LINK ");

    // CassetteView
    void showCassette(const QString& title, bool hasImage, bool hasDocument,
                      const QString& fileName) override;
    void showSide(const QString& title, bool hasImage, bool hasDocument) override;
    void markSideButton(int side) override;
    void clearAudioFiles() override;
    bool appendAudioFile(const QString& name, const QString& storedPath) override;
    void selectAudioFile(int row) override;
    // CommandListView
    void insertCommandRow(int row, const TimedCommand& command) override;
    void removeCommandRow(int row) override;
    void clearCommandRows() override;
    // IndexListView
    void resetIndexRows() override;
    void indexRowInserted(int row) override;
    void indexRowRemoved(int row) override;
    void indexRowChanged(int row) override;
    void selectIndexRow(int row) override;
    // IndexEditorView
    void showEditorFields(const IndexEditorFields& fields) override;
    IndexEditorFields editorFields() const override;
    void appendNewLinkRow() override;
    void setLinksGrey(bool grey) override;
    void showLocatorTime(const QString& text) override;
    void enableEditor(const IndexEditorEnabling& enabling) override;
    void focusArtist() override;
    void focusIndexList() override;
    // TransportView
    void setTimeRange(int maximum, int pageSize) override;
    void setTimeSelection(int begin, int end) override;
    void setTimeValue(int tenths) override;
    int timeValue() const override;
    int timeMaximum() const override;
    void showTime(const QString& text) override;
    void showBeginning(const QString& text) override;
    void showEnd(const QString& text) override;
    void setLevel(LevelSlider slider, int value) override;
    void showLevel(LevelSlider slider, const QString& text) override;
    void markChannelButton(int button) override;

private:
    void connectControls();
    void connectTransport();
    void connectLevelSlider(QSlider* slider, LevelSlider which);
    void onTimeSliderAction(int action);
    void onIndexContextMenu(const QPoint& pos);
    void onCommandContextMenu(const QPoint& pos);
    void onLinkContextMenu(const QPoint& pos);
    void onLinkDoubleClicked(QTreeWidgetItem* row);
    void insertLinkRow(const QString& link);
    LinkOrigin currentLinkOrigin() const;
    void onAudioFileChosen(int row);

    void addMarkerItems(QMenu& menu);
    bool engineReady() const { return state_ && transport_ && editor_; }
    bool graphReadable() const;
    int selectedIndexRow() const;
    void onIndexRowSelected();
    void keepIndexCreationWidths();
    void applyIndexWidths(const QList<int>& widths);
    void setGroupVisible(const std::vector<QWidget*>& group, bool visible);
    QSlider* levelSlider(LevelSlider which) const;
    QLabel* levelLabel(LevelSlider which) const;

    PhaseViewControls c_;
    LoadedState* state_ = nullptr;
    CassetteLoader* loader_ = nullptr;
    Transport* transport_ = nullptr;
    IndexEditor* editor_ = nullptr;
    IniFile* settingsFile_ = nullptr;
    QString commonPathStored_;
    std::function<QString()> cassetteVisualFolder_;
    WorkPhase shownPhase_ = WorkPhase::PitchAdjust;
    bool layoutApplied_ = false;
    QList<int> indexCreationWidths_{60, 100, 100, 70, 70, 100, 50};
    int selectedLinkRow_ = -1;
    QString* linkFolder_ = nullptr;
    bool fillingAudioFiles_ = false;
    bool trackingTime_ = false;
};

} // namespace reelhouse

// A test double of every view the engine talks to: it records what it is told and behaves like
// the real controls where the engine reads them back (the TIME slider keeps its value inside
// its range). Header-only; link reelhouse_session.
#pragma once

#include "session/CassetteSession.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <functional>
#include <map>

namespace reelhouse::testing {

// One object implements all seven view interfaces, so every call the engine makes lands in the
// public fields below, whichever view it goes through. Tests read those fields and may set them
// before acting.
class RecordingViews : public CassetteView,
                       public CommandListView,
                       public IndexListView,
                       public IndexEditorView,
                       public TransportView,
                       public DeckNotices,
                       public FrameRequests {
public:
    // Passes this same object as each of the seven views, so one instance shows the effects on
    // every view.
    SessionViews views() { return SessionViews{*this, *this, *this, *this, *this, *this, *this}; }

    // CassetteView
    void showCassette(const QString& title, bool hasImage, bool hasDocument,
                      const QString& fileName) override {
        cassetteTitle = title;
        cassetteImage = hasImage;
        cassetteDocument = hasDocument;
        cassetteFileName = fileName;
        // The log keeps only the order of the cassette, side and side-button calls; their
        // arguments are kept in the fields.
        log << "showCassette";
    }
    void showSide(const QString& title, bool hasImage, bool hasDocument) override {
        sideTitle = title;
        sideImage = hasImage;
        sideDocument = hasDocument;
        log << "showSide";
    }
    void markSideButton(int side) override {
        markedSide = side;
        log << QStringLiteral("markSide %1").arg(side);
    }
    // Clearing also sets the selection back to -1, the same value it has after construction.
    void clearAudioFiles() override {
        audioFileNames.clear();
        audioFilePaths.clear();
        selectedAudioFile = -1;
    }
    bool appendAudioFile(const QString& name, const QString& storedPath) override {
        // Refuses and returns false once audioFileCapacity names are held. With a capacity of 2,
        // the third append fails and the list keeps two rows. The default of INT_MAX never
        // refuses.
        if (audioFileNames.size() >= audioFileCapacity) {
            return false;
        }
        audioFileNames << name;
        audioFilePaths << storedPath;
        return true;
    }
    void selectAudioFile(int row) override { selectedAudioFile = row; }

    // CommandListView
    void insertCommandRow(int row, const TimedCommand& command) override {
        // QList::insert at a row equal to the size appends, so the rows follow whatever order the
        // engine inserts them in.
        commandRows.insert(row, command);
    }
    void removeCommandRow(int row) override { commandRows.removeAt(row); }
    void clearCommandRows() override { commandRows.clear(); }

    // IndexListView: the rows mirror the watched list (the loaded state's index) as the
    // notifications say it changed, so a missed notification shows as a difference.
    void resetIndexRows() override {
        // Copies the whole watched list, or leaves no rows when indexSource is null, and clears
        // the selection as a rebuilt control would.
        indexRows = indexSource ? indexSource->items() : QList<IndexItem>();
        selectedIndexRow = -1;
        indexLog << QStringLiteral("reset");
    }
    void indexRowInserted(int row) override {
        // Reads the new row from indexSource. indexSource must therefore be set, and must already
        // hold the item at that row when the engine sends the notification.
        indexRows.insert(row, indexSource->at(row));
        indexLog << QStringLiteral("insert %1").arg(row);
    }
    void indexRowRemoved(int row) override {
        indexRows.removeAt(row);
        // Only removing the selected row itself clears the selection; a selection below it keeps
        // its old number.
        if (selectedIndexRow == row) {
            selectedIndexRow = -1;
        }
        indexLog << QStringLiteral("remove %1").arg(row);
    }
    void indexRowChanged(int row) override {
        // Reads just this one row again from the watched list.
        indexRows[row] = indexSource->at(row);
        indexLog << QStringLiteral("change %1").arg(row);
    }
    void selectIndexRow(int row) override { selectedIndexRow = row; }

    // IndexEditorView: the fields behave like the controls (the links list's " NEW LINK " row
    // is not a link).
    void showEditorFields(const IndexEditorFields& fields) override {
        // A new set of fields rebuilds the links list, so the count of " NEW LINK " rows starts
        // again from zero; editorShows counts every showing.
        shownFields = fields;
        newLinkRows = 0;
        ++editorShows;
    }
    // Returns shownFields, so whatever a test wrote into it reads back as if it had been typed
    // into the controls.
    IndexEditorFields editorFields() const override { return shownFields; }
    void appendNewLinkRow() override { ++newLinkRows; }
    void setLinksGrey(bool grey) override { linksGrey = grey; }
    void showLocatorTime(const QString& text) override { locatorTime = text; }
    void enableEditor(const IndexEditorEnabling& enabling) override { editorEnabling = enabling; }
    void focusArtist() override { focus = QStringLiteral("artist"); }
    void focusIndexList() override { focus = QStringLiteral("indexList"); }

    // TransportView
    void setTimeRange(int maximum, int pageSize) override {
        timeMax = maximum;
        timePage = pageSize;
        // A new range pulls the current value inside it. A value of 50 with a new maximum of 30
        // becomes 30, and a negative maximum gives 0.
        timeValue_ = std::clamp(timeValue_, 0, std::max(0, timeMax));
    }
    void setTimeSelection(int begin, int end) override {
        selectionBegin = begin;
        selectionEnd = end;
    }
    void setTimeValue(int tenths) override {
        // Clamped as a slider would clamp it: with timeMax at 100, 150 becomes 100 and -5 becomes
        // 0. timeMoves counts every call, even when the value does not change.
        timeValue_ = std::clamp(tenths, 0, std::max(0, timeMax));
        ++timeMoves;
    }
    int timeValue() const override { return timeValue_; }
    int timeMaximum() const override { return timeMax; }
    void showTime(const QString& text) override { timeText = text; }
    void showBeginning(const QString& text) override { beginningText = text; }
    void showEnd(const QString& text) override { endText = text; }
    void setLevel(LevelSlider slider, int value) override {
        levels[slider] = value;
        // When a test has set onSetLevel, it runs at the moment a level is set, after the value
        // has been recorded.
        if (onSetLevel) {
            onSetLevel(slider, value);
        }
    }
    void showLevel(LevelSlider slider, const QString& text) override { levelTexts[slider] = text; }
    void markChannelButton(int button) override { channelButton = button; }

    // DeckNotices
    void refreshDeck() override { deck << "refresh"; }
    void refreshDeckUnlessIndexListShown() override { deck << "refreshUnlessIndexList"; }
    void followPosition() override { ++deckFollows; }
    void refillIndexList() override { deck << "refillIndexList"; }
    void playbackStarted() override { deck << "playbackStarted"; }
    void playbackEnded() override { deck << "playbackEnded"; }

    // FrameRequests
    void setWaitCursor(bool on) override { waitCursorDepth += on ? 1 : -1; }
    void applyWorkPhase(WorkPhase phase) override { phaseRequests << phase; }
    void requestClose() override { ++closeRequests; }
    void pressPlay() override { ++playPresses; }
    void raiseVideoWindow() override { ++videoRaises; }
    void dubbingPlaybackFinished() override { ++dubbingNotices; }

    QString cassetteTitle, cassetteFileName, sideTitle;
    bool cassetteImage = false, cassetteDocument = false, sideImage = false, sideDocument = false;
    // Stays -2 until the first markSideButton call.
    int markedSide = -2;
    QStringList audioFileNames, audioFilePaths;
    int selectedAudioFile = -1;
    int audioFileCapacity = INT_MAX;

    QList<TimedCommand> commandRows;
    // Not owned. Points at the list that the index notifications describe, and must be set before
    // any insert or change is reported.
    const IndexList* indexSource = nullptr;
    QList<IndexItem> indexRows;
    QStringList indexLog;
    int selectedIndexRow = -1;

    IndexEditorFields shownFields; // what the fields show; a test types into it
    int editorShows = 0;
    int newLinkRows = 0;
    bool linksGrey = false;
    QString locatorTime;
    IndexEditorEnabling editorEnabling;
    QString focus;

    // Starts at the range the slider has before any cassette loads, so clamping works even before
    // setTimeRange is called.
    int timeMax = kTimeRangeBeforeLoading;
    int timePage = 10;
    // Carries an underscore because timeValue() is the override that reads it.
    int timeValue_ = 0;
    int timeMoves = 0;
    int selectionBegin = -1, selectionEnd = -1;
    QString timeText, beginningText, endText;
    // A slider has an entry here only after its first setLevel.
    std::map<LevelSlider, int> levels;
    std::map<LevelSlider, QString> levelTexts;
    std::function<void(LevelSlider, int)> onSetLevel;
    int channelButton = -1;

    QStringList deck;
    int deckFollows = 0;

    int waitCursorDepth = 0;
    QList<WorkPhase> phaseRequests;
    int closeRequests = 0;
    int playPresses = 0;
    int videoRaises = 0;
    int dubbingNotices = 0;

    QStringList log;
};

} // namespace reelhouse::testing

// The interfaces the windows implement for the loaded cassette: what loading and the transport
// show, and what they ask of the main frame. The session talks to the windows only through
// these, so its rules are tested with recording views and no widget.
#pragma once

#include "cassette/Records.h"

#include <QString>
#include <QStringList>

namespace reelhouse {

enum class LevelSlider { Pitch, Volume, Balance };

// The phase view's transport controls.
class TransportView {
public:
    virtual ~TransportView() = default;
    // TIME slider.
    virtual void setTimeRange(int maximum, int pageSize) = 0; // minimum 0, line size 5
    virtual void setTimeSelection(int begin, int end) = 0;    // shows BEGINNING...END
    virtual void setTimeValue(int tenths) = 0;
    virtual int timeValue() const = 0;
    virtual int timeMaximum() const = 0;
    // Labels: the time beside the TIME slider, the BEGINNING and END texts. Empty text
    // empties them.
    virtual void showTime(const QString& text) = 0;
    virtual void showBeginning(const QString& text) = 0;
    virtual void showEnd(const QString& text) = 0;
    // PITCH, VOLUME and BALANCE sliders and their value labels.
    virtual void setLevel(LevelSlider slider, int value) = 0;
    virtual void showLevel(LevelSlider slider, const QString& text) = 0;
    // Marks STEREO (0), MONO (1) or CHANGE (2).
    virtual void markChannelButton(int button) = 0;
};

// What loading tells the phase view about the cassette and its side.
class CassetteView {
public:
    virtual ~CassetteView() = default;
    // CASSETTE TITLE, CASSETTE IMAGE and CASSETTE DOCUMENT enabled, CASSETTEFILE NAME.
    virtual void showCassette(const QString& title, bool hasImage, bool hasDocument,
                              const QString& fileName) = 0;
    // SIDE TITLE, SIDE IMAGE and SIDE DOCUMENT enabled.
    virtual void showSide(const QString& title, bool hasImage, bool hasDocument) = 0;
    // Checks side button "A" (0) or "B" (1); -1 clears both.
    virtual void markSideButton(int side) = 0;
    // The AUDIO FILES list.
    virtual void clearAudioFiles() = 0;
    // False when the row cannot be added.
    virtual bool appendAudioFile(const QString& name, const QString& storedPath) = 0;
    virtual void selectAudioFile(int row) = 0;
};

// The commands list: one row per TimedCommand, in the list's order.
class CommandListView {
public:
    virtual ~CommandListView() = default;
    virtual void insertCommandRow(int row, const TimedCommand& command) = 0;
    virtual void removeCommandRow(int row) = 0;
    virtual void clearCommandRows() = 0;
};

// The index list: one row per IndexItem of the loaded state's index, in the list's order. The
// view shows the state's items itself; the session tells it which rows changed, after the
// change.
class IndexListView {
public:
    virtual ~IndexListView() = default;
    // The whole list was replaced (read from a file, or emptied).
    virtual void resetIndexRows() = 0;
    virtual void indexRowInserted(int row) = 0;
    virtual void indexRowRemoved(int row) = 0;
    // Every column of the row may show another text.
    virtual void indexRowChanged(int row) = 0;
    // Selects, focuses and scrolls to the row.
    virtual void selectIndexRow(int row) = 0;
};

// What the index editor's fields hold: ARTIST, TITLE, NOTE, the CHANNELS and STATE choices and
// the links list's existing links in list order.
struct IndexEditorFields {
    QString artist;
    QString title;
    QString note;
    int channels = 0;
    int state = 0;
    QStringList links;

    friend bool operator==(const IndexEditorFields&, const IndexEditorFields&) = default;
};

// Which of the index editor's controls can be used.
struct IndexEditorEnabling {
    bool newLocator = true; // NEW LOCATOR >>
    // The locator time label, CHANNELS, STATE, >> WRITE LOCATOR and >> CANCEL LOCATOR.
    bool editing = false;
    // The ARTIST, TITLE, NOTE and LINKS captions, the links list and the three text fields.
    bool fields = true;
    bool textReadOnly = true; // the three text fields

    friend bool operator==(const IndexEditorEnabling&, const IndexEditorEnabling&) = default;
};

// The index editor's controls.
class IndexEditorView {
public:
    virtual ~IndexEditorView() = default;
    // Shows the fields; the links list holds the fields' links, each marked as an existing
    // link, and no link row is selected.
    virtual void showEditorFields(const IndexEditorFields& fields) = 0;
    virtual IndexEditorFields editorFields() const = 0;
    // Adds the " NEW LINK " row at the end of the links list.
    virtual void appendNewLinkRow() = 0;
    // The links list drawn in the grey-text colour, or in the window-text colour.
    virtual void setLinksGrey(bool grey) = 0;
    virtual void showLocatorTime(const QString& text) = 0;
    virtual void enableEditor(const IndexEditorEnabling& enabling) = 0;
    // Keyboard focus: the caret in ARTIST, or the index list.
    virtual void focusArtist() = 0;
    virtual void focusIndexList() = 0;
};

// Notices for the deck window of the visual phase; each does nothing when there is no deck.
class DeckNotices {
public:
    virtual ~DeckNotices() = default;
    // Redraws the deck for the loaded cassette (side buttons, cassette picture).
    virtual void refreshDeck() = 0;
    // As refreshDeck, unless the deck's index list is shown.
    virtual void refreshDeckUnlessIndexListShown() = 0;
    // The deck's index list follows the current position.
    virtual void followPosition() = 0;
    // The deck's index list is refilled with the items of every audio file of the side.
    virtual void refillIndexList() = 0;
    // Playback started from a start-up command: the deck shows its playing display.
    virtual void playbackStarted() = 0;
    // Playback really ended: index list hidden, deck redrawn, PLAY switch released, and the
    // shutdown after playback when the deck's setting asks for it.
    virtual void playbackEnded() = 0;
};

// Requests to the main frame.
class FrameRequests {
public:
    virtual ~FrameRequests() = default;
    virtual void setWaitCursor(bool on) = 0;
    // Marks the work phase in the menu (the phase is already set) and applies its layout.
    virtual void applyWorkPhase(WorkPhase phase) = 0;
    // Asks the main window to close (posted; the program ends through its close path).
    virtual void requestClose() = 0;
    // Presses PLAY (posted, as the PLAY button's command).
    virtual void pressPlay() = 0;
    // Restores and raises the video window when it is shown.
    virtual void raiseVideoWindow() = 0;
    // Tells an open dubbing dialog that playback has finished.
    virtual void dubbingPlaybackFinished() = 0;
};

struct SessionViews {
    CassetteView& cassette;
    CommandListView& commands;
    IndexListView& index;
    IndexEditorView& editor;
    TransportView& transport;
    DeckNotices& deck;
    FrameRequests& frame;
};

} // namespace reelhouse

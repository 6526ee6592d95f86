// What the deck window needs of the program around it: the loaded cassette, the settings of the
// visual phase, and the main frame's commands. The main frame implements it; the deck never
// reaches a window above it.
#pragma once

#include "session/CassetteSession.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>

namespace reelhouse {

// Section visual of the settings as the deck reads them when it opens or loads a side.
struct DeckOptions {
    QString deckFolder;        // native, resolved
    QString deckFolderSetting; // the setting as stored, for the index list's widths
    QString cassetteFolder;    // native, resolved
    QString defaultCassette;
    int cassetteColor = 0;
    int eject = 0; // 0 main rack, 1 minirack
    int links = 0; // 0 ARTIST / TITLE, 1 the whole link
};

class DeckHost {
public:
    virtual ~DeckHost() = default;

    virtual CassetteSession& session() = 0;
    virtual DeckOptions deckOptions() = 0;

    // Section visual's keys the deck window owns: the VU sensitivity `level`, and the index
    // list's widths `column0`..`column4`, which count only while `last` names the deck folder
    // setting exactly (else the layout's own widths, passed as defaults, are used).
    virtual int deckLevel() = 0;
    virtual std::array<int, 5> deckColumns(const std::array<int, 5>& layoutWidths) = 0;
    virtual void storeDeckLevel(int level) = 0;
    virtual void storeDeckColumns(const std::array<int, 5>& widths) = 0;
    virtual void storeDeckLast() = 0;

    // The main frame's commands, each posted so that it runs after the deck's own handling.
    virtual void requestWorkPhase(WorkPhase phase) = 0;
    virtual void requestClose() = 0;
    virtual void requestShutdown() = 0;
    virtual void requestSearch() = 0;
    // ラックからカセットを選ぶ(&R): the main rack in choose mode.
    virtual void requestMainRackChoice() = 0;
    // The minirack names the main frame keeps, in list order, and the choice from one of them.
    virtual QStringList minirackNames() = 0;
    virtual void chooseFromMinirack(const QString& name) = 0;
    // Follows one link of an index item, as the phase view's links list does.
    virtual void followLink(const QString& link) = 0;

    // The phase view's controls that mirror the deck's switches.
    virtual void setReverseMode(ReverseMode mode) = 0;
    virtual void markSideButton(int side) = 0;
    // PLAY of the phase view, posted.
    virtual void pressPlay() = 0;
};

} // namespace reelhouse

// The main frame's search command (menu インデックス → 検索(&F), and the deck's SEARCH
// switch): the conditions dialog with the settings, then a new result window that searches.
// It keeps at most one result window: the next search destroys it, so does its close box and
// the main window's close.
#pragma once

#include "platform/IniFile.h"
#include "search/CFindResult.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace reelhouse {

struct FindCommandContext {
    IniFile* settings = nullptr;                  // the settings file, section find
    std::function<SearchCollection()> collection; // where to search, as of now
    std::function<void()> stopPlayback;           // before a hit is opened
    QWidget* dialogParent = nullptr;              // the conditions dialog's parent
};

class FindCommand : public QObject {
    Q_OBJECT
public:
    explicit FindCommand(FindCommandContext context, QObject* parent = nullptr);
    ~FindCommand() override;

    // The command: an open result window is destroyed first; the conditions are read from the
    // settings into the dialog; on OK they are written back, and a new result window is shown
    // and asked (posted) to search.
    void Run();
    // Destroys the result window (its layout is written); nothing when there is none.
    void DestroyResultWindow();
    CFindResult* resultWindow() const { return window_; }

private:
    FindCommandContext context_;
    QPointer<CFindResult> window_;
};

} // namespace reelhouse

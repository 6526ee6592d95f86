// The deck's index list: every index item of the current side in a list that covers the deck,
// following playback, jumping to a clicked item, and offering the followed item's links.
#pragma once

#include "visual/CRNOPListCtrl.h"
#include "visual/DeckIndexRows.h"
#include "visual/DeckVisualData.h"

#include <QObject>
#include <array>

namespace reelhouse {

class CFace;
class DeckHost;

class DeckIndexList : public QObject {
    Q_OBJECT
public:
    // Creates the hidden list over the deck with the layout's columns.
    DeckIndexList(CFace& deck, DeckHost& host, const DeckMap& map);
    ~DeckIndexList() override;

    CRNOPListCtrl& list() { return *list_; }
    const QList<DeckIndexRow>& rows() const { return rows_; }
    int listItem() const { return listItem_; }
    bool linksAvailable() const { return linksAvailable_; }
    bool shown() const { return shown_; }

    void Fill();
    void FollowStep();
    void FollowPosition();
    void Show();
    void Hide();
    // The links menu at a global position: one entry per link of the selected row's item.
    void OpenLinksMenu(const QPoint& globalPos);
    // The menu's entry texts for an item, by the links setting (0 ARTIST / TITLE, 1 whole).
    static QStringList LinkMenuTexts(const IndexItem& item, int linksSetting);
    std::array<int, 5> ColumnWidths() const;

private:
    void OnSelectionChanged();
    void Jump(int row);
    void SelectByDeck(int row);
    // Redraws the deck's links switch (posted) when the value changes, or always.
    void SetLinksAvailable(bool available, bool redrawAlways = false);
    int SelectedRow() const;

    CFace& deck_;
    DeckHost& host_;
    CRNOPListCtrl* list_; // a child of the deck window
    QList<DeckIndexRow> rows_;
    int listItem_ = -1;
    bool ignoreNextSelect_ = false;
    bool linksAvailable_ = false;
    bool shown_ = false;
};

} // namespace reelhouse

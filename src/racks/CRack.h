// The main cassette rack window: 12 drawers of 15 places in two rows of six, shown modally in
// one of the three modes. The rack file is held from the opening to the closing; the editing
// modes write it back whole when the window closes.
#pragma once

#include "platform/LockedFile.h"
#include "racks/RackWindow.h"

namespace reelhouse {

class CRack : public RackWindow {
    Q_OBJECT
public:
    static constexpr int kListWidth = 150;

    CRack(RackMode mode, RackEnvironment environment, QWidget* parent = nullptr);
    ~CRack() override;

    static QString CaptionFor(RackMode mode);

    bool Open() override;
    const RackData& rack() const { return rack_; }
    void RenameHeader(int drawer) override;
    // The rack's name, through the name dialog captioned "カセットラック名".
    void RenameRack();

protected:
    QString registerDialogTitle() const override;
    void Write() override;
    // A right click outside the drawers.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateDrawers();

    LockedFile file_;
    RackData rack_;
};

// Opens the rack window modally (through the dialog seam) unless its file fails to open.
void ShowRack(RackMode mode, RackEnvironment environment, QWidget* parent);

} // namespace reelhouse

// What the main rack window (CRack) and a minirack window (CMinirack) share: a modal window of
// drawer lists in one RackMode, whose left and right clicks register, unregister or choose a
// place, and which writes its file once when it closes in the editing modes.
#pragma once

#include "cassette/CommonPath.h"
#include "racks/CListDrawer.h"
#include "racks/RackRecords.h"

#include <QDialog>
#include <functional>

namespace reelhouse {

// What a rack window works with, given by the main frame each time one opens.
struct RackEnvironment {
    QString dataFolder;      // native
    CommonPaths commonPaths; // as the settings file holds them now
    QString* cassetteFolder; // openfile/cassette: the last folder of a cassette file (stored)
    // Loads a cassette file (an absolute stored path) as File > Open does.
    std::function<void(const QString&)> loadCassette;
};

class RackWindow : public QDialog {
    Q_OBJECT
public:
    RackMode mode() const { return mode_; }
    // Opens and reads the file; a failure is told and the window must not be shown.
    virtual bool Open() = 0;
    // The lists in drawer order, and place `index` (drawer * 15 + row) of them.
    const QList<CListDrawer*>& lists() const { return lists_; }

    // A left click on a place, as the table of the modes says.
    void ClickPlace(int index);
    // The right click's pop-up menu item: its text, and what choosing it does.
    QString PlaceMenuText(int index) const;
    void PlaceMenuChosen(int index);
    // Every way out of the window ends here: the file is written once, changed or not.
    void done(int result) override;
    void RegisterInto(int index);
    void Unregister(int index);
    void Choose(int index);

protected:
    RackWindow(RackMode mode, RackEnvironment environment, QWidget* parent);
    ~RackWindow() override;

    // The file dialog's title when registering.
    virtual QString registerDialogTitle() const = 0;
    // Writes the whole record back (a failure is told) and lets the file go.
    virtual void Write() = 0;
    // The places the window shows, in the lists' order; set once the file has been read.
    void setPlaces(QList<SlotData*> places) { places_ = std::move(places); }
    // Makes a list for drawer d with its rows and its click, menu and header connections.
    CListDrawer* addList(int drawer, int places, int width);
    // A right click on drawer d's header in an editing mode: its name through CRenameHeaderDlg.
    virtual void RenameHeader(int drawer) = 0;
    // The file was opened and read in an editing mode: it is written when the window closes.
    void markOpenForEditing() { writeAtClose_ = mode_ != RackMode::Choose; }
    bool editing() const { return mode_ != RackMode::Choose; }
    const RackEnvironment& environment() const { return environment_; }

    // Writes the file when the window closes without having written it yet (the derived
    // window's destructor calls it, so that a window destroyed without closing writes too).
    void WriteIfPending();

private:
    void showPlace(int index);
    void ShowPlaceMenu(int index, const QPoint& globalPosition);

    RackMode mode_;
    RackEnvironment environment_;
    QList<CListDrawer*> lists_;
    QList<SlotData*> places_;
    bool writeAtClose_ = false;
};

} // namespace reelhouse

// A minirack window: the main rack's window with a single list of the minirack's places, headed
// by its display name. The window is named by the minirack's line in index.miniracks.
#pragma once

#include "platform/LockedFile.h"
#include "racks/RackWindow.h"

namespace reelhouse {

class CMinirack : public RackWindow {
    Q_OBJECT
public:
    static constexpr int kListWidth = 200;

    CMinirack(const QString& name, RackMode mode, RackEnvironment environment,
              QWidget* parent = nullptr);
    ~CMinirack() override;

    static QString CaptionFor(RackMode mode);

    bool Open() override;
    const MinirackData& minirack() const { return minirack_; }
    void RenameHeader(int drawer) override;

protected:
    QString registerDialogTitle() const override;
    void Write() override;

private:
    QString name_;
    LockedFile file_;
    MinirackData minirack_;
};

// Opens the minirack window modally (through the dialog seam) unless its file fails to open.
void ShowMinirack(const QString& name, RackMode mode, RackEnvironment environment, QWidget* parent);

} // namespace reelhouse

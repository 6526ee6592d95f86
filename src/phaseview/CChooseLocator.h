// The link target dialog: picks a side, an audio file and an index item of the chosen cassette
// and makes a one-way link to it, or a mutual link that also writes a back-link into that item.
// Its state and rules are the session's LinkTarget; this window shows them.
#pragma once

#include "phaseview/CTTNListCtrl.h"
#include "session/LinkEditing.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace reelhouse {

class CChooseLocator : public QDialog {
    Q_OBJECT
public:
    static const QString kHelpNormal;
    static const QString kHelpLimited;

    // targetPath: the chosen cassette file (stored, absolute). origin: where a back-link points.
    CChooseLocator(const QString& targetPath, bool limited, const LinkOrigin& origin,
                   QWidget* owner = nullptr);

    // Reads the target cassette and its side A; false (after the message) when it cannot be
    // read, and the dialog is then not shown.
    bool Initialize();
    // After OK: the complete link string.
    const QString& targetPath() const { return targetPath_; }
    LinkTarget& target() { return target_; }

    QLabel* cassetteTitle() const { return cassetteTitle_; }
    QRadioButton* sideButton(int side) const { return side == 0 ? sideA_ : sideB_; }
    QLabel* sideTitle() const { return sideTitle_; }
    QListWidget* audioFiles() const { return audioFiles_; }
    CTTNItemList* indexList() const { return indexList_; }
    QLabel* helpText() const { return help_; }
    QPushButton* oneWayButton() const { return oneWay_; }
    QPushButton* mutualButton() const { return mutual_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The buttons' actions.
    void MakeOneWayLink();
    void MakeMutualLink();

protected:
    void done(int result) override;

private:
    void ChooseSide(int side);
    void ChooseAudioFile(int row);
    void ShowSide();
    void ShowItems();
    void UpdateButtons();
    int selectedItemRow() const;

    QString targetPath_;
    LinkOrigin origin_;
    LinkTarget target_;
    bool filling_ = false;

    QLabel* cassetteTitle_;
    QRadioButton* sideA_;
    QRadioButton* sideB_;
    QLabel* sideTitle_;
    QListWidget* audioFiles_;
    CTTNItemList* indexList_;
    QLabel* help_;
    QPushButton* oneWay_;
    QPushButton* mutual_;
    QPushButton* cancel_;
};

} // namespace reelhouse

// The partner's link list of a mutual link: the user picks the link the back-link goes before,
// or " ADD TO TAIL ".
#pragma once

#include "phaseview/CTTNListCtrl.h"

#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <optional>

namespace reelhouse {

class CChooseLink : public QDialog {
    Q_OBJECT
public:
    static inline const QString kAddToTail = QStringLiteral(" ADD TO TAIL ");

    explicit CChooseLink(const QStringList& links, QWidget* parent = nullptr);

    // After OK: 0 ... count of links, count meaning at the end.
    int insertionPosition() const { return position_; }

    CTTNItemList* list() const { return list_; }
    QPushButton* okButton() const { return ok_; }

    // Runs the dialog through the Dialogs seam: the position, or nullopt when cancelled.
    static std::optional<int> Choose(const QStringList& links, QWidget* parent);

protected:
    void accept() override;

private:
    void UpdateOk();

    CTTNItemList* list_;
    QPushButton* ok_;
    int position_ = -1;
};

} // namespace reelhouse

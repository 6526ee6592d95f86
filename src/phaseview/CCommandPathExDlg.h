// The COMMON PATH extension dialog: nine base folders, numbered 1-9, for paths stored as
// "N|rest". Opening shows the settings commonpath1 ... commonpath9; Save writes all nine.
#pragma once

#include "platform/IniFile.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <array>

namespace reelhouse {

class CCommandPathExDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 9;

    explicit CCommandPathExDlg(const IniFile& settings, QWidget* parent = nullptr);

    // Row k (1-9): its path field and its "参照" button.
    QLineEdit* pathField(int k) const { return fields_[k - 1]; }
    QPushButton* browseButton(int k) const { return buttons_[k - 1]; }
    // Writes every row to commonpath1 ... commonpath9 (empty rows as empty texts).
    void Save(IniFile& settings) const;
    // Lets the user choose the folder of row k (1-9).
    void Browse(int k);

private:
    std::array<QLineEdit*, kRows> fields_{};
    std::array<QPushButton*, kRows> buttons_{};
};

} // namespace reelhouse

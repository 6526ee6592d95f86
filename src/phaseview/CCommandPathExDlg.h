// The COMMON PATH extension dialog: nine base folders, numbered 1-9, for paths stored as
// "N|rest". Opening shows the settings commonpath1 ... commonpath9 as the user reads paths;
// Save writes all nine in the stored form (a row left as it was shown keeps its stored text).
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
    // Row k's path in the stored form.
    QString storedPath(int k) const;
    // Writes every row to commonpath1 ... commonpath9 (empty rows as empty texts).
    void Save(IniFile& settings) const;
    // Lets the user choose the folder of row k (1-9).
    void Browse(int k);

private:
    std::array<QLineEdit*, kRows> fields_{};
    std::array<QPushButton*, kRows> buttons_{};
    std::array<QString, kRows> opened_{}; // the stored paths the dialog opened with
};

} // namespace reelhouse

/*
 * Shows the nine common path extensions read from the settings as editable rows and writes them
 * back in stored form. Each row remembers in opened_ the stored text it opened with. storedPath
 * compares the field with that text's display form to decide whether to keep the original or
 * convert the field's text. Browse and Save both go through storedPath.
 */
#include "CCommandPathExDlg.h"

#include "app/Settings.h"
#include "platform/Paths.h"
#include "platform/Seams.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace reelhouse {
namespace {

const QString kBrowseTitle =
    QStringLiteral("各データファイルのパスに共通の部分を指定してください．");

} // namespace

CCommandPathExDlg::CCommandPathExDlg(const IniFile& settings, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("COMMON PATH 拡張"));
    setObjectName(QStringLiteral("CCommandPathExDlg"));
    const CommonPaths common = ReadCommonPaths(settings);
    auto* rows = new QGridLayout;
    for (int k = 1; k <= kRows; ++k) {
        auto* number = new QLabel(QString::number(k), this);
        // opened_, fields_ and buttons_ are indexed k - 1, while common.bases is read with k
        // itself.
        opened_[k - 1] = common.bases[k];
        auto* field = new QLineEdit(DisplayPath(common.bases[k]), this);
        field->setObjectName(QStringLiteral("path%1").arg(k));
        field->setMinimumWidth(460);
        auto* button = new QPushButton(QStringLiteral("参照"), this);
        button->setObjectName(QStringLiteral("browse%1").arg(k));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, k] { Browse(k); });
        rows->addWidget(number, k - 1, 0);
        rows->addWidget(field, k - 1, 1);
        rows->addWidget(button, k - 1, 2);
        fields_[k - 1] = field;
        buttons_[k - 1] = button;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(buttons);
}

void CCommandPathExDlg::Browse(int k) {
    const QString current = storedPath(k);
    const auto chosen =
        Dialogs().chooseFolder(kBrowseTitle, current.isEmpty() ? QString() : NativePath(current));
    if (chosen)
        fields_[k - 1]->setText(DisplayPath(StoredPath(*chosen)));
}

QString CCommandPathExDlg::storedPath(int k) const {
    const QString shown = fields_[k - 1]->text();
    const QString& opened = opened_[k - 1];
    // An untouched row returns its original stored text, so a display round trip cannot alter it;
    // an edited row is converted from what is shown.
    return shown == DisplayPath(opened) ? opened : StoredPath(shown);
}

void CCommandPathExDlg::Save(IniFile& settings) const {
    std::array<QString, kRows> extensions;
    for (int k = 1; k <= kRows; ++k)
        extensions[k - 1] = storedPath(k);
    WriteCommonPathExtensions(settings, extensions);
}

} // namespace reelhouse

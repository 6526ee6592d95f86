/*
 * Builds the modeless progress window of an error check, with two labels, a bar and a cancel
 * button stacked vertically. showProgress refreshes all of them from the counts. Pressing cancel,
 * Escape or the close box goes through reject, which only records the request and emits
 * cancelPressed, so the window stays open until its owner hides it.
 */
#include "errorcheck/CErrorCheckProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace reelhouse {

CErrorCheckProgress::CErrorCheckProgress(QWidget* parent)
    : QDialog(parent), count_(new QLabel(this)), title_(new QLabel(this)),
      bar_(new QProgressBar(this)), cancel_(new QPushButton(QStringLiteral("キャンセル"), this)) {
    setObjectName(QStringLiteral("CErrorCheckProgress"));
    setWindowTitle(QStringLiteral("エラーチェック"));
    setModal(false);
    title_->setTextFormat(Qt::PlainText);
    title_->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(count_);
    layout->addWidget(title_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &CErrorCheckProgress::reject);
    // Fills the labels and the bar with zero counts so the window shows something before the first
    // cassette.
    showProgress(0, 0, QString());
}

void CErrorCheckProgress::showProgress(int checked, int filed, const QString& title) {
    count_->setText(QStringLiteral("チェックしたカセット：%1 / %2").arg(checked).arg(filed));
    title_->setText(QStringLiteral("チェック中：") + title);
    // The maximum is kept at least 1, because a 0..0 range makes QProgressBar show a busy
    // indicator instead of an empty bar.
    bar_->setRange(0, std::max(filed, 1));
    bar_->setValue(std::min(checked, bar_->maximum()));
}

// QDialog::reject is not called, so the window does not close here. A second press is ignored, so
// cancelPressed is emitted at most once per window.
void CErrorCheckProgress::reject() {
    if (cancelRequested_)
        return;
    cancelRequested_ = true;
    cancel_->setEnabled(false);
    cancel_->setText(QStringLiteral("中止しています…"));
    emit cancelPressed();
}

} // namespace reelhouse

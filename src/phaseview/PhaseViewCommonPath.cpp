// Setting COMMON PATH ("..." and the menu "COMMON PATH..."), with the Shift variant that
// rewrites the links of the loaded index for a new COMMON PATH, and the extension dialog.
#include "CMainFrameView.h"
#include "app/Settings.h"
#include "cassette/CassetteReference.h"
#include "cassette/CommonPath.h"
#include "phaseview/CCommandPathExDlg.h"
#include "platform/Paths.h"
#include "platform/Seams.h"

namespace reelhouse {
namespace {

const QString kRewriteQuestion = QStringLiteral(
    "Shiftキーが押されていました．Shiftキーと共に呼び出した時の機能は、現在のインデックス一覧に含ま"
    "れるリンクについてCOMMON PATHを修正します．古いCOMMON "
    "PATHが表示されている状態で、次に開くウィン"
    "ドウで新しいCOMMON PATHを指定します．");
const QString kAlreadySetQuestion =
    QStringLiteral("すでにパスが設定済みです．このソフト関係のデータを別のPCなどへ移動した時だけ、"
                   "それに合わせてパス"
                   "を変更してください．データを移動しない時にパスを変更すると、ソフトがデータを見"
                   "つけられなくなりま"
                   "す．処理を続けますか？");
const QString kChooseTitle = QStringLiteral(
    "将来のデータファイル移動に備え、全データファイルのパスに共通の部分を指定してください．");
const QString kChooseRewriteTitle = QStringLiteral(
    "修正後のCOMMON "
    "PATHを指定してください．ただしこの作業は現在のインデックス一覧だけを修正します．");
const QString kRewrittenMessage = QStringLiteral("%1件のリンク先パスを修正しました．");

// One link moved from the old COMMON PATH to the new base folder: resolved with the settings as
// they are, then made relative to the new base when it lies under it.
QString RewriteLink(QString link, const CommonPaths& oldPaths, const QString& newBase) {
    ResolveCommonPath(link, oldPaths);
    const QString base = newBase.endsWith('\\') ? newBase : newBase + '\\';
    if (base.size() < link.size() && link.startsWith(base, Qt::CaseInsensitive))
        return link.mid(base.size());
    return link;
}

} // namespace

void CMainFrameView::ChooseCommonPath() {
    if (!settingsFile_)
        return;
    if (transport_)
        transport_->Stop();
    const QString current = ReadCommonPaths(*settingsFile_).bases[0];
    ShowCommonPath(current);

    const bool rewrite = shownPhase_ == WorkPhase::IndexCreation && Keys().shiftHeld();
    if (rewrite) {
        if (ShowMessage(kRewriteQuestion, MessageIcon::Information, MessageButtons::OkCancel) !=
            MessageAnswer::Ok)
            return;
    } else if (!current.isEmpty()) {
        if (ShowMessage(kAlreadySetQuestion, MessageIcon::Warning, MessageButtons::YesNo) !=
            MessageAnswer::Yes)
            return;
    }
    const auto chosen = Dialogs().chooseFolder(rewrite ? kChooseRewriteTitle : kChooseTitle,
                                               current.isEmpty() ? QString() : NativePath(current));
    if (!chosen)
        return;
    const QString folder = StoredPath(*chosen);

    if (!rewrite) {
        ShowCommonPath(folder);
        WriteCommonPath(*settingsFile_, folder);
        return;
    }

    const CommonPaths oldPaths = ReadCommonPaths(*settingsFile_);
    int count = 0;
    if (state_) {
        IndexList& index = state_->index;
        for (qsizetype row = 0; row < index.size(); ++row) {
            IndexItem item = index.at(row);
            bool changed = false;
            for (QString& link : item.links) {
                QString rewritten = RewriteLink(link, oldPaths, folder);
                changed = changed || rewritten != link;
                link = std::move(rewritten);
                ++count;
            }
            if (changed)
                index.replace(row, item);
        }
        state_->indexModified = true;
    }
    // An item being edited would otherwise write its old links back over the rewritten ones.
    for (int row = 0; row < c_.linksList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* linkRow = c_.linksList->topLevelItem(row);
        if (linkRow->data(0, Qt::UserRole).toInt() != kExistingLink)
            continue;
        const QString link =
            RewriteLink(linkRow->data(0, kStoredLinkRole).toString(), oldPaths, folder);
        linkRow->setData(0, kStoredLinkRole, link);
        linkRow->setText(0, LinkWithDisplayPath(link));
    }
    ShowMessage(kRewrittenMessage.arg(count), MessageIcon::Information);
}

void CMainFrameView::EditCommonPathExtensions() {
    if (!settingsFile_)
        return;
    CCommandPathExDlg dialog(*settingsFile_, window());
    if (Dialogs().exec(dialog) != QDialog::Accepted)
        return;
    dialog.Save(*settingsFile_);
}

} // namespace reelhouse

/*
 * Builds cassette links between index items and follows stored links. LinkTarget opens another
 * cassette file read-shared, then loads the index of one side's audio file at a time. Open must
 * succeed before selecting, OneWayLink or MutualLink mean anything. Any failed open or read clears
 * the items and shows the unreadable-target message. MutualLink also writes a link back to the
 * origin into the target's index and then closes that file. LinkStartFor and FollowLink turn a
 * stored link into either an argument for this program or a native path opened with its associated
 * program.
 */
#include "session/LinkEditing.h"

#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "platform/Paths.h"
#include "platform/Seams.h"
#include "session/CassetteLoading.h"

#include <QFileInfo>
#include <algorithm>

namespace reelhouse {

// Shown by LinkTarget::Fail whenever the cassette or one of its index files can't be opened or
// read.
const QString kLinkTargetUnreadableMessage = QStringLiteral(
    "リンク先として指定されたファイルが読み込めませんでした．すでに占有状態で開かれているファイル"
    "を開こうとした場合が考えられます．キーボードのShiftキーを押しながら[新規リンク先の作成]をする"
    "と機能に制約つきで開ける場合があります．");
// Shown when a link can't be built from a side, audio file and item, in either direction.
const QString kLinkOutOfRangeMessage =
    QStringLiteral("指定のオーディオファイル番号または再生開始位置が設定可能範囲を超えました．");
// Shown by FollowLink when neither kind of start succeeded.
const QString kLinkNotFoundMessage = QStringLiteral(
    "リンク先のファイルが見つかりません．ファイルがすでに存在しない可能性もあります．");
const QString kLinkFileTitle = QStringLiteral("新規リンク先のファイルを指定してください");

QString LinkFileFilter(bool controlHeld) {
    // "*" is every file here; "*.*" would leave out the names without a dot.
    const QString cassettes = QStringLiteral("カセットファイル (*.cassette)");
    const QString everything = QStringLiteral("すべてのファイル (*)");
    // With Control held, all files come first and the dialog starts on that filter; otherwise
    // cassette files come first.
    return controlHeld ? everything + ";;" + cassettes : cassettes + ";;" + everything;
}

// --- The target -------------------------------------------------------------------------------

LinkTarget::LinkTarget(const QString& storedCassettePath, bool limited)
    : cassettePath_(storedCassettePath), limited_(limited) {}

bool LinkTarget::Fail() {
    // Closing and emptying means a failed load leaves no stale items behind; the return is always
    // false for the caller to pass on.
    Close();
    items_.clear();
    ShowMessage(kLinkTargetUnreadableMessage);
    return false;
}

bool LinkTarget::Open() {
    LockedFile file;
    if (!file.open(NativePath(cassettePath_), OpenMode::ReadShared) ||
        !ReadCassetteFile(file.device(), cassette_))
        return Fail();
    // A fresh open always starts at side 0 and its first audio file.
    side_ = 0;
    audioFile_ = 0;
    return LoadAudioFile();
}

bool LinkTarget::SelectSide(int side) {
    // The current side, or any side other than 0 or 1, changes nothing and reports success.
    if (side == side_ || (side != 0 && side != 1))
        return true;
    side_ = side;
    audioFile_ = 0;
    return LoadAudioFile();
}

bool LinkTarget::SelectAudioFile(int audioFile) {
    // The current audio file, or one outside the side's list, changes nothing and reports success.
    if (audioFile == audioFile_ || audioFile < 0 ||
        audioFile >= cassette_.sides[side_].audioFiles.size())
        return true;
    audioFile_ = audioFile;
    return LoadAudioFile();
}

void LinkTarget::Close() {
    indexFile_.close();
}

bool LinkTarget::LoadAudioFile() {
    // The previous index is closed and its items dropped before the new one is tried, so any
    // failure leaves an empty list.
    Close();
    items_.clear();
    const QStringList& files = cassette_.sides[side_].audioFiles;
    if (audioFile_ >= files.size())
        return true; // a side without audio files has no index
    const QString native = NativePath(IndexFilePath(cassettePath_, files[audioFile_]));
    // The full mode opens the index with EditKeep so that MutualLink can later save into it; the
    // limited mode only reads it shared.
    if (!indexFile_.open(native, limited_ ? OpenMode::ReadShared : OpenMode::EditKeep)) {
        if (limited_)
            return true; // read as it can be: an index nobody can open is an empty list
        return Fail();
    }
    if (!ReadIndexItems(indexFile_.device(), items_))
        return Fail();
    return true;
}

std::optional<QString> LinkTarget::OneWayLink(int row) const {
    // An invalid row returns nothing without a message; a link that can't be built is reported
    // before its empty result is returned.
    if (!validRow(row))
        return std::nullopt;
    const auto link = BuildCassetteLink(cassettePath_, side_, audioFile_, items_[row]);
    if (!link)
        ShowMessage(kLinkOutOfRangeMessage);
    return link;
}

std::optional<QString> LinkTarget::MutualLink(int row, const LinkOrigin& origin,
                                              const BackLinkPlacement& placement) {
    // A limited target never takes a back link, and returns nothing without a message.
    if (limited_ || !validRow(row))
        return std::nullopt;
    const auto forward = OneWayLink(row);
    if (!forward)
        return std::nullopt;
    const auto back = BackLinkText(origin);
    if (!back) {
        ShowMessage(kLinkOutOfRangeMessage);
        return std::nullopt;
    }
    // Changes go into a copy, so items_ takes the back link only once the file has been written.
    QList<IndexItem> updated = items_;
    QStringList& links = updated[row].links;
    if (links.isEmpty()) {
        links.append(*back);
    } else {
        // No answer from placement cancels the whole link; its index is clamped, so 9 with 3 links
        // inserts at the end.
        const std::optional<int> at = placement(links);
        if (!at)
            return std::nullopt;
        links.insert(std::clamp<qsizetype>(*at, 0, links.size()), *back);
    }
    const bool written = indexFile_.isOpen() && indexFile_.save([&updated](QIODevice& device) {
        return WriteIndexItems(device, updated);
    });
    if (!written) {
        ShowMessage(kWriteFailureMessage);
        return std::nullopt;
    }
    items_ = std::move(updated);
    // After a write the index is closed, so a second MutualLink fails with the write message until
    // LoadAudioFile runs again.
    Close();
    return forward;
}

std::optional<QString> BackLinkText(const LinkOrigin& origin) {
    return BuildCassetteLink(origin.cassettePath, origin.side, origin.audioFile, origin.item);
}

// --- Following --------------------------------------------------------------------------------

LinkStart LinkStartFor(const QString& link, const CommonPaths& common) {
    if (IsCassetteLink(link)) {
        // Keeps the link up to its first '/' plus kStartupCommandLength characters, quoted when it
        // holds a space; with no '/', indexOf gives -1 and only the first kStartupCommandLength
        // characters remain.
        const QString reference = link.left(link.indexOf('/') + 1 + kStartupCommandLength);
        return {true, reference.contains(' ') ? '"' + reference + '"' : reference};
    }
    // A native path reaches the desktop's opener as one value: it needs no quotes.
    QString path = link;
    // ResolveCommonPath rewrites path in place using common before it is made native.
    ResolveCommonPath(path, common);
    return {false, NativePath(path)};
}

bool FollowLink(const QString& link, const CommonPaths& common) {
    const LinkStart start = LinkStartFor(link, common);
    bool started = false;
    // A cassette link starts this program again with the reference as its argument; any other link
    // must exist as a file before it is handed to the desktop.
    if (start.cassette)
        started = Shell().startProcess(OwnProgramPath(), {start.text});
    else
        started = QFileInfo::exists(start.text) && Shell().openWithAssociatedProgram(start.text);
    if (!started)
        ShowMessage(kLinkNotFoundMessage);
    return started;
}

} // namespace reelhouse

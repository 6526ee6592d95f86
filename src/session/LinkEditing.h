// Links between index items: the target a link dialog reads (another cassette's side, audio
// file and index), the one-way and mutual links made to one of its items, and the following of
// a link. The dialogs only show what LinkTarget holds; the rules and their messages live here.
#pragma once

#include "cassette/CommonPath.h"
#include "cassette/Records.h"
#include "platform/LockedFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace reelhouse {

extern const QString kLinkTargetUnreadableMessage;
extern const QString kLinkOutOfRangeMessage;
extern const QString kLinkNotFoundMessage;

// The file dialog of a new link: its title and filters (the Control key puts every file first).
extern const QString kLinkFileTitle;
QString LinkFileFilter(bool controlHeld);

// Where a mutual link's back-link points: the cassette being indexed (its path in COMMON PATH
// form), its side and audio file, and the item being edited as the editor holds it now.
struct LinkOrigin {
    QString cassettePath;
    int side = 0;
    int audioFile = 0;
    IndexItem item;
};

// The partner item's insertion point for a back-link: 0 ... count of its links (count = at the
// end); nullopt when the user cancelled.
using BackLinkPlacement = std::function<std::optional<int>(const QStringList& links)>;

// A cassette chosen as a link's target, with the index of one of its audio files open.
//
// In normal mode the index file is opened for reading and writing, created when missing, and
// other writers are excluded while it is open; in limited mode it is only read, shared with
// everybody, and a file that cannot be opened gives an empty list. Every failure to read shows
// kLinkTargetUnreadableMessage; the dialog then ends.
class LinkTarget {
public:
    LinkTarget(const QString& storedCassettePath, bool limited);

    // Reads the cassette file and loads side A's first audio file.
    bool Open();
    // Another side (its first audio file) or another audio file of the side; choosing the
    // current one does nothing.
    bool SelectSide(int side);
    bool SelectAudioFile(int audioFile);
    // Releases the index file.
    void Close();

    bool limited() const { return limited_; }
    const QString& cassettePath() const { return cassettePath_; }
    const CassetteRecord& cassette() const { return cassette_; }
    int side() const { return side_; }
    int audioFile() const { return audioFile_; }
    const QList<IndexItem>& items() const { return items_; }
    bool indexOpen() { return indexFile_.isOpen(); }

    // The link to the item of a row: the cassette path, the start-up command and the item's
    // description. nullopt, after the out-of-range message, when the audio file or the TIME
    // does not fit the command's digits.
    std::optional<QString> OneWayLink(int row) const;
    // The link to the item of a row, with the back-link to the origin written into that item
    // and the index file rewritten (crash-safely) and closed. nullopt after the out-of-range
    // message, after the write-failure message (the file stays as it was), or when the
    // placement was cancelled. Both links are checked before anything is written, so a back-link
    // never stays without its forward link. Not in limited mode.
    std::optional<QString> MutualLink(int row, const LinkOrigin& origin,
                                      const BackLinkPlacement& placement);

private:
    bool LoadAudioFile();
    bool Fail();
    bool validRow(int row) const { return row >= 0 && row < items_.size(); }

    QString cassettePath_; // stored, absolute
    bool limited_;
    CassetteRecord cassette_;
    int side_ = 0;
    int audioFile_ = 0;
    QList<IndexItem> items_;
    LockedFile indexFile_;
};

// The back-link of a mutual link: a cassette link from the origin's item.
std::optional<QString> BackLinkText(const LinkOrigin& origin);

// What following a link starts: a cassette link's reference (path, '/' and the ten command
// characters), in double quotes when it holds a space, for a new instance of this program; or
// a file link's file, resolved against COMMON PATH, as a native path.
struct LinkStart {
    bool cassette = false;
    QString text;
};
LinkStart LinkStartFor(const QString& link, const CommonPaths& common);

// Starts what the link names through the Shell seam: this program again with the reference as
// its one argument, or the desktop's program for the file. A file that does not exist, or a
// start that fails, shows kLinkNotFoundMessage.
bool FollowLink(const QString& link, const CommonPaths& common);

} // namespace reelhouse

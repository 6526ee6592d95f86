#include "errorcheck/IndexErrorCheck.h"

#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "errorcheck/ErrorCheckLog.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"
#include "racks/RackStorage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace reelhouse {
namespace {

// "/", mode letter, side letter, one audio-file digit, seven TIME digits.
constexpr qsizetype kLinkCommandLength = 11;

// A path the check treats as a cassette file: a '\' and, after the last one, an extension
// ".cassette" (letter case aside).
bool IsCassettePath(const QString& path) {
    return path.contains('\\') && ExtensionEquals(ExtensionOf(path), QLatin1StringView("CASSETTE"));
}

// "Does not exist or is a folder" is the negation. One stat: the check asks this of every audio
// file and every file link of the collection.
bool IsExistingFile(const QString& storedPath) {
    struct stat status {};
    return ::stat(QFile::encodeName(NativePath(storedPath)).constData(), &status) == 0 &&
           !S_ISDIR(status.st_mode);
}

// Parses the whole content of an open file from memory: one read per file, however many
// fields it holds. False when it cannot be read or parsed.
template <typename Parse> bool ParseWhole(LockedFile& file, Parse parse) {
    QByteArray bytes;
    if (!file.readAll(bytes))
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return parse(buffer);
}

class IndexErrorCheck {
public:
    explicit IndexErrorCheck(const ErrorCheckRequest& request) : request_(request) {}

    ErrorCheckResult run();

private:
    bool stopped() const { return stopMessage_.has_value() || cancelled_; }
    void stop(const QString& message) {
        if (!stopped())
            stopMessage_ = message;
    }
    bool cancelRequested() const {
        return request_.cancel && request_.cancel->load(std::memory_order_relaxed);
    }

    int countFiledCassettes() const;
    void checkMainRack();
    void checkMiniracks();
    // Goes through places in order; true when a place's path or title changed.
    template <typename Places> bool checkPlaces(Places& places, PlaceLocation at);
    bool checkPlace(SlotData& place, const PlaceLocation& at);
    bool checkCassette(SlotData& place, const QString& cassettePath, const PlaceLocation& at);
    void checkIndexFile(const AudioFileContext& at, const QString& storedAudioPath);
    bool checkLink(QString& link, MediaTime time, const AudioFileContext& at);
    std::optional<ErrorCheckLog::LinkFault> checkCassetteLink(QString& link, qsizetype slash,
                                                              const QString& target);

    struct TargetCassette {
        bool opens = false;
        bool read = false; // false when it opened but could not be read
        CassetteRecord record;
    };
    struct TargetIndex {
        bool opens = false;
        QList<IndexItem> items;
        QHash<MediaTime, qsizetype> rows; // the first item of each TIME, the one a link finds
    };
    const TargetCassette& targetCassette(const QString& path);
    const TargetIndex* targetIndex(const QString& path);

    const ErrorCheckRequest& request_;
    ErrorCheckLog log_;
    QHash<QString, TargetCassette> targetCassettes_;
    QHash<QString, TargetIndex> targetIndexes_;
    ErrorCheckCounters counters_{};
    std::optional<QString> stopMessage_;
    bool cancelled_ = false;
    int checked_ = 0;
    int filed_ = 0;
};

ErrorCheckResult IndexErrorCheck::run() {
    ErrorCheckResult result;
    result.logPath = ErrorCheckLogPath(request_.dataFolder);
    if (!log_.create(result.logPath)) {
        result.end = ErrorCheckEnd::LogNotCreated;
        result.message = kLogNotCreatedMessage;
        return result;
    }
    log_.writeHeader(request_.start);
    if (log_.failed())
        stop(kLogNotCreatedMessage);
    if (request_.progress)
        filed_ = countFiledCassettes();
    if (!stopped())
        checkMainRack();
    if (!stopped())
        checkMiniracks();
    result.counters = counters_;
    if (stopMessage_) {
        result.end = ErrorCheckEnd::Stopped;
        result.message = *stopMessage_;
    } else if (cancelled_) {
        result.end = ErrorCheckEnd::Cancelled;
    } else {
        log_.writeSummary(counters_);
    }
    log_.close();
    // A log that lost lines is no report of the check: it ends like one that was not created.
    if (log_.failed() && result.end != ErrorCheckEnd::Stopped) {
        result.end = ErrorCheckEnd::Stopped;
        result.message = kLogNotCreatedMessage;
    }
    return result;
}

// The places whose path names a cassette file, for the progress display.
int IndexErrorCheck::countFiledCassettes() const {
    int count = 0;
    const auto countPlace = [&](const SlotData& place) {
        QString path = place.path;
        ResolveCommonPath(path, request_.common);
        count += !place.isFree() && IsCassettePath(path);
    };
    RackData rack;
    if (ReadRackFile(RackFilePath(request_.dataFolder), rack) == RackFileStatus::Done) {
        for (const DrawerData& drawer : rack.drawers)
            std::for_each(drawer.places.begin(), drawer.places.end(), countPlace);
    }
    QStringList names;
    ReadMinirackListFile(MinirackListPath(request_.dataFolder), names);
    for (const QString& name : names) {
        MinirackData minirack;
        if (ReadMinirackFile(MinirackDataPath(request_.dataFolder, name), minirack) ==
            RackFileStatus::Done)
            std::for_each(minirack.places.begin(), minirack.places.end(), countPlace);
    }
    return count;
}

void IndexErrorCheck::checkMainRack() {
    const QString path = RackFilePath(request_.dataFolder);
    // Opened for editing, but never created: a missing rack file is simply not checked.
    if (!QFileInfo(path).isFile())
        return;
    LockedFile file;
    RackData rack;
    if (OpenRackFile(file, path, RackMode::Register, rack) != RackFileStatus::Done)
        return;
    PlaceLocation at{MainRackLabel(rack), 0, 0};
    bool changed = false;
    for (int drawer = 0; drawer < kDrawerCount && !stopped(); ++drawer) {
        at.drawer = drawer + 1;
        changed |= checkPlaces(rack.drawers[drawer].places, at);
    }
    if (changed && !request_.dryRun && SaveRackFile(file, rack) != RackFileStatus::Done)
        stop(kRackWriteErrorMessage);
}

void IndexErrorCheck::checkMiniracks() {
    QStringList names;
    ReadMinirackListFile(MinirackListPath(request_.dataFolder), names);
    for (const QString& name : names) {
        if (stopped())
            return;
        const QString path = MinirackDataPath(request_.dataFolder, name);
        if (request_.dryRun && !QFileInfo(path).isFile())
            continue;
        LockedFile file;
        MinirackData minirack;
        // Register mode creates the data file empty when it is missing.
        if (OpenMinirackFile(file, path, RackMode::Register, minirack) != RackFileStatus::Done)
            continue;
        if (checkPlaces(minirack.places, PlaceLocation{name, 0, 0}) && !request_.dryRun &&
            SaveMinirackFile(file, minirack) != RackFileStatus::Done)
            stop(kRackWriteErrorMessage);
    }
}

template <typename Places> bool IndexErrorCheck::checkPlaces(Places& places, PlaceLocation at) {
    bool changed = false;
    for (qsizetype k = 0; k < qsizetype(places.size()); ++k) {
        // Between cassettes: a cancel leaves the places gone through so far, which the caller
        // writes like any others.
        if (cancelRequested())
            cancelled_ = true;
        if (log_.failed())
            stop(kLogNotCreatedMessage);
        if (stopped())
            break;
        if (places[k].isFree())
            continue;
        at.place = int(k) + 1;
        changed |= checkPlace(places[k], at);
    }
    return changed;
}

bool IndexErrorCheck::checkPlace(SlotData& place, const PlaceLocation& at) {
    bool changed = false;
    if (MakeCommonRelative(place.path, request_.common)) {
        log_.pathMadeRelative(at, place.path);
        ++counters_[kPathsMadeRelative];
        changed = true;
    }
    QString path = place.path;
    ResolveCommonPath(path, request_.common);
    if (IsCassettePath(path)) {
        if (request_.progress)
            request_.progress(checked_, filed_, place.title);
        changed |= checkCassette(place, path, at);
        ++checked_;
    } else if (!IsExistingFile(path)) {
        log_.registeredFileMissing(at, path);
        ++counters_[kMissingRegisteredFiles];
    }
    return changed;
}

bool IndexErrorCheck::checkCassette(SlotData& place, const QString& cassettePath,
                                    const PlaceLocation& at) {
    LockedFile file;
    if (!file.open(NativePath(cassettePath), OpenMode::ReadShared)) {
        log_.cassetteMissing(at, cassettePath);
        ++counters_[kMissingCassettes];
        return false;
    }
    CassetteRecord cassette;
    if (!ParseWhole(file, [&](QIODevice& in) { return ReadCassetteFile(in, cassette); })) {
        stop(kReadErrorMessage);
        return false;
    }
    file.close();
    // A cassette filed in a rack is often the target of links too.
    if (!targetCassettes_.contains(cassettePath))
        targetCassettes_.insert(cassettePath, TargetCassette{true, true, cassette});
    // A place holds at most kRackTextChars characters of a title; comparing the cut title
    // keeps a long title from being "refreshed" again on every run.
    const QString title = cassette.title.left(kRackTextChars);
    bool refreshed = false;
    if (title != place.title) {
        log_.titleRefreshed(at, place.title, title);
        ++counters_[kRefreshedPlaceTitles];
        place.title = title;
        refreshed = true;
    }
    for (int side = 0; side < 2 && !stopped(); ++side) {
        const QStringList& audioFiles = cassette.sides[side].audioFiles;
        for (qsizetype k = 0; k < audioFiles.size() && !stopped(); ++k) {
            const AudioFileContext audio{at, cassettePath, QChar(side == 0 ? 'A' : 'B'),
                                         int(k) + 1};
            const QString audioPath = ResolveAudioPath(cassettePath, audioFiles[k]);
            if (!IsExistingFile(audioPath)) {
                log_.audioFileMissing(audio, audioPath);
                ++counters_[kMissingAudioFiles];
            }
            checkIndexFile(audio, audioFiles[k]);
        }
    }
    return refreshed;
}

void IndexErrorCheck::checkIndexFile(const AudioFileContext& at, const QString& storedAudioPath) {
    const QString path = NativePath(IndexFilePath(at.cassettePath, storedAudioPath));
    // Opened for editing (others may read), but never created. One held by another writer (a
    // main window in the index-creation phase) is skipped without a line.
    LockedFile file;
    if (!file.open(path, OpenMode::EditExisting))
        return;
    std::uint8_t leadingByte = 0;
    QList<IndexItem> items;
    const bool read = ParseWhole(file, [&](QIODevice& in) {
        FieldReader fields(in);
        leadingByte = fields.readByte();
        return ReadIndexRecords(fields, items);
    });
    if (!read) {
        stop(kReadErrorMessage);
        return;
    }
    bool changed = false;
    for (IndexItem& item : items) {
        for (QString& link : item.links) {
            if (stopped())
                break;
            changed |= checkLink(link, item.time, at);
        }
    }
    if (!changed || request_.dryRun)
        return;
    const bool saved = file.save([&](QIODevice& device) {
        if (!device.putChar(char(leadingByte)))
            return false;
        for (const IndexItem& item : items) {
            if (!WriteIndexItem(device, item))
                return false;
        }
        FieldWriter out(device);
        out.writeLength(0);
        return out.finish();
    });
    if (!saved)
        stop(kIndexWriteErrorMessage);
}

bool IndexErrorCheck::checkLink(QString& link, MediaTime time, const AudioFileContext& at) {
    const QString timeText = FormatTenths(ToTenths(time));
    const qsizetype slash = link.indexOf('/');
    QString pathPart = slash < 0 ? link : link.left(slash);
    bool changed = false;
    if (MakeCommonRelative(pathPart, request_.common)) {
        link = slash < 0 ? pathPart : pathPart + link.mid(slash);
        log_.linkPathMadeRelative(at, pathPart);
        ++counters_[kPathsMadeRelative];
        changed = true;
    }
    QString target = pathPart;
    ResolveCommonPath(target, request_.common);
    if (!IsCassettePath(target)) {
        if (!IsExistingFile(target)) {
            log_.linkFault(ErrorCheckLog::LinkFault::FileMissing, at, timeText, link);
            ++counters_[kMissingLinkFiles];
        }
        return changed;
    }
    const qsizetype newSlash = slash < 0 ? -1 : pathPart.size();
    const QString oldText = newSlash < 0 ? QString() : link.mid(newSlash + kLinkCommandLength);
    const auto fault = checkCassetteLink(link, newSlash, target);
    if (fault) {
        log_.linkFault(*fault, at, timeText, link);
        switch (*fault) {
        case ErrorCheckLog::LinkFault::CassetteMissing:
            ++counters_[kMissingLinkCassettes];
            break;
        case ErrorCheckLog::LinkFault::NoIndexFile:
            ++counters_[kMissingLinkIndexFiles];
            break;
        case ErrorCheckLog::LinkFault::NoItem:
            ++counters_[kMissingLinkItems];
            break;
        default:
            ++counters_[kBadLinkData];
            break;
        }
        return changed;
    }
    if (!stopped() && link.mid(newSlash + kLinkCommandLength) != oldText) {
        log_.linkRefreshed(at, timeText, link, oldText);
        ++counters_[kRefreshedLinkDescriptions];
        changed = true;
    }
    return changed;
}

// Follows a cassette link to its target item. Returns the fault to log, or nothing when the
// target was found (its description then replaces the link's text) or the check stopped.
std::optional<ErrorCheckLog::LinkFault>
IndexErrorCheck::checkCassetteLink(QString& link, qsizetype slash, const QString& target) {
    using Fault = ErrorCheckLog::LinkFault;
    const TargetCassette& cassette = targetCassette(target);
    if (!cassette.opens)
        return Fault::CassetteMissing;
    const QString command = slash < 0 ? QString() : link.mid(slash, kLinkCommandLength);
    if (command.size() < kLinkCommandLength)
        return Fault::NoCommand;
    const QChar side = command[2];
    if (side != 'A' && side != 'B')
        return Fault::BadSide;
    const auto audioFile = DecodeBase62(1, command.mid(3, 1));
    const auto position = DecodeBase62(kPositionDigits, command.mid(4));
    if (!audioFile || !position)
        return Fault::BadDigits;
    if (!cassette.read) {
        stop(kReadErrorMessage);
        return std::nullopt;
    }
    const QStringList& audioFiles = cassette.record.sides[side == 'A' ? 0 : 1].audioFiles;
    if (*audioFile >= audioFiles.size())
        return Fault::NoAudioFile;
    const TargetIndex* index = targetIndex(IndexFilePath(target, audioFiles[int(*audioFile)]));
    if (!index)
        return std::nullopt; // a read error stopped the check
    if (!index->opens)
        return Fault::NoIndexFile;
    const auto found = index->rows.constFind(*position);
    if (found == index->rows.cend())
        return Fault::NoItem;
    link = link.left(slash + kLinkCommandLength) + LinkDescription(index->items[*found]);
    return std::nullopt;
}

// Link targets are read once per run: many links lead to the same cassettes and index files.
// What the check rewrites in an index file (links) is never what a link refers to (TIME and
// the description fields), so what was read stays true for the whole run.
const IndexErrorCheck::TargetCassette& IndexErrorCheck::targetCassette(const QString& path) {
    auto found = targetCassettes_.find(path);
    if (found == targetCassettes_.end()) {
        // Opened and read at once: whether it opens decides the first fault, and what it holds
        // the later ones (a read error counts only when a link gets that far).
        LockedFile file;
        TargetCassette target;
        target.opens = file.open(NativePath(path), OpenMode::ReadShared);
        target.read = target.opens && ParseWhole(file, [&](QIODevice& in) {
                          return ReadCassetteFile(in, target.record);
                      });
        found = targetCassettes_.insert(path, std::move(target));
    }
    return *found;
}

// Null when the file could not be read (the check stops).
const IndexErrorCheck::TargetIndex* IndexErrorCheck::targetIndex(const QString& path) {
    auto found = targetIndexes_.find(path);
    if (found != targetIndexes_.end())
        return &*found;
    TargetIndex index;
    LockedFile file;
    index.opens = file.open(NativePath(path), OpenMode::ReadShared);
    if (index.opens) {
        if (!ParseWhole(file, [&](QIODevice& in) { return ReadIndexItems(in, index.items); })) {
            stop(kReadErrorMessage);
            return nullptr;
        }
        // Descriptions are made only for the items links find.
        index.rows.reserve(index.items.size());
        for (qsizetype row = index.items.size() - 1; row >= 0; --row)
            index.rows.insert(index.items[row].time, row); // the first of a TIME is kept
    }
    return &*targetIndexes_.insert(path, std::move(index));
}

} // namespace

QString ErrorCheckLogPath(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/checkindexes.txt");
}

ErrorCheckResult RunIndexErrorCheck(const ErrorCheckRequest& request) {
    return IndexErrorCheck(request).run();
}

} // namespace reelhouse

// The plain records of a cassette: the cassette file's content, index items and timed commands.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace reelhouse {

// Media time in 100-ns units; tenths of a second = media time / 1,000,000 (truncating).
using MediaTime = std::int64_t;
constexpr MediaTime kMediaTimePerTenth = 1'000'000;
inline std::int32_t ToTenths(MediaTime time) {
    return std::int32_t(time / kMediaTimePerTenth);
}

enum class WorkPhase : int { PitchAdjust = 0, IndexCreation = 1, PlaybackTest = 2, Visual = 3 };
// Index and command files are edited (opened excluding other writers) in these phases.
inline bool IsEditingPhase(WorkPhase phase) {
    return phase == WorkPhase::PitchAdjust || phase == WorkPhase::IndexCreation;
}

// Picture and document paths are held to 260 characters (the in-memory limit of the format).
// Readers keep the first 260 characters of a longer field rather than rejecting the cassette:
// the tape stays playable and only that picture or document fails to open. Writers apply the
// same limit, so a file written by this program reads back unchanged.
inline constexpr qsizetype kPathFieldChars = 260;

struct CassetteSide {
    QStringList audioFiles; // stored paths, in playing order
    QString title;
    QString image; // empty, a stored path, or '>' and a cassette visual set's name
    QString document;

    friend bool operator==(const CassetteSide&, const CassetteSide&) = default;
};

struct CassetteRecord {
    QString title;
    QString image;
    QString document;
    std::array<CassetteSide, 2> sides; // 0 = side A, 1 = side B

    friend bool operator==(const CassetteRecord&, const CassetteRecord&) = default;
};

struct IndexItem {
    MediaTime time = 0;
    QString artist;
    QString title;
    std::int32_t channels = 0; // 0 STEREO, 1 MONO, 2 blank
    std::int32_t state = 0;    // 0 GOOD ... 6 INFERIOR, 7 blank
    QString note;
    QStringList links;

    friend bool operator==(const IndexItem&, const IndexItem&) = default;
};

enum class CommandFunction : std::int32_t {
    EndMark = 0,
    Pitch = 1,
    Volume = 2,
    Balance = 3,
    ChannelMode = 4,
};

struct TimedCommand {
    CommandFunction function = CommandFunction::EndMark;
    MediaTime time = 0;
    std::int32_t value = 0;

    friend bool operator==(const TimedCommand&, const TimedCommand&) = default;
};

// The content of a command file: BEGINNING and END in tenths (-1 = not set) and the commands.
struct CommandFileData {
    std::int32_t beginning = -1;
    std::int32_t end = -1;
    QList<TimedCommand> commands;

    friend bool operator==(const CommandFileData&, const CommandFileData&) = default;
};

} // namespace reelhouse

// Lists of items grow by moving their bytes (every member is relocatable), which keeps reading
// a long index cheap.
Q_DECLARE_TYPEINFO(reelhouse::IndexItem, Q_RELOCATABLE_TYPE);

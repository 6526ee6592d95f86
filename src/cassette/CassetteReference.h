// Cassette references ("path" or "path/" + 10 command characters + anything), base-62 digits,
// the time display and link texts.
#pragma once

#include "cassette/Records.h"

#include <QString>
#include <optional>

namespace reelhouse {

inline constexpr int kStartupCommandLength = 10;
inline constexpr int kPositionDigits = 7;

struct CassetteReference {
    QString path;    // everything before the first '/'
    QString command; // the '/' is not included; up to 10 characters; empty when there is none
    bool hasCommand = false;
};

// Splits a reference at its first '/'; the command keeps at most 10 characters.
CassetteReference ParseCassetteReference(const QString& text);

// A decoded start-up command. Decoding fails (nullopt) at the first missing or invalid
// character of a field that is read.
struct StartupCommand {
    QChar mode; // 'P', 'C' or anything else (the system writes ' ')
    QChar side; // 'A' or 'B' when valid
    int audioFile = 0;
    MediaTime position = 0;
};
// The mode and side characters; a missing one is QChar() (matching neither 'P', 'C', 'A' nor
// 'B').
QChar StartupMode(const QString& command);
QChar StartupSide(const QString& command);
std::optional<int> DecodeAudioFileDigit(const QString& command);
std::optional<MediaTime> DecodePositionDigits(const QString& command);
// Mode, side, the audio-file digit and, unless the mode is 'C', the position digits (which a
// 'C' command does not use: its position stays 0). The side letter is not checked here: the
// loader reports a wrong one with its own message.
std::optional<StartupCommand> DecodeStartupCommand(const QString& command);

// Exactly `digits` base-62 digits, most significant first; nullopt when the value does not fit
// (or is negative).
std::optional<QString> EncodeBase62(int digits, std::int64_t value);
// Reads exactly `digits` characters; nullopt when one is missing or not a base-62 digit, or
// when the value would not fit in 63 bits (more than 10 digits).
std::optional<std::int64_t> DecodeBase62(int digits, const QString& text);

// "path/" + mode + side letter (side 0 'A', 1 'B') + 1 audio-file digit + 7 position digits;
// nullopt when the side is not 0 or 1 or a number is out of range.
std::optional<QString> BuildCassetteReference(const QString& storedPath, QChar mode, int side,
                                              int audioFile, MediaTime position);
// A cassette link to the target item: the reference with mode 'P' and the item's time, a
// space, then ARTIST " / " TITLE " / " CHANNELS text, space, STATE text, space, NOTE.
// storedPath is the target cassette in COMMON PATH-relative form.
std::optional<QString> BuildCassetteLink(const QString& storedPath, int side, int audioFile,
                                         const IndexItem& target);
// The text a cassette link carries after its start-up command: " " ARTIST " / " TITLE " / "
// CHANNELS text, space, STATE text, space, NOTE.
QString LinkDescription(const IndexItem& target);

// "%01d:%02d:%02d.%01d"
QString FormatTenths(std::int32_t tenths);

// CHANNELS and STATE texts ("" for blank or values outside the tables).
QString ChannelsText(std::int32_t channels);
QString StateText(std::int32_t state);

// A text containing '/' is a cassette link, any other a file link.
bool IsCassetteLink(const QString& link);
// A link with its path as the user reads it (DisplayPath); the rest of a cassette link as it is.
QString LinkWithDisplayPath(const QString& link);
// The short display of a link ("ARTIST / TITLE" for a cassette link; a file link whole).
QString ShortLinkDisplay(const QString& link);

} // namespace reelhouse

// Cassette references ("path" or "path/" + 10 command characters + anything), base-62 digits,
// the time display and link texts.
#pragma once

#include "cassette/Records.h"

#include <QString>
#include <optional>

namespace reelhouse {

inline constexpr int kStartupCommandLength = 10;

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
std::optional<int> DecodeAudioFileDigit(const QString& command);
std::optional<MediaTime> DecodePositionDigits(const QString& command);

// Exactly `digits` base-62 digits, most significant first; nullopt when the value does not fit.
std::optional<QString> EncodeBase62(int digits, std::int64_t value);
// Reads exactly `digits` characters; nullopt when one is missing or not a base-62 digit.
std::optional<std::int64_t> DecodeBase62(int digits, const QString& text);

// "path/" + mode + side + 1 audio-file digit + 7 position digits; nullopt when out of range.
std::optional<QString> BuildCassetteReference(const QString& storedPath, QChar mode, int side,
                                              int audioFile, MediaTime position);

// "%01d:%02d:%02d.%01d"
QString FormatTenths(std::int32_t tenths);

// CHANNELS and STATE texts ("" for blank or values outside the tables).
QString ChannelsText(std::int32_t channels);
QString StateText(std::int32_t state);

// A text containing '/' is a cassette link, any other a file link.
bool IsCassetteLink(const QString& link);
// The short display of a link ("ARTIST / TITLE" for a cassette link; a file link whole).
QString ShortLinkDisplay(const QString& link);

} // namespace reelhouse

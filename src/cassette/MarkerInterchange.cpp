/*
 * Converts index items into CUE sheet and Audacity label text, and reads those two formats back
 * into markers along with a line-numbered error for each line it cannot read. The writers build a
 * QString and encode it as UTF-8. The readers decode the bytes (UTF-8, else FromCp932), split them
 * into lines and parse each line on its own. ReadCueSheet keeps the open track in an optional
 * CueTrack, which FinishTrack closes when the next TRACK or FILE line comes or the text ends.
 * ItemFromMarker then turns each read marker into an index item.
 */
#include "cassette/MarkerInterchange.h"

#include "platform/CodePage.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <set>

namespace reelhouse {
namespace {

// MediaTime counts 10,000,000 units per second, and CUE times count 75 frames per second.
constexpr MediaTime kMediaTimePerSecond = 10'000'000;
constexpr std::int64_t kCueFramesPerSecond = 75;
constexpr std::int32_t kBlankChannels = 2;
constexpr std::int32_t kBlankState = 7;
const QString kLabelSeparator = QStringLiteral(" / ");

// A CUE sheet quotes its texts and has no escape: a double quote becomes a single one, and a
// line break a space.
QString CueText(const QString& text) {
    QString quoted = text;
    // The first replace returns the string itself, so the carriage-return replace applies to the
    // same text.
    quoted.replace(QLatin1Char('"'), QLatin1Char('\''))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    quoted.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CueTime(MediaTime time) {
    // The time is rounded to the nearest frame. For example, 15,000,000 gives 112.5, which llround
    // makes 113 frames, written as "00:01:38". The width of 2 is a minimum, so 100 minutes prints
    // as "100".
    const std::int64_t frames =
        std::llround(double(time) * kCueFramesPerSecond / kMediaTimePerSecond);
    return QStringLiteral("%1:%2:%3")
        .arg(frames / (60 * kCueFramesPerSecond), 2, 10, QLatin1Char('0'))
        .arg(frames / kCueFramesPerSecond % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % kCueFramesPerSecond, 2, 10, QLatin1Char('0'));
}

QString LabelSeconds(MediaTime time) {
    // Ten units make a microsecond, and the +5 rounds halves up for non-negative times: 12,345,675
    // gives 1,234,568, written as "1.234568".
    const std::int64_t microseconds = (time + 5) / 10;
    return QStringLiteral("%1.%2")
        .arg(microseconds / 1'000'000)
        .arg(microseconds % 1'000'000, 6, 10, QLatin1Char('0'));
}

QString LineError(int lineNumber, const QString& what) {
    return QStringLiteral("%1行目: %2").arg(lineNumber).arg(what);
}

// UTF-8 (with or without its byte-order mark), else Shift_JIS.
QString DecodeText(const QByteArray& bytes) {
    // The whole array is decoded before hasError is checked, so any invalid UTF-8 sequence sends
    // all of the text to the fallback decoder.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = FromCp932(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList Lines(const QByteArray& bytes) {
    // Splitting on LF and then dropping one trailing CR accepts both LF and CRLF endings. A final
    // line break leaves an empty last line, which both readers pass over.
    QStringList lines = DecodeText(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// The rest of a CUE line after its command: a quoted text or a bare word.
QString CueArgument(const QString& rest) {
    const QString trimmed = rest.trimmed();
    if (trimmed.startsWith(QLatin1Char('"'))) {
        // An unclosed quote keeps everything after it, and text after the closing quote is
        // dropped.
        const qsizetype close = trimmed.indexOf(QLatin1Char('"'), 1);
        return close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
    }
    return trimmed;
}

std::optional<MediaTime> ParseCueTime(const QString& text) {
    // Minutes take 1 to 4 digits, while seconds and frames take exactly 2. For example, "01:02:37"
    // gives 62 × 10,000,000 plus llround(4,933,333.3), which is 624,933,333.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,4}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const std::int64_t minutes = match.captured(1).toLongLong();
    const std::int64_t seconds = match.captured(2).toLongLong();
    const std::int64_t frames = match.captured(3).toLongLong();
    if (seconds >= 60 || frames >= kCueFramesPerSecond)
        return std::nullopt;
    return (minutes * 60 + seconds) * kMediaTimePerSecond +
           std::llround(double(frames) * kMediaTimePerSecond / kCueFramesPerSecond);
}

std::optional<MediaTime> ParseSeconds(const QString& text) {
    // There is no sign or exponent, so negative times are rejected; "3." passes, and "1.5" becomes
    // 15,000,000.
    static const QRegularExpression form(QStringLiteral("^\\d{1,9}(\\.\\d*)?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return std::llround(text.toDouble() * kMediaTimePerSecond);
}

// The commands of a CUE sheet that carry nothing an index item holds.
bool IsPassedOverCueCommand(const QString& command) {
    static const std::set<QString> passedOver{
        "REM",        "PREGAP",   "POSTGAP",   "FLAGS",     "ISRC",       "CATALOG",
        "SONGWRITER", "COMPOSER", "ARRANGER",  "MESSAGE",   "CDTEXTFILE", "DISC_ID",
        "UPC_EAN",    "GENRE",    "TOC_INFO1", "TOC_INFO2", "SIZE_INFO"};
    return passedOver.contains(command);
}

struct CueTrack {
    // The line number of the TRACK command, used when the track ends without INDEX 01.
    int line = 0;
    Marker marker;
    bool hasStart = false;
};

// A track without INDEX 01 becomes an error rather than a marker. In both cases the track is
// reset, so later lines no longer apply to it.
void FinishTrack(std::optional<CueTrack>& track, MarkerReading& reading) {
    if (!track)
        return;
    if (track->hasStart)
        reading.markers.append(track->marker);
    else
        reading.errors.append(
            LineError(track->line, QStringLiteral("TRACK に INDEX 01 がありません")));
    track.reset();
}

} // namespace

std::optional<QByteArray> CueSheetBytes(const QList<IndexItem>& items,
                                        const QString& audioFileName) {
    // Track numbers are written with at least two digits.
    if (items.size() > kMaxCueTracks)
        return std::nullopt;
    QString text = QStringLiteral("FILE %1 WAVE\r\n").arg(CueText(audioFileName));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const IndexItem& item = items[i];
        text += QStringLiteral("  TRACK %1 AUDIO\r\n").arg(i + 1, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("    TITLE %1\r\n").arg(CueText(item.title));
        text += QStringLiteral("    PERFORMER %1\r\n").arg(CueText(item.artist));
        // The note is written as REM NOTE, which ReadCueSheet reads back into the track's note.
        if (!item.note.isEmpty())
            text += QStringLiteral("    REM NOTE %1\r\n").arg(CueText(item.note));
        text += QStringLiteral("    INDEX 01 %1\r\n").arg(CueTime(item.time));
    }
    return text.toUtf8();
}

QByteArray AudacityLabelBytes(const QList<IndexItem>& items, std::optional<MediaTime> fileEnd) {
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const IndexItem& item = items[i];
        // The last item ends at fileEnd, or at its own start when fileEnd is absent. std::max
        // stops a label from ending before it starts when a later item's time is earlier.
        const MediaTime end =
            i + 1 < items.size() ? items[i + 1].time : fileEnd.value_or(item.time);
        text += LabelSeconds(item.time) + QLatin1Char('\t') +
                LabelSeconds(std::max(end, item.time)) + QLatin1Char('\t') + item.artist +
                kLabelSeparator + item.title + QLatin1Char('\n');
    }
    return text.toUtf8();
}

MarkerReading ReadCueSheet(const QByteArray& bytes) {
    MarkerReading reading;
    std::optional<CueTrack> track;
    bool seenFile = false;
    // Lines before the first FILE are still read, because inFirstFile only turns false at a second
    // FILE.
    bool inFirstFile = true;
    const QStringList lines = Lines(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        // The command is upper-cased, so commands match in any case.
        const QString command = (space < 0 ? line : line.left(space)).toUpper();
        const QString rest = space < 0 ? QString() : line.mid(space + 1);
        if (command == QLatin1String("FILE")) {
            if (seenFile) {
                // Later files' times count from their own start: only the first file is taken.
                FinishTrack(track, reading);
                inFirstFile = false;
            }
            seenFile = true;
        } else if (!inFirstFile) {
            continue;
        } else if (command == QLatin1String("TRACK")) {
            FinishTrack(track, reading);
            track = CueTrack{lineNumber, {}, false};
        } else if (command == QLatin1String("INDEX")) {
            // Only index 1 ("1" or "01") sets the start, and other well-formed INDEX lines are
            // accepted and ignored. An INDEX line before any TRACK, or with a bad time or a wrong
            // field count, is an error.
            const QStringList parts = rest.simplified().split(QLatin1Char(' '));
            const std::optional<MediaTime> time =
                parts.size() == 2 ? ParseCueTime(parts[1]) : std::nullopt;
            if (!time || !track)
                reading.errors.append(LineError(lineNumber, QStringLiteral("INDEX が読めません")));
            else if (parts[0].toInt() == 1) {
                track->marker.time = *time;
                track->hasStart = true;
            }
        } else if (command == QLatin1String("TITLE") || command == QLatin1String("PERFORMER")) {
            if (track) // before the first TRACK they name the whole disc
                (command == QLatin1String("TITLE") ? track->marker.title : track->marker.artist) =
                    CueArgument(rest);
        } else if (command == QLatin1String("REM")) {
            // This branch comes before IsPassedOverCueCommand, so REM NOTE is taken here and any
            // other REM line is ignored.
            if (track && rest.startsWith(QLatin1String("NOTE "), Qt::CaseInsensitive))
                track->marker.note = CueArgument(rest.mid(5));
        } else if (!IsPassedOverCueCommand(command)) {
            reading.errors.append(
                LineError(lineNumber, QStringLiteral("CUEシートの行として読めません")));
        }
    }
    // Closes the last track, which no later TRACK or FILE line has closed.
    FinishTrack(track, reading);
    return reading;
}

MarkerReading ReadAudacityLabels(const QByteArray& bytes) {
    MarkerReading reading;
    const QStringList lines = Lines(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        const QString& line = lines[i];
        // Blank lines and lines starting with a backslash are passed over without an error.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('\\')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        const std::optional<MediaTime> start =
            fields.size() >= 2 ? ParseSeconds(fields[0].trimmed()) : std::nullopt;
        const std::optional<MediaTime> end =
            fields.size() >= 2 ? ParseSeconds(fields[1].trimmed()) : std::nullopt;
        // The end time is parsed only to check the line and is not kept. A line with exactly two
        // fields gives a marker with an empty title.
        if (!start || !end || fields.size() > 3) {
            reading.errors.append(
                LineError(lineNumber, QStringLiteral("ラベルの行として読めません")));
            continue;
        }
        Marker marker;
        marker.time = *start;
        const QString label = fields.value(2);
        // Only the first separator splits the label, so the title may contain further " / ".
        const qsizetype separator = label.indexOf(kLabelSeparator);
        if (separator < 0) {
            marker.title = label;
        } else {
            marker.artist = label.left(separator);
            marker.title = label.mid(separator + kLabelSeparator.size());
        }
        reading.markers.append(marker);
    }
    return reading;
}

QString MarkerErrorsMessage(const QStringList& errors) {
    return QStringLiteral("読めない行があるので、何も取り込みませんでした．\n") +
           errors.join(QLatin1Char('\n'));
}

IndexItem ItemFromMarker(const Marker& marker) {
    // Time, artist, title and note come from the marker. Channels and state take the fixed
    // constants declared above, and links are empty.
    return IndexItem{.time = marker.time,
                     .artist = marker.artist,
                     .title = marker.title,
                     .channels = kBlankChannels,
                     .state = kBlankState,
                     .note = marker.note,
                     .links = {}};
}

} // namespace reelhouse

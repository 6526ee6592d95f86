/*
 * Converts cassette references to and from their text form: a stored path, '/', a mode character,
 * a side letter, one base-62 audio-file digit and seven base-62 position digits, optionally
 * followed by a link description. Parsing only splits at the first '/' and keeps at most ten
 * command characters. Decoding then reads fixed positions of that command through
 * CommandCharacter, so a short or bad command gives nullopt instead of reading past its end.
 * Building goes the other way through EncodeBase62, and the display helpers recover artist and
 * title from a link's description by its " / " separators.
 */
#include "cassette/CassetteReference.h"

#include "platform/Paths.h"

#include <array>
#include <limits>

namespace reelhouse {
namespace {

// Digit values: 0-9 are '0'-'9', 10-35 are 'A'-'Z', 36-61 are 'a'-'z'; Base62DigitValue is the
// inverse mapping.
constexpr char kBase62Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kBase = 62;

int Base62DigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'Z')
        return 10 + (u - u'A');
    if (u >= u'a' && u <= u'z')
        return 36 + (u - u'a');
    return -1;
}

QChar CommandCharacter(const QString& command, qsizetype position) {
    // Past the end this gives QChar(), which is no base-62 digit, mode or side, so decoders fail
    // on a short command without indexing out of range.
    return position < command.size() ? command[position] : QChar();
}

const QString kLinkSeparator = QStringLiteral(" / ");

} // namespace

CassetteReference ParseCassetteReference(const QString& text) {
    CassetteReference reference;
    const qsizetype slash = text.indexOf('/');
    if (slash < 0) {
        reference.path = text;
        return reference;
    }
    reference.path = text.left(slash);
    reference.command = text.mid(slash + 1, kStartupCommandLength);
    reference.hasCommand = true;
    return reference;
}

QChar StartupMode(const QString& command) {
    return CommandCharacter(command, 0);
}

QChar StartupSide(const QString& command) {
    return CommandCharacter(command, 1);
}

std::optional<int> DecodeAudioFileDigit(const QString& command) {
    // The audio-file digit is character 2: in "PA3…" it is '3'. Having a single digit limits
    // audioFile to 0-61.
    const auto value = DecodeBase62(1, command.mid(2));
    if (!value)
        return std::nullopt;
    return int(*value);
}

std::optional<MediaTime> DecodePositionDigits(const QString& command) {
    // Characters 3-9; seven digits hold values up to 62^7 − 1 = 3521614606208.
    return DecodeBase62(kPositionDigits, command.mid(3));
}

std::optional<StartupCommand> DecodeStartupCommand(const QString& command) {
    if (command.size() < 2)
        return std::nullopt;
    StartupCommand decoded;
    decoded.mode = StartupMode(command);
    decoded.side = StartupSide(command);
    const auto audioFile = DecodeAudioFileDigit(command);
    if (!audioFile)
        return std::nullopt;
    decoded.audioFile = *audioFile;
    // A 'C' command ends after its audio digit, so "CA0" decodes with position 0.
    if (decoded.mode != 'C') {
        const auto position = DecodePositionDigits(command);
        if (!position)
            return std::nullopt;
        decoded.position = *position;
    }
    return decoded;
}

std::optional<QString> EncodeBase62(int digits, std::int64_t value) {
    if (value < 0 || digits < 0)
        return std::nullopt;
    // Digits are filled from the right over a row of '0's, and the loop stops once value reaches
    // 0. Example: digits 2 and value 63 give "11" (1·62 + 1). Value 3844 (62²) leaves value 1
    // after two digits, which gives nullopt.
    QString text(digits, '0');
    for (int i = digits - 1; i >= 0 && value > 0; --i) {
        text[i] = QLatin1Char(kBase62Alphabet[value % kBase]);
        value /= kBase;
    }
    if (value != 0)
        return std::nullopt;
    return text;
}

std::optional<std::int64_t> DecodeBase62(int digits, const QString& text) {
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = Base62DigitValue(CommandCharacter(text, i));
        // This tests value·62 + digit ≤ max before multiplying, using integer division, so no
        // overflow occurs. Characters after the first `digits` are ignored.
        if (digit < 0 || value > (kMost - digit) / kBase)
            return std::nullopt;
        value = value * kBase + digit;
    }
    return value;
}

std::optional<QString> BuildCassetteReference(const QString& storedPath, QChar mode, int side,
                                              int audioFile, MediaTime position) {
    if (side != 0 && side != 1)
        return std::nullopt;
    // A negative audioFile or position, or an audioFile of 62 or more, makes encoding fail.
    const auto audioDigit = EncodeBase62(1, audioFile);
    const auto positionDigits = EncodeBase62(kPositionDigits, position);
    if (!audioDigit || !positionDigits)
        return std::nullopt;
    // Example: path "t", mode 'P', side 1, audio 2 and position 100 (1·62 + 38) give
    // "t/PB2000001c", whose command is exactly ten characters.
    return storedPath + '/' + mode + QChar(side == 0 ? 'A' : 'B') + *audioDigit + *positionDigits;
}

std::optional<QString> BuildCassetteLink(const QString& storedPath, int side, int audioFile,
                                         const IndexItem& target) {
    const auto reference = BuildCassetteReference(storedPath, 'P', side, audioFile, target.time);
    if (!reference)
        return std::nullopt;
    return *reference + LinkDescription(target);
}

QString LinkDescription(const IndexItem& target) {
    // The leading space is what ShortLinkDisplay skips after the command. Out-of-range channels or
    // state give empty texts and so leave doubled spaces.
    return ' ' + target.artist + kLinkSeparator + target.title + kLinkSeparator +
           ChannelsText(target.channels) + ' ' + StateText(target.state) + ' ' + target.note;
}

QString FormatTenths(std::int32_t tenths) {
    // Example: 37234 tenths give hours 1, minutes 62 − 60 = 2, seconds 3723 − 3720 = 3 and tenth
    // 4, printed as "1:02:03.4". Hours are not wrapped.
    const std::int32_t hours = tenths / 36000;
    const std::int32_t minutes = tenths / 600 - hours * 60;
    const std::int32_t seconds = tenths / 10 - (tenths / 600) * 60;
    return QString::asprintf("%01d:%02d:%02d.%01d", hours, minutes, seconds, tenths % 10);
}

QString ChannelsText(std::int32_t channels) {
    static const std::array<const char*, 3> kTexts = {"STEREO", "MONO", ""};
    if (channels < 0 || channels >= std::int32_t(kTexts.size()))
        return QString();
    return QString::fromLatin1(kTexts[channels]);
}

QString StateText(std::int32_t state) {
    static const std::array<const char*, 8> kTexts = {"GOOD",    "HI-FI", "NORMAL",   "AVERAGE",
                                                      "PARTIAL", "BAD",   "INFERIOR", ""};
    if (state < 0 || state >= std::int32_t(kTexts.size()))
        return QString();
    return QString::fromLatin1(kTexts[state]);
}

bool IsCassetteLink(const QString& link) {
    return link.contains('/');
}

QString LinkWithDisplayPath(const QString& link) {
    if (!IsCassetteLink(link))
        return DisplayPath(link);
    const qsizetype slash = link.indexOf('/');
    // Only the text before the first '/' is treated as a path; the '/' and everything after it are
    // kept.
    return DisplayPath(link.left(slash)) + link.mid(slash);
}

QString ShortLinkDisplay(const QString& link) {
    if (!IsCassetteLink(link))
        return link;
    // The start index skips the '/', the ten command characters and the space. Example:
    // "t/PB2000001c Ann / Song / STEREO GOOD x" gives rest "Ann / Song / STEREO GOOD x", artist
    // "Ann" and title "Song".
    const qsizetype start = link.indexOf('/') + 1 + kStartupCommandLength + 1;
    // A link too short to reach its description gives an empty rest and so an empty display.
    const QStringView rest = start < link.size() ? QStringView(link).mid(start) : QStringView();
    const qsizetype first = rest.indexOf(kLinkSeparator);
    const QStringView artist = first < 0 ? rest : rest.left(first);
    QStringView title;
    if (first >= 0) {
        const QStringView afterArtist = rest.mid(first + kLinkSeparator.size());
        const qsizetype second = afterArtist.indexOf(kLinkSeparator);
        // The title is taken only when a second separator follows it.
        if (second >= 0)
            title = afterArtist.left(second);
    }
    if (!artist.isEmpty() && !title.isEmpty())
        return artist.toString() + kLinkSeparator + title.toString();
    // With only one of artist and title present, that one is shown alone, without a separator.
    return (artist.isEmpty() ? title : artist).toString();
}

} // namespace reelhouse

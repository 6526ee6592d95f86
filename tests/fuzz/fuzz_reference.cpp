// Fuzz target for cassette references, start-up commands, base-62 digits, link texts and the
// path rules, on any text (the input read as UTF-8).
#include "FuzzSupport.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "cassette/CommonPath.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace reelhouse;
using namespace reelhouse::fuzzing;

namespace {

void CheckReference(const QString& text) {
    const CassetteReference reference = ParseCassetteReference(text);
    Require(!reference.path.contains('/'), "the path ends at the first '/'");
    Require(reference.command.size() <= kStartupCommandLength, "a command has 10 characters");
    Require(reference.hasCommand == text.contains('/'), "a command follows a '/'");
    const std::optional<StartupCommand> command = DecodeStartupCommand(reference.command);
    if (!command || command->mode == 'C' || (command->side != 'A' && command->side != 'B'))
        return;
    // A decodable command of a side A or B builds back into the same reference.
    const auto rebuilt =
        BuildCassetteReference(reference.path, command->mode, command->side == 'A' ? 0 : 1,
                               command->audioFile, command->position);
    Require(rebuilt.has_value(), "a decoded command encodes");
    Require(*rebuilt == reference.path + '/' + reference.command, "a command round-trips");
}

void CheckBase62(const QString& text, int digits) {
    const auto value = DecodeBase62(digits, text);
    if (!value)
        return;
    const auto encoded = EncodeBase62(digits, *value);
    Require(encoded.has_value() && *encoded == text.left(digits), "base 62 round-trips");
}

void CheckPaths(const QString& text) {
    ShortLinkDisplay(text);
    IndexFilePath(text, text);
    CommandFilePath(text.section('|', 0, 0), text.section('|', 1));
    ResolveAudioPath(text, text);
    SideImageFile(text, text, text);
    AudioFileKindOf(text);
    CommonPaths common;
    const QStringList parts = text.split('*');
    for (qsizetype k = 0; k < qsizetype(common.bases.size()) && k + 1 < parts.size(); ++k)
        common.bases[k] = parts[k + 1];
    QString path = parts[0];
    const QString original = path;
    if (MakeCommonRelative(path, common)) {
        // Forms that can only have come from one base resolve back to the path. (A COMMON
        // PATH-relative rest such as "5|x" or "C:x" is read as another form: the stored forms
        // cannot tell those apart.)
        const bool extensionForm = path.size() >= 2 && path[1] == '|' && common.bases[0].isEmpty();
        const bool commonForm = path.size() >= 2 && path[1] != '|' && path[1] != ':';
        QString back = path;
        ResolveCommonPath(back, common);
        if (extensionForm || commonForm)
            Require(back.compare(original, Qt::CaseInsensitive) == 0,
                    "a common-relative path resolves back");
    }
    ResolveCommonPath(path, common);
    QString link = parts[0];
    RewriteLinkForNewCommonPath(link, common, parts.last());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckReference(text);
    CheckBase62(text, size > 0 ? data[0] % 12 : 0);
    CheckPaths(text);
    if (size >= 4) {
        std::int32_t tenths = 0;
        std::memcpy(&tenths, data, 4);
        FormatTenths(tenths);
        ChannelsText(tenths);
        StateText(tenths);
    }
    return 0;
}

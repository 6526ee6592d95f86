/*
 * Implements the rack commands on the racks of the data folder. Read commands load the main rack,
 * the minirack list or one minirack and dump it as JSON. Write commands check their arguments,
 * open the rack file in Register mode, run RegisterFile on its places, save and then dump the
 * result. Errors become an error object with exit status 1. The writing path keeps the windows'
 * order: open, register, save whatever the outcome, then report.
 */
#include "RackCommands.h"

#include "RackDump.h"
#include "app/DataFolder.h"
#include "app/Settings.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "racks/RackMessages.h"
#include "racks/RackRegister.h"
#include "racks/RackStorage.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace reelhouse {

const char kRackUsage[] =
    "Racks of the data folder (<AppData>/リールハウス); each prints the rack or minirack as\n"
    "JSON, or {\"error\": MESSAGE} with exit status 1:\n"
    "  rack                          the main rack (empty when its file is missing)\n"
    "  miniracks                     the minirack names, in the order of index.miniracks\n"
    "  minirack NAME                 the minirack NAME\n"
    "  rack-add DRAWER PLACE FILE    registers FILE in the main rack's DRAWER (1-12) at\n"
    "                                PLACE (1-15), as the rack window does\n"
    "  minirack-add NAME PLACE FILE  registers FILE in the minirack NAME at PLACE (from 1)\n"
    "  minirack-new NAME PLACES      creates the minirack NAME with PLACES (1-15) places\n";

namespace {

int Error(JsonWriter& json, const QString& message) {
    json.beginObject().key("error").value(message).endObject();
    return 1;
}

// A number from 1 to most, as counted by the user; nullopt when it is anything else.
std::optional<int> Counted(const QString& text, int most) {
    // Empty or non-numeric text fails toInt. For example, with most at 12, "0" and "13" give
    // nullopt and "12" gives 12.
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 1 || number > most)
        return std::nullopt;
    return number;
}

// FILE as the file dialog gives it: an existing file, by its absolute path, in stored form.
std::optional<QString> ChosenFile(const QString& file) {
    const QFileInfo info(file);
    // Directories and missing paths are refused. A relative FILE is resolved against the current
    // directory before StoredPath converts it.
    if (!info.isFile())
        return std::nullopt;
    return StoredPath(info.absoluteFilePath());
}

// The writing commands make the data folder as the program's start does (one level).
void MakeDataFolder() {
    // Only the last path level is made. When the folder already exists mkdir does nothing, and its
    // result is not looked at.
    QDir().mkdir(DataFolderPath());
}

QString NoFileMessage(const QString& file) {
    return file + QStringLiteral(": no such file");
}

// The register step the windows take on a click, then their write at closing.
template <typename Record, typename Save>
int RegisterAndSave(LockedFile& file, Record& record, int index, const QString& chosen,
                    RackKind kind, JsonWriter& json, Save save) {
    // RegisterFile works on the record's places, so the register changes the record in place. The
    // settings file is read for the common paths it takes.
    const RegisterOutcome outcome =
        RegisterFile(PlacesOf(record), index, chosen, ReadCommonPaths(IniFile(SettingsFilePath())));
    // The window writes its file when it closes, whatever the click did.
    const RackFileStatus saved = save(file, record);
    // A failed save is reported first, so its message wins over the taken-place message.
    if (saved != RackFileStatus::Done)
        return Error(json, RackFileMessage(kind, saved));
    // On a taken place the file has still been saved, and the command fails with the windows'
    // message. Every other outcome returns 0.
    if (outcome.result == Registration::PlaceTaken)
        return Error(json, kPlaceTakenMessage);
    return 0;
}

} // namespace

int RackCommand(const QStringList&, JsonWriter& json) {
    RackData rack;
    // Only Invalid fails. Any other status goes on to dump rack as it stands, which the usage text
    // calls empty when the file is missing.
    if (ReadRackFile(RackFilePath(DataFolderPath()), rack) == RackFileStatus::Invalid)
        return Error(json, kRackInvalidMessage);
    DumpRack(json, rack);
    return 0;
}

int MiniracksCommand(const QStringList&, JsonWriter& json) {
    QStringList names;
    // Only an unreadable list is an error; any other status prints names as they were read.
    if (ReadMinirackListFile(MinirackListPath(DataFolderPath()), names) == RackFileStatus::Invalid)
        return Error(json, kMinirackListUnreadableMessage);
    DumpList(json, names);
    return 0;
}

// As the choose window shows it: a missing file gives 15 free places under the name.
int MinirackCommand(const QStringList& arguments, JsonWriter& json) {
    const QString& name = arguments[0];
    // The minirack's folder must exist; only its data file may be missing.
    if (!QFileInfo(MinirackFolderPath(DataFolderPath(), name)).isDir())
        return Error(json, name + QStringLiteral(": no such minirack"));
    MinirackData minirack;
    switch (ReadMinirackFile(MinirackDataPath(DataFolderPath(), name), minirack)) {
    case RackFileStatus::Done:
        break;
    case RackFileStatus::NotOpened:
        minirack = NewMinirack(name, kMostMinirackPlaces);
        break;
    // Both Invalid and WriteFailed give the same invalid-minirack message.
    case RackFileStatus::Invalid:
    case RackFileStatus::WriteFailed:
        return Error(json, kMinirackInvalidMessage);
    }
    DumpMinirack(json, minirack);
    return 0;
}

int RackAddCommand(const QStringList& arguments, JsonWriter& json) {
    const std::optional<int> drawer = Counted(arguments[0], kDrawerCount);
    const std::optional<int> place = Counted(arguments[1], kPlacesPerDrawer);
    // Both numbers are checked before the rack file is opened, so a bad DRAWER or PLACE never
    // touches the file.
    if (!drawer || !place)
        return Error(json, QStringLiteral("DRAWER is 1 to 12 and PLACE 1 to 15"));
    const std::optional<QString> chosen = ChosenFile(arguments[2]);
    if (!chosen)
        return Error(json, NoFileMessage(arguments[2]));
    MakeDataFolder();
    LockedFile file;
    RackData rack;
    // Register mode opens the file that the later save writes through and reads rack from it. On
    // failure the command ends before any change.
    const RackFileStatus opened =
        OpenRackFile(file, RackFilePath(DataFolderPath()), RackMode::Register, rack);
    if (opened != RackFileStatus::Done)
        return Error(json, RackFileMessage(RackKind::Main, opened));
    // Places are counted drawer after drawer, 15 per drawer as the usage text gives. For example,
    // drawer 2 and place 3 give (2-1)*15 + (3-1) = 17.
    const int index = (*drawer - 1) * kPlacesPerDrawer + (*place - 1);
    const int status =
        RegisterAndSave(file, rack, index, *chosen, RackKind::Main, json, SaveRackFile);
    // The rack is dumped only on success; on failure the error object is the only JSON written.
    if (status == 0)
        DumpRack(json, rack);
    return status;
}

int MinirackAddCommand(const QStringList& arguments, JsonWriter& json) {
    const QString& name = arguments[0];
    const std::optional<QString> chosen = ChosenFile(arguments[2]);
    if (!chosen)
        return Error(json, NoFileMessage(arguments[2]));
    LockedFile file;
    MinirackData minirack;
    const RackFileStatus opened = OpenMinirackFile(file, MinirackDataPath(DataFolderPath(), name),
                                                   RackMode::Register, minirack);
    if (opened != RackFileStatus::Done)
        return Error(json, RackFileMessage(RackKind::Mini, opened));
    // PLACE can be checked only after opening, because its range is the minirack's own number of
    // places.
    const std::optional<int> place = Counted(arguments[1], int(minirack.places.size()));
    if (!place) {
        SaveMinirackFile(file, minirack); // as the window, which writes what it opened
        return Error(json, QStringLiteral("PLACE is 1 to %1").arg(minirack.places.size()));
    }
    // PLACE is counted from 1 and the places list from 0, so PLACE 1 is index 0.
    const int status = RegisterAndSave(file, minirack, *place - 1, *chosen, RackKind::Mini, json,
                                       SaveMinirackFile);
    if (status == 0)
        DumpMinirack(json, minirack);
    return status;
}

int MinirackNewCommand(const QStringList& arguments, JsonWriter& json) {
    const QString& name = arguments[0];
    if (name.isEmpty())
        return Error(json, kMinirackNameMissingMessage);
    // The length is counted in QString units against kMinirackNameChars.
    if (name.size() > kMinirackNameChars)
        return Error(json, QStringLiteral("NAME holds at most 50 characters"));
    const std::optional<int> places = Counted(arguments[1], kMostMinirackPlaces);
    if (!places)
        return Error(json, QStringLiteral("PLACES is 1 to 15"));
    MakeDataFolder();
    // Any result other than Created is turned into that result's own message.
    const MinirackCreation creation = CreateMinirackFiles(DataFolderPath(), name, *places);
    if (creation != MinirackCreation::Created)
        return Error(json, MinirackCreationMessage(creation));
    // The new minirack is read back through the minirack command, so it prints exactly what that
    // command would show.
    return MinirackCommand({name}, json);
}

} // namespace reelhouse

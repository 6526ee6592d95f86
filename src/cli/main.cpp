// reelhouse-cli: the data layer without windows, for users' scripts and black-box tests.
// Output is JSON on stdout; any failure prints one line to stderr and exits with 1.
#include "CheckCommand.h"
#include "JsonWriter.h"
#include "MarkerCommands.h"
#include "RackCommands.h"
#include "RackDump.h"
#include "SearchCommand.h"
#include "app/DataFolder.h"
#include "app/Settings.h"
#include "cassette/CassetteFiles.h"
#include "cassette/CassetteReference.h"
#include "cassette/CommonPath.h"
#include "platform/IniFile.h"
#include "platform/LockedFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <map>

namespace reelhouse {
namespace {

// The general part of the help text. Usage() appends the marker, rack, search and check usage
// texts after it.
const char kUsage[] =
    "Usage: reelhouse-cli COMMAND [ARGUMENTS]\n"
    "Reads Reelhouse data files and paths and prints JSON on stdout. On failure one line\n"
    "goes to stderr and the exit status is 1.\n"
    "\n"
    "  dump FILE          the content of a .cassette, .index or .command file\n"
    "  rewrite FILE OUT   reads FILE and writes it to OUT as the same kind of file;\n"
    "                     OUT is replaced whole or not at all, and may not carry the\n"
    "                     extension of another kind\n"
    "  ref REFERENCE      the parts of a cassette reference (PATH[/MSFPPPPPPP...])\n"
    "  resolve PATH       a stored path made absolute with the COMMON PATH settings\n"
    "  relative PATH      an absolute stored path in COMMON PATH-relative form\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "\n"
    "FILE and OUT are ordinary file names. PATH is a stored path: '\\' separators, Z:\\ for\n"
    "the root folder. The settings are read from <AppData>/リールハウス/リールハウス.ini, where\n"
    "AppData is the environment variable of that name, else $XDG_CONFIG_HOME, else ~/.config.\n"
    "\n"
    "dump also reads the rack files: a main rack (.rack), a minirack's cassettes.data and the\n"
    "minirack list index.miniracks.\n";

QByteArray Usage() {
    return QByteArray(kUsage) + kMarkerUsage + "\n" + kRackUsage + "\n" + kSearchUsage +
           kCheckUsage;
}

// Every failure message goes to stderr with the program-name prefix. Callers can return this 1
// directly as the exit status.
int Fail(const QString& message) {
    std::fprintf(stderr, "reelhouse-cli: %s\n", message.toUtf8().constData());
    return 1;
}

// Writes the JSON bytes and then a newline. It returns 0 so that a command can end with "return
// Print(json)"; callers with their own status discard this value.
int Print(const JsonWriter& json) {
    std::fwrite(json.bytes().constData(), 1, size_t(json.bytes().size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// The order of these values indexes kKindExtensions, so the two must stay in step.
enum class FileKind { Cassette, Index, Command };

// The extension of each kind, in the order of FileKind.
const char* const kKindExtensions[] = {"cassette", "index", "command"};

QLatin1StringView KindName(FileKind kind) {
    return QLatin1StringView(kKindExtensions[int(kind)]);
}

// QFileInfo::suffix is the text after the last dot, so "a.b.Index" gives Index. A name with no
// known suffix, or no dot at all, yields no kind.
std::optional<FileKind> KindOf(const QString& nativePath) {
    const QString suffix = QFileInfo(nativePath).suffix();
    for (FileKind kind : {FileKind::Cassette, FileKind::Index, FileKind::Command}) {
        if (suffix.compare(KindName(kind), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return std::nullopt;
}

// The content of one data file of any kind.
struct DataFile {
    // Only the member for kind is filled by ReadDataFile; the other two stay default-constructed.
    FileKind kind = FileKind::Cassette;
    CassetteRecord cassette;
    QList<IndexItem> items;
    CommandFileData commands;
};

// Reads FILE as the program does; the error is one line for stderr.
std::optional<DataFile> ReadDataFile(const QString& nativePath, QString& error) {
    // The kind comes from the file name alone, so the check runs before the file is opened. A file
    // with the wrong content under a known extension fails later as "cannot be read".
    const std::optional<FileKind> kind = KindOf(nativePath);
    if (!kind) {
        error = nativePath + ": not a .cassette, .index or .command file";
        return std::nullopt;
    }
    LockedFile file;
    if (!file.open(nativePath, OpenMode::ReadShared)) {
        error = nativePath + ": cannot be opened";
        return std::nullopt;
    }
    DataFile data;
    data.kind = *kind;
    bool read = false;
    switch (*kind) {
    case FileKind::Cassette:
        read = ReadCassetteFile(file.device(), data.cassette);
        break;
    case FileKind::Index:
        read = ReadIndexItems(file.device(), data.items);
        break;
    case FileKind::Command:
        read = ReadCommandFileData(file.device(), data.commands);
        break;
    }
    if (!read) {
        error = nativePath + ": cannot be read";
        return std::nullopt;
    }
    return data;
}

// Writes OUT through the crash-safe writer; the error is one line for stderr.
bool WriteDataFile(const QString& nativePath, const DataFile& data, QString& error) {
    // An OUT name with a known extension must match the content's kind; a name with any other or
    // no extension is accepted. For example, rewriting a.index to b.cassette is refused, but
    // writing it to b.bak is allowed.
    const std::optional<FileKind> named = KindOf(nativePath);
    if (named && *named != data.kind) {
        error = nativePath + ": a ." + KindName(*named) + " name cannot hold the content of a ." +
                KindName(data.kind) + " file";
        return false;
    }
    // The writer lambda picks the matching write function by kind. Whether the whole save
    // succeeded, and the error text, come from SaveWholeFile.
    const bool saved = SaveWholeFile(
        nativePath,
        [&data](QIODevice& device) {
            switch (data.kind) {
            case FileKind::Cassette:
                return WriteCassetteFile(device, data.cassette);
            case FileKind::Index:
                return WriteIndexItems(device, data.items);
            case FileKind::Command:
                return WriteCommandFileData(device, data.commands);
            }
            // Reached only for a kind outside the three enum values, which reports a failed write.
            return false;
        },
        &error);
    if (!saved)
        error = nativePath + ": cannot be written: " + error;
    return saved;
}

// Writes a JSON array of strings at the writer's current position; callers write the key first.
void WriteTexts(JsonWriter& json, const QStringList& texts) {
    json.beginArray();
    for (const QString& text : texts)
        json.value(text);
    json.endArray();
}

// Writes the cassette's title, image and document, then one object per side with the same fields
// plus that side's audio file names.
void DumpCassette(JsonWriter& json, const CassetteRecord& cassette) {
    json.beginObject();
    json.key("title").value(cassette.title);
    json.key("image").value(cassette.image);
    json.key("document").value(cassette.document);
    json.key("sides").beginArray();
    for (const CassetteSide& side : cassette.sides) {
        json.beginObject();
        json.key("audioFiles");
        WriteTexts(json, side.audioFiles);
        json.key("title").value(side.title);
        json.key("image").value(side.image);
        json.key("document").value(side.document);
        json.endObject();
    }
    json.endArray().endObject();
}

void DumpIndex(JsonWriter& json, const QList<IndexItem>& items) {
    json.beginObject().key("items").beginArray();
    for (const IndexItem& item : items) {
        json.beginObject();
        json.key("time").value(item.time);
        json.key("artist").value(item.artist);
        json.key("title").value(item.title);
        json.key("channels").value(item.channels);
        json.key("state").value(item.state);
        json.key("note").value(item.note);
        json.key("links");
        WriteTexts(json, item.links);
        json.endObject();
    }
    json.endArray().endObject();
}

void DumpCommands(JsonWriter& json, const CommandFileData& data) {
    json.beginObject();
    json.key("beginning").value(data.beginning);
    json.key("end").value(data.end);
    json.key("commands").beginArray();
    for (const TimedCommand& command : data.commands) {
        json.beginObject();
        // The function is written as its number, not as a name.
        json.key("function").value(std::int32_t(command.function));
        json.key("time").value(command.time);
        json.key("value").value(command.value);
        json.endObject();
    }
    json.endArray().endObject();
}

// Rack files are recognised by name first and go to their own reader. Anything else must be a
// cassette, index or command file. Run has already checked that exactly one argument is present.
int Dump(const QStringList& arguments) {
    QString error;
    if (IsRackFile(arguments[0])) {
        JsonWriter json;
        return DumpRackFile(arguments[0], json, error) ? Print(json) : Fail(error);
    }
    const std::optional<DataFile> data = ReadDataFile(arguments[0], error);
    if (!data)
        return Fail(error);
    JsonWriter json;
    switch (data->kind) {
    case FileKind::Cassette:
        DumpCassette(json, data->cassette);
        break;
    case FileKind::Index:
        DumpIndex(json, data->items);
        break;
    case FileKind::Command:
        DumpCommands(json, data->commands);
        break;
    }
    return Print(json);
}

// Reads the first file and writes its content to the second. Success prints only the OUT path; any
// failure exits before anything reaches stdout.
int Rewrite(const QStringList& arguments) {
    QString error;
    const std::optional<DataFile> data = ReadDataFile(arguments[0], error);
    if (!data)
        return Fail(error);
    if (!WriteDataFile(arguments[1], *data, error))
        return Fail(error);
    JsonWriter json;
    return Print(json.beginObject().key("path").value(arguments[1]).endObject());
}

// Always prints the path. The start-up fields are added only when the reference carries a command.
// An undecodable command fails the whole call, and the half-built JSON is dropped.
int Reference(const QStringList& arguments) {
    const CassetteReference reference = ParseCassetteReference(arguments[0]);
    JsonWriter json;
    json.beginObject().key("path").value(reference.path);
    if (reference.hasCommand) {
        const std::optional<StartupCommand> command = DecodeStartupCommand(reference.command);
        if (!command)
            return Fail("undecodable start-up command: " + reference.command);
        json.key("mode").value(QString(command->mode));
        json.key("side").value(QString(command->side));
        json.key("audioFile").value(command->audioFile);
        json.key("position").value(command->position);
    }
    return Print(json.endObject());
}

// Reads the settings file again on every call; each command that uses it makes only one call.
CommonPaths SettingsCommonPaths() {
    return ReadCommonPaths(IniFile(SettingsFilePath()));
}

// ResolveCommonPath rewrites the path in place, and the result is printed as it comes back.
int Resolve(const QStringList& arguments) {
    QString path = arguments[0];
    ResolveCommonPath(path, SettingsCommonPaths());
    JsonWriter json;
    return Print(json.beginObject().key("path").value(path).endObject());
}

int Relative(const QStringList& arguments) {
    QString path = arguments[0];
    MakeCommonRelative(path, SettingsCommonPaths());
    JsonWriter json;
    return Print(json.beginObject().key("path").value(path).endObject());
}

// A command with options whose JSON goes to stdout; a usage error sets the error instead.
using OptionsCommand = int (*)(const QStringList&, JsonWriter&, QString&);

// Adapts an options command to the command table. A non-empty error wins: the JSON is dropped and
// the message goes to stderr with status 1. Otherwise the JSON is printed and the command's own
// status is returned, which may be 1 for a refused search.
std::function<int(const QStringList&)> WithOptions(OptionsCommand command) {
    return [command](const QStringList& options) {
        JsonWriter json;
        QString error;
        const int status = command(options, json, error);
        if (!error.isEmpty())
            return Fail(error);
        Print(json);
        return status;
    };
}

// A rack command: its JSON, the rack or the error, goes to stdout either way.
std::function<int(const QStringList&)> RackJson(int (*command)(const QStringList&, JsonWriter&)) {
    // Unlike WithOptions, this has no error channel: whatever the command wrote is printed, and
    // its status is passed through.
    return [command](const QStringList& arguments) {
        JsonWriter json;
        const int status = command(arguments, json);
        Print(json);
        return status;
    };
}

// The JSON is printed even when the status is 1, since the unmatched-quote error is itself JSON.
int Terms(const QStringList& arguments) {
    JsonWriter json;
    const int status = TermsCommand(arguments[0], json);
    Print(json);
    return status;
}

int Normalize(const QStringList& arguments) {
    JsonWriter json;
    NormalizeCommand(arguments[0], json);
    return Print(json);
}

struct Command {
    // An exact argument count that Run enforces; -1 lets the command take any number of options
    // and check them itself.
    qsizetype arguments; // -1: any number (options)
    std::function<int(const QStringList&)> run;
};

// --help and --version are tested before the table, so they are recognised only as the first
// argument. The table holds every other command with its argument count, and a count mismatch
// fails before the command runs. For example, "dump a b" fails with "dump takes 1 argument(s)".
int Run(const QStringList& arguments) {
    if (arguments.isEmpty())
        return Fail("no command; see reelhouse-cli --help");
    const QString& name = arguments[0];
    if (name == "--help") {
        std::fputs(Usage().constData(), stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("reelhouse-cli %s\n", REELHOUSE_VERSION);
        return 0;
    }
    const std::map<QString, Command> commands = {
        {"dump", {1, Dump}},
        {"rewrite", {2, Rewrite}},
        {"ref", {1, Reference}},
        {"resolve", {1, Resolve}},
        {"relative", {1, Relative}},
        {"search", {-1, WithOptions(SearchCommand)}},
        {"export-cue", {1, ExportCueCommand}},
        {"export-labels", {1, ExportLabelsCommand}},
        {"import-cue", {2, ImportCueCommand}},
        {"import-labels", {2, ImportLabelsCommand}},
        {"rack", {0, RackJson(RackCommand)}},
        {"miniracks", {0, RackJson(MiniracksCommand)}},
        {"minirack", {1, RackJson(MinirackCommand)}},
        {"rack-add", {3, RackJson(RackAddCommand)}},
        {"minirack-add", {3, RackJson(MinirackAddCommand)}},
        {"minirack-new", {2, RackJson(MinirackNewCommand)}},
        {"terms", {1, Terms}},
        {"normalize", {1, Normalize}},
        {"check", {-1, WithOptions(CheckCommand)}},
    };
    const auto command = commands.find(name);
    if (command == commands.end())
        return Fail("unknown command " + name + "; see reelhouse-cli --help");
    // The command name is dropped, so each command sees its own arguments starting at index 0.
    const QStringList rest = arguments.mid(1);
    if (command->second.arguments >= 0 && rest.size() != command->second.arguments)
        return Fail(name + " takes " + QString::number(command->second.arguments) +
                    " argument(s); see reelhouse-cli --help");
    return command->second.run(rest);
}

} // namespace
} // namespace reelhouse

// The QCoreApplication must exist before QCoreApplication::arguments() is called. mid(1) drops the
// program name.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return reelhouse::Run(QCoreApplication::arguments().mid(1));
}

/*
 * Reads and writes the settings file through IniFile, naming each record's keys once in visit
 * functions that call a visitor with section, key and field. KeyReader overwrites each field with
 * the file's value, KeyWriter writes it and gathers failures, and KeyTextCollector turns it into
 * text for comparison. ReadSettings installs the drive folders before building the defaults, which
 * depend on them. SaveChangedSettings compares two records key by key in save order and writes
 * only keys that changed or that the file lacks.
 */
#include "Settings.h"

#include <vector>

namespace reelhouse {
namespace {

const QString kInitialize = QStringLiteral("initialize");
const QString kVisual = QStringLiteral("visual");
const QString kFind = QStringLiteral("find");

// Each key's section and name are written once, in a visit of the record's fields; reading and
// writing are two visitors.
struct KeyReader {
    // The field's current value is the default handed to IniFile, so every field must already hold
    // its default before the visit.
    const IniFile& ini;
    void operator()(const QString& section, const QString& key, int& value) const {
        value = ini.readInt(section, key, value);
    }
    void operator()(const QString& section, const QString& key, QString& value) const {
        value = ini.readString(section, key, value);
    }
};

struct KeyWriter {
    IniFile& ini;
    // Each write is tried before "&& ok" is evaluated, so one failure does not skip later writes;
    // ok ends false if any write failed.
    bool ok = true;
    void operator()(const QString& section, const QString& key, const int& value) {
        ok = ini.writeInt(section, key, value) && ok;
    }
    void operator()(const QString& section, const QString& key, const QString& value) {
        ok = ini.writeString(section, key, value) && ok;
    }
};

// A key of the save with its value as the file stores it.
struct KeyText {
    QString section;
    QString key;
    QString text;
};

struct KeyTextCollector {
    std::vector<KeyText>& keys;
    void operator()(const QString& section, const QString& key, const int& value) {
        // Integers become decimal text, so both kinds of value compare as strings.
        keys.push_back({section, key, QString::number(value)});
    }
    void operator()(const QString& section, const QString& key, const QString& value) {
        keys.push_back({section, key, value});
    }
};

QString columnKey(int column) {
    // E.g. column 3 gives the key column3.
    return QStringLiteral("column%1").arg(column);
}

template <class Array, class Visit>
void visitColumns(const QString& section, Array& columns, Visit& visit) {
    // Every element is visited, index 0 to size-1, so the array's size fixes how many column keys
    // there are.
    for (int i = 0; i < int(columns.size()); ++i)
        visit(section, columnKey(i), columns[i]);
}

// The settings save's keys, in its order.
template <class Record, class Visit> void visitSaveOrder(Record& s, Visit& visit) {
    visit(kInitialize, QStringLiteral("volume"), s.volume);
    visit(kInitialize, QStringLiteral("reverse"), s.reverse);
    visit(kInitialize, QStringLiteral("workphase"), s.workPhase);
    visit(kInitialize, QStringLiteral("combochannels"), s.comboChannels);
    visit(kInitialize, QStringLiteral("combostate"), s.comboState);
    visit(kInitialize, QStringLiteral("commonpath"), s.commonPath);
    visit(kVisual, QStringLiteral("deckfolder"), s.deckFolder);
    visit(kVisual, QStringLiteral("cassettefolder"), s.cassetteFolder);
    visit(kVisual, QStringLiteral("defaultcassette"), s.defaultCassette);
    visit(kVisual, QStringLiteral("links"), s.links);
    visit(kVisual, QStringLiteral("cassettecolor"), s.cassetteColor);
    const QString equalization = QStringLiteral("equalization");
    visit(equalization, QStringLiteral("center"), s.center);
    visit(equalization, QStringLiteral("bandwidth"), s.bandwidth);
    visit(equalization, QStringLiteral("gain"), s.gain);
    const QString reproduction = QStringLiteral("reproduction");
    visit(reproduction, QStringLiteral("switch"), s.reproductionSwitch);
    visit(reproduction, QStringLiteral("command"), s.reproductionCommand);
    visit(kVisual, QStringLiteral("vumode"), s.vuMode);
    visit(kVisual, QStringLiteral("eject"), s.eject);
    const QString openfile = QStringLiteral("openfile");
    visit(openfile, QStringLiteral("cassette"), s.openCassette);
    visit(openfile, QStringLiteral("wav"), s.openWav);
    visit(openfile, QStringLiteral("image"), s.openImage);
    visit(openfile, QStringLiteral("document"), s.openDocument);
    visit(openfile, QStringLiteral("link"), s.openLink);
    // The seven widths become listindex/column0 to column6.
    visitColumns(QStringLiteral("listindex"), s.indexColumns, visit);
}

const QString kPCommandPhase = QStringLiteral("pcommand_phase");
const QString kCommonPath = QStringLiteral("commonpath");
const QString kLevel = QStringLiteral("level");
const QString kLast = QStringLiteral("last");

template <class Record, class Visit> void visitDubbing(Record& s, Visit& visit) {
    const QString dubbing = QStringLiteral("dubbing");
    visit(dubbing, QStringLiteral("levelmax"), s.levelMax);
    visit(dubbing, QStringLiteral("interval"), s.interval);
    visit(dubbing, QStringLiteral("direct"), s.direct);
}

template <class Record, class Visit> void visitFindResult(Record& s, Visit& visit) {
    // The eight widths are find/column0 to column7, in the section the search conditions also use.
    visitColumns(kFind, s.columns, visit);
    visit(kFind, QStringLiteral("left"), s.left);
    visit(kFind, QStringLiteral("top"), s.top);
    visit(kFind, QStringLiteral("right"), s.right);
    visit(kFind, QStringLiteral("bottom"), s.bottom);
}

template <class Record, class Visit>
bool writeWith(IniFile& ini, const Record& record, Visit visit) {
    // Gathers failures over every key of the record; the record is only read.
    KeyWriter writer{ini};
    visit(record, writer);
    return writer.ok;
}

template <class Record, class Visit>
Record readWith(const IniFile& ini, Record record, Visit visit) {
    KeyReader reader{ini};
    visit(record, reader);
    return record;
}

} // namespace

Settings DefaultSettings() {
    Settings settings;
    settings.deckFolder = InCurrentDirectory(QStringLiteral("deck1"));
    settings.cassetteFolder = InCurrentDirectory(QStringLiteral("cassettes"));
    return settings;
}

Settings ReadSettings(const IniFile& ini) {
    const DriveFolders drives = ReadDriveFolders(ini);
    SetDriveFolders(drives);
    Settings settings = DefaultSettings();
    settings.drives = drives;
    KeyReader reader{ini};
    visitSaveOrder(settings, reader);
    // pcommand_phase lies outside the save order, so neither save function ever writes it; only
    // WritePCommandPhase does.
    reader(kInitialize, kPCommandPhase, settings.pcommandPhase);
    // Passes the record's own zero widths as defaults.
    settings.deckWindow = ReadDeckWindowSettings(ini, settings.deckWindow.columns);
    settings.dubbing = ReadDubbingSettings(ini);
    settings.find = ReadSearchConditions(ini);
    settings.findResult = ReadFindResultLayout(ini);
    return settings;
}

bool SaveSettings(IniFile& ini, const Settings& settings) {
    // Writes every key of the save order, whether or not it changed.
    return writeWith(ini, settings, [](auto& s, auto& v) { visitSaveOrder(s, v); });
}

bool SaveChangedSettings(IniFile& ini, const Settings& settings, const Settings& asRead) {
    std::vector<KeyText> now;
    std::vector<KeyText> before;
    KeyTextCollector collectNow{now};
    KeyTextCollector collectBefore{before};
    visitSaveOrder(settings, collectNow);
    // Both records are visited in the same order, so now[i] and before[i] always name the same
    // key.
    visitSaveOrder(asRead, collectBefore);
    // The keys present, as the file was before this save began, one section at a time.
    QMap<QString, QStringList> present;
    // Each section's key list is fetched once and cached; keys are matched without regard to case.
    auto inFile = [&](const KeyText& key) {
        auto section = present.find(key.section);
        if (section == present.end())
            section = present.insert(key.section, ini.keys(key.section));
        return section->contains(key.key, Qt::CaseInsensitive);
    };
    bool ok = true;
    for (size_t i = 0; i < now.size(); ++i) {
        // Unchanged and present means skipped, leaving whatever another instance wrote; e.g.
        // volume -600 in both records but absent from the file is still written.
        if (now[i].text == before[i].text && inFile(now[i]))
            continue;
        // Integers too go through writeString, as the decimal text collected above.
        ok = ini.writeString(now[i].section, now[i].key, now[i].text) && ok;
    }
    return ok;
}

DriveFolders ReadDriveFolders(const IniFile& ini) {
    const QString section = QStringLiteral("drives");
    DriveFolders drives;
    for (const QString& key : ini.keys(section)) {
        // Only single-character keys count, upper-cased so d and D agree; a longer key gives a
        // null QChar, which fails the range test below.
        const QChar letter = key.size() == 1 ? key[0].toUpper() : QChar();
        const QString folder = ini.readString(section, key);
        // E.g. D=/media/tapes is kept, while D=media/tapes (not absolute) or Z=/x (outside A-Y) is
        // dropped.
        if (letter >= 'A' && letter <= 'Y' && folder.startsWith('/'))
            drives.insert(letter, folder);
    }
    return drives;
}

CommonPaths ReadCommonPaths(const IniFile& ini) {
    CommonPaths common;
    // Base 0 is the key commonpath; bases 1 onward are commonpath1, commonpath2 and so on up to
    // the array's size.
    common.bases[0] = ini.readString(kInitialize, kCommonPath);
    for (int k = 1; k < int(common.bases.size()); ++k)
        common.bases[k] = ini.readString(kInitialize, kCommonPath + QString::number(k));
    return common;
}

CommonPathsReader CommonPathsReaderFor(const IniFile& ini) {
    // The lambda holds its own copy of the IniFile and calls ReadCommonPaths on it at each call.
    return [ini] { return ReadCommonPaths(ini); };
}

bool WriteCommonPathExtensions(IniFile& ini, const std::array<QString, 9>& extensions) {
    bool ok = true;
    // extensions[k-1] goes to commonpath k, so extensions[0] is commonpath1 and extensions[8]
    // commonpath9; all nine are written, empty ones too.
    for (int k = 1; k <= int(extensions.size()); ++k)
        ok =
            ini.writeString(kInitialize, kCommonPath + QString::number(k), extensions[k - 1]) && ok;
    return ok;
}

bool WriteCommonPath(IniFile& ini, const QString& commonPath) {
    return ini.writeString(kInitialize, kCommonPath, commonPath);
}

bool WritePCommandPhase(IniFile& ini, int phase) {
    return ini.writeInt(kInitialize, kPCommandPhase, phase);
}

DeckWindowSettings ReadDeckWindowSettings(const IniFile& ini,
                                          const std::array<int, 5>& defaultColumns) {
    DeckWindowSettings deck;
    // Set before the visit so that column keys the file lacks keep the caller's widths.
    deck.columns = defaultColumns;
    KeyReader reader{ini};
    reader(kVisual, kLevel, deck.level);
    reader(kVisual, kLast, deck.last);
    // The widths are visual/column0 to column4.
    visitColumns(kVisual, deck.columns, reader);
    return deck;
}

bool WriteDeckLevel(IniFile& ini, int level) {
    return ini.writeInt(kVisual, kLevel, level);
}

bool WriteDeckColumns(IniFile& ini, const std::array<int, 5>& columns) {
    KeyWriter writer{ini};
    visitColumns(kVisual, columns, writer);
    return writer.ok;
}

bool WriteDeckLast(IniFile& ini, const QString& deckFolder) {
    return ini.writeString(kVisual, kLast, deckFolder);
}

DubbingSettings ReadDubbingSettings(const IniFile& ini) {
    // Starts from DubbingSettings' member defaults, which the reader overwrites key by key.
    return readWith(ini, DubbingSettings{}, [](auto& s, auto& v) { visitDubbing(s, v); });
}

bool WriteDubbingSettings(IniFile& ini, const DubbingSettings& dubbing) {
    return writeWith(ini, dubbing, [](auto& s, auto& v) { visitDubbing(s, v); });
}

FindResultLayout ReadFindResultLayout(const IniFile& ini) {
    // Starts from FindResultLayout's member defaults, e.g. -1 for a rectangle that was never
    // stored.
    return readWith(ini, FindResultLayout{}, [](auto& s, auto& v) { visitFindResult(s, v); });
}

bool WriteFindResultLayout(IniFile& ini, const FindResultLayout& layout) {
    return writeWith(ini, layout, [](auto& s, auto& v) { visitFindResult(s, v); });
}

} // namespace reelhouse

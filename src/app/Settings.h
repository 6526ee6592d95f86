// The keys of the settings file with their defaults, and their reading and writing.
#pragma once

#include "cassette/CommonPath.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "search/SearchConditions.h"

#include <QString>
#include <array>
#include <functional>

namespace reelhouse {

// Section visual, keys of the deck window. Its index list's widths default to the deck visual
// data's own widths (map2.txt), which the deck window passes when it reads them.
struct DeckWindowSettings {
    int level = 10;               // VU sensitivity
    QString last;                 // the deck visual data folder the widths belong to
    std::array<int, 5> columns{}; // index list widths
};

// Section dubbing.
struct DubbingSettings {
    int levelMax = 1;
    int interval = 0;
    int direct = 0; // record the played samples themselves, not the sound server's output
};

// Section find: the search result window's columns and rectangle (-1 = never placed).
struct FindResultLayout {
    std::array<int, 8> columns{150, 45, 150, 150, 80, 80, 150, 150};
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
};

// Every key of the settings file. The integers are kept as stored; their users check the range.
struct Settings {
    // initialize
    int volume = -600; // 1/100 dB
    int reverse = 0;   // ReverseMode
    int workPhase = 0; // WorkPhase at start
    int comboChannels = 0;
    int comboState = 0;
    int pcommandPhase = 2; // written when changed (WritePCommandPhase), not by the save
    QString commonPath;    // as read at start; every use reads afresh: ReadCommonPaths
    // visual
    QString deckFolder;     // default: the current directory + "\deck1"
    QString cassetteFolder; // default: the current directory + "\cassettes"
    QString defaultCassette = QStringLiteral("PONY N60 GREEN");
    int cassetteColor = 0;
    int vuMode = 0;
    int eject = 0;
    int links = 0;
    // equalization
    int center = 1296578;
    int bandwidth = 36;
    int gain = 0;
    // reproduction
    int reproductionSwitch = 0;
    QString reproductionCommand;
    // openfile: folders last used by the file dialogs
    QString openCassette;
    QString openWav;
    QString openImage;
    QString openDocument;
    QString openLink;
    // listindex: the IndexCreation phase's index list widths
    std::array<int, 7> indexColumns{60, 100, 100, 70, 70, 100, 50};

    // Keys the other windows own. They are read here too so that the record is complete, but
    // each window reads its group afresh when it opens and writes it itself.
    DeckWindowSettings deckWindow;
    DubbingSettings dubbing;
    SearchConditions find; // section find: ReadSearchConditions, WriteSearchConditions
    FindResultLayout findResult;

    // Section drives: drive letter -> native folder (D=/media/tapes).
    DriveFolders drives;
};

// The defaults, with the visual data folders in the current directory.
Settings DefaultSettings();

// Reads every key with its default. The drive folders are installed first (SetDriveFolders),
// because the current directory's stored form, on which the folder defaults rest, depends on
// them.
Settings ReadSettings(const IniFile& ini);

// The settings save: the keys the main program holds, in the order they are written at close.
// False when a key could not be written (the others are still tried).
bool SaveSettings(IniFile& ini, const Settings& settings);

// The settings save of one instance among several sharing the file (links and search results
// start new instances): of the keys SaveSettings writes, only those whose value differs from
// asRead (what this instance read at start or wrote at its last save) and those the file lacks.
// A key another instance changed meanwhile is left as that instance wrote it.
bool SaveChangedSettings(IniFile& ini, const Settings& settings, const Settings& asRead);

// Section drives; letters A-Y with an absolute folder, anything else is ignored (Z is "/").
DriveFolders ReadDriveFolders(const IniFile& ini);

// initialize/commonpath and commonpath1-9, as the file holds them now.
CommonPaths ReadCommonPaths(const IniFile& ini);
// COMMON PATH and its extensions are read when used, never kept: another instance may set them
// at any time. The reader reads them from the settings file at each call.
using CommonPathsReader = std::function<CommonPaths()>;
CommonPathsReader CommonPathsReaderFor(const IniFile& ini);
// The extension dialog's OK: commonpath1-9, empty ones as empty texts.
bool WriteCommonPathExtensions(IniFile& ini, const std::array<QString, 9>& extensions);
bool WriteCommonPath(IniFile& ini, const QString& commonPath);
bool WritePCommandPhase(IniFile& ini, int phase);

DeckWindowSettings ReadDeckWindowSettings(const IniFile& ini,
                                          const std::array<int, 5>& defaultColumns);
bool WriteDeckLevel(IniFile& ini, int level);
bool WriteDeckColumns(IniFile& ini, const std::array<int, 5>& columns);
// The deck visual data folder the stored widths belong to.
bool WriteDeckLast(IniFile& ini, const QString& deckFolder);

DubbingSettings ReadDubbingSettings(const IniFile& ini);
bool WriteDubbingSettings(IniFile& ini, const DubbingSettings& dubbing);

FindResultLayout ReadFindResultLayout(const IniFile& ini);
bool WriteFindResultLayout(IniFile& ini, const FindResultLayout& layout);

} // namespace reelhouse

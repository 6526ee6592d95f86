// The main program's command line: one cassette reference, perhaps in double quotes, or at a
// start without one, the restart command remembered at the last close; and the building of
// that restart command.
#pragma once

#include "cassette/CommonPath.h"
#include "cassette/Records.h"

#include <QString>
#include <QStringList>

namespace reelhouse {

inline const QString kNotCassetteMessage = QStringLiteral(
    "カセットファイル以外のものが渡されました．このソフトはカセットファイルだけを読み込みます．");

enum class CommandLineAction {
    NoCassette,   // start without a cassette
    NotCassette,  // show kNotCassetteMessage and close the main window
    LoadCassette, // LoadCassette(reference), saving first
};

struct CommandLineDecision {
    CommandLineAction action = CommandLineAction::NoCassette;
    QString reference; // LoadCassette only: path and start-up command
};

// The command-line text from the program's arguments (QCoreApplication::arguments(), the
// program first): the rest joined by spaces, so a path the shell split at its spaces is whole
// again.
QString CommandLineText(const QStringList& arguments);

// Decides what the command line asks for. reproductionSwitch and reproductionCommand are the
// settings reproduction/switch and reproduction/command; common is COMMON PATH and its
// extensions as the settings file holds them now.
//
// A text whose second character is ':' is a stored reference, whatever follows. A text
// beginning with '/' is a native path (a stored path never begins so, a file manager or shell
// passes such paths), and so is one with a '/' before its ".cassette" (a shell's path relative
// to the current folder); it is made absolute and turned into its stored form first, a start-up
// command after ".cassette/" kept as it is. Any other text is a stored path relative to COMMON
// PATH (or to an extension, "N|..."); when that base is not set it names a file in the current
// folder, and is made absolute here, so that the restart reference written at close finds the
// cassette from any folder.
CommandLineDecision InterpretCommandLine(const QString& commandLine, int reproductionSwitch,
                                         const QString& reproductionCommand,
                                         const CommonPaths& common);

// The restart command written at close: the cassette path made COMMON PATH-relative, '/', a
// space (open at the position without playing), the side letter (side 0 'A', 1 'B'), one
// base-62 digit of the audio file and seven of the position. Empty when a number does not fit.
QString BuildRestartReference(const QString& cassettePath, int side, int audioFile,
                              MediaTime position, const CommonPaths& common);

} // namespace reelhouse

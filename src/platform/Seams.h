// The program's seams to the desktop: message boxes, dialogs, the shell, power and the
// keyboard. Each has one real implementation (installed by the programs' main functions)
// and one test double (tests/support). Nothing here includes a widget header.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;

namespace reelhouse {

// The display title, used as every message box's caption and as the data folder's name.
inline const QString kDisplayTitle = QStringLiteral("リールハウス");

enum class MessageIcon { Information, Warning, Question, Error };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    virtual MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                               MessageButtons buttons) = 0;
};

// File and folder choices and the modal dialogs a command opens. Paths are native paths.
class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    virtual std::optional<QString> openFile(const QString& title, const QString& folder,
                                            const QString& filter) = 0;
    virtual std::optional<QString> saveFile(const QString& title, const QString& folder,
                                            const QString& filter) = 0;
    virtual std::optional<QString> chooseFolder(const QString& title, const QString& folder) = 0;
    // Several existing files in one choice, in the order the dialog gives them (never empty).
    // Unless overridden, one file is offered through openFile.
    virtual std::optional<QStringList> openFiles(const QString& title, const QString& folder,
                                                 const QString& filter);
    // A save choice whose dialog adds the default extension to a name typed without one, and
    // asks before an existing file is taken only when confirmOverwrite is set. Unless
    // overridden, saveFile.
    virtual std::optional<QString> saveFileAs(const QString& title, const QString& folder,
                                              const QString& filter, const QString& defaultSuffix,
                                              bool confirmOverwrite);
    // Runs a modal dialog; returns QDialog::Accepted or QDialog::Rejected.
    virtual int exec(QDialog& dialog) = 0;
};

class ShellSeam {
public:
    virtual ~ShellSeam() = default;
    // Opens a native path with the program the desktop associates with it.
    virtual bool openWithAssociatedProgram(const QString& nativePath) = 0;
    // Starts a program detached, with its arguments.
    virtual bool startProcess(const QString& program, const QStringList& arguments) = 0;
};

// The program's own executable, which a followed cassette link starts again: the running
// executable, unless a test that runs the windows in its own process names the real program.
QString OwnProgramPath();
void SetOwnProgramPath(const QString& path);

class PowerSeam {
public:
    virtual ~PowerSeam() = default;
    // Asks the system to power off; false when it refused.
    virtual bool shutDown() = 0;
};

class KeySeam {
public:
    virtual ~KeySeam() = default;
    virtual bool shiftHeld() = 0;
    virtual bool controlHeld() = 0;
};

// The installed implementations. Before anything is installed, messages go to stderr and are
// answered with the first button, dialogs are cancelled, the shell and power refuse, and no key
// is held.
MessageSeam& Messages();
DialogSeam& Dialogs();
ShellSeam& Shell();
PowerSeam& Power();
KeySeam& Keys();

void InstallMessageSeam(MessageSeam* seam);
void InstallDialogSeam(DialogSeam* seam);
void InstallShellSeam(ShellSeam* seam);
void InstallPowerSeam(PowerSeam* seam);
void InstallKeySeam(KeySeam* seam);

// The one call every message box goes through; the caption is the display title.
MessageAnswer ShowMessage(const QString& text, MessageIcon icon = MessageIcon::Warning,
                          MessageButtons buttons = MessageButtons::Ok);

} // namespace reelhouse

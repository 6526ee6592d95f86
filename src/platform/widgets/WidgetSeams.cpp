/*
 * Implements the desktop seams with Qt widgets and system calls, and installs them into the slots
 * kept by Seams. Message boxes and file dialogs are parented to the active window, and a cancelled
 * choice comes back as nullopt rather than an empty path. Each implementation is a function-local
 * static, so the pointers given to the install functions stay valid until the program exits, and a
 * repeated install reuses the same objects. The shell object is also reachable on its own through
 * DesktopShellSeam, and it is the same instance whichever way it is reached. Using any of these
 * seams needs a running QApplication.
 */
#include "WidgetSeams.h"

#include "platform/DetachedProcess.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace reelhouse {
namespace {

class WidgetMessages : public MessageSeam {
public:
    MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                       MessageButtons buttons) override {
        // The active window may be null, in which case the box has no parent; its buttons come
        // from buttonsFor.
        QMessageBox box(iconFor(icon), caption, text, buttonsFor(buttons),
                        QApplication::activeWindow());
        // Any result not listed here, Ok included, maps to Ok.
        switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        default:
            return MessageAnswer::Ok;
        }
    }

private:
    // Warning is handled after the switch, so every value, including one outside the listed
    // enumerators, still gets an icon.
    static QMessageBox::Icon iconFor(MessageIcon icon) {
        switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Warning:
            break;
        }
        return QMessageBox::Warning;
    }
    // As with icons, Ok is returned after the switch for every value the cases do not catch.
    static QMessageBox::StandardButtons buttonsFor(MessageButtons buttons) {
        switch (buttons) {
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::Ok:
            break;
        }
        return QMessageBox::Ok;
    }
};

// QFileDialog's static choosers return an empty string when the user cancels; that becomes
// nullopt, so a present path is never empty.
std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

class WidgetDialogs : public DialogSeam {
public:
    std::optional<QString> openFile(const QString& title, const QString& folder,
                                    const QString& filter) override {
        return chosen(
            QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter));
    }
    std::optional<QString> saveFile(const QString& title, const QString& folder,
                                    const QString& filter) override {
        return chosen(
            QFileDialog::getSaveFileName(QApplication::activeWindow(), title, folder, filter));
    }
    std::optional<QString> chooseFolder(const QString& title, const QString& folder) override {
        return chosen(
            QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, folder));
    }
    std::optional<QStringList> openFiles(const QString& title, const QString& folder,
                                         const QString& filter) override {
        const QStringList paths =
            QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, folder, filter);
        // An empty list means the dialog was cancelled, which keeps a returned list from ever
        // being empty.
        if (paths.isEmpty())
            return std::nullopt;
        return paths;
    }
    std::optional<QString> saveFileAs(const QString& title, const QString& folder,
                                      const QString& filter, const QString& defaultSuffix,
                                      bool confirmOverwrite) override {
        // The dialog is built by hand because the static save chooser takes no default suffix.
        // With the suffix "txt", a typed "notes" comes back as "notes.txt".
        QFileDialog dialog(QApplication::activeWindow(), title, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        // Qt asks before overwriting by default; DontConfirmOverwrite turns that question off when
        // confirmOverwrite is false.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
        // Checking selectedFiles before first() keeps an accepted dialog without a selection from
        // reading an empty list.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return chosen(dialog.selectedFiles().first());
    }
    int exec(QDialog& dialog) override { return dialog.exec(); }
};

class DesktopShell : public ShellSeam {
public:
    bool openWithAssociatedProgram(const QString& nativePath) override {
        // The native path becomes a file URL so the desktop picks the handler by file type; false
        // means no handler could be started.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(nativePath));
    }
    bool startProcess(const QString& program, const QStringList& arguments) override {
        return StartDetachedProcess(program, arguments);
    }
};

class SystemPower : public PowerSeam {
public:
    bool shutDown() override {
        // QProcess::execute blocks until systemctl ends and returns its exit code, or a negative
        // value when it could not start or crashed; only exit code 0 counts as accepted.
        return QProcess::execute(QStringLiteral("systemctl"), {QStringLiteral("poweroff")}) == 0;
    }
};

class KeyboardKeys : public KeySeam {
public:
    bool shiftHeld() override {
        // queryKeyboardModifiers reads the keyboard at the moment of the call rather than the
        // state recorded with the last event, so a key held down before a command starts is seen.
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    }
    bool controlHeld() override {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    }
};

} // namespace

// One shared instance, the same one InstallWidgetSeams installs as the shell seam.
ShellSeam& DesktopShellSeam() {
    static DesktopShell shell;
    return shell;
}

// Calling this again installs the same static objects over whatever seams a test may have
// installed in between.
void InstallWidgetSeams() {
    static WidgetMessages messages;
    static WidgetDialogs dialogs;
    static SystemPower power;
    static KeyboardKeys keys;
    InstallMessageSeam(&messages);
    InstallDialogSeam(&dialogs);
    InstallShellSeam(&DesktopShellSeam());
    InstallPowerSeam(&power);
    InstallKeySeam(&keys);
}

} // namespace reelhouse

/*
 * Keeps one process-wide slot for each desktop seam. The accessor functions return the
 * implementation last installed in that slot, or a built-in fallback that needs no widgets when
 * nothing is installed. The install functions only store a pointer, so the caller keeps ownership
 * and must keep the object alive while it stays installed. ShowMessage sends every message through
 * the message slot with the display title as its caption. The program's own path is kept here in
 * the same way and defaults to the running executable.
 */
#include "Seams.h"

#include <QCoreApplication>
#include <cstdio>

namespace reelhouse {
namespace {

// Writes "caption: text" to stderr and answers as though the affirmative button were pressed: Yes
// for the two Yes/No layouts, and Ok for Ok and OkCancel.
class FallbackMessages : public MessageSeam {
public:
    MessageAnswer show(const QString& text, const QString& caption, MessageIcon,
                       MessageButtons buttons) override {
        std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
        switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Yes;
        default:
            return MessageAnswer::Ok;
        }
    }
};

// Every choice reads as cancelled and exec reports 0, so callers take their cancel paths without
// any window appearing.
class FallbackDialogs : public DialogSeam {
public:
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const QString&, const QString&) override {
        return std::nullopt;
    }
    int exec(QDialog&) override { return 0; }
};

// Reports every request as failed, so nothing is opened, started or powered off.
class FallbackShell : public ShellSeam {
public:
    bool openWithAssociatedProgram(const QString&) override { return false; }
    bool startProcess(const QString&, const QStringList&) override { return false; }
};

class FallbackPower : public PowerSeam {
public:
    bool shutDown() override { return false; }
};

// Reports no modifier as held, so shifted or controlled variants of a command are never taken.
class FallbackKeys : public KeySeam {
public:
    bool shiftHeld() override { return false; }
    bool controlHeld() override { return false; }
};

// Pairs an installed pointer with a fallback. The function-local static makes one fallback per
// Slot type, kept until exit, so a reference handed out by get() stays valid.
template <typename Seam, typename Fallback> struct Slot {
    Seam* installed = nullptr;
    Seam& get() {
        static Fallback fallback;
        return installed ? *installed : fallback;
    }
};

Slot<MessageSeam, FallbackMessages> messageSlot;
Slot<DialogSeam, FallbackDialogs> dialogSlot;
Slot<ShellSeam, FallbackShell> shellSlot;
Slot<PowerSeam, FallbackPower> powerSlot;
Slot<KeySeam, FallbackKeys> keySlot;
// Empty means unset, and OwnProgramPath then asks Qt for the running executable.
QString ownProgramPath;

} // namespace

// Asks for one file through openFile and wraps it in a one-element list, so the result is either
// nullopt or a non-empty list.
std::optional<QStringList> DialogSeam::openFiles(const QString& title, const QString& folder,
                                                 const QString& filter) {
    if (const std::optional<QString> path = openFile(title, folder, filter))
        return QStringList{*path};
    return std::nullopt;
}

// Drops the default suffix and the overwrite flag, so only the plain save choice is asked.
std::optional<QString> DialogSeam::saveFileAs(const QString& title, const QString& folder,
                                              const QString& filter, const QString&, bool) {
    return saveFile(title, folder, filter);
}

MessageSeam& Messages() {
    return messageSlot.get();
}
DialogSeam& Dialogs() {
    return dialogSlot.get();
}
ShellSeam& Shell() {
    return shellSlot.get();
}
PowerSeam& Power() {
    return powerSlot.get();
}
KeySeam& Keys() {
    return keySlot.get();
}

QString OwnProgramPath() {
    return ownProgramPath.isEmpty() ? QCoreApplication::applicationFilePath() : ownProgramPath;
}
// Setting an empty path brings back the running executable's path.
void SetOwnProgramPath(const QString& path) {
    ownProgramPath = path;
}

// Stores the pointer without taking ownership; passing nullptr brings back the fallback.
void InstallMessageSeam(MessageSeam* seam) {
    messageSlot.installed = seam;
}
void InstallDialogSeam(DialogSeam* seam) {
    dialogSlot.installed = seam;
}
void InstallShellSeam(ShellSeam* seam) {
    shellSlot.installed = seam;
}
void InstallPowerSeam(PowerSeam* seam) {
    powerSlot.installed = seam;
}
void InstallKeySeam(KeySeam* seam) {
    keySlot.installed = seam;
}

MessageAnswer ShowMessage(const QString& text, MessageIcon icon, MessageButtons buttons) {
    return Messages().show(text, kDisplayTitle, icon, buttons);
}

} // namespace reelhouse

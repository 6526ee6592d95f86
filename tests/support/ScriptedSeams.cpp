/*
 * Test doubles for the message, dialog, shell, power and key seams. Each constructor installs its
 * object as the seam, and each destructor installs null, even if another object was installed
 * later. Messages, file choices and shell calls are recorded in public fields and answered from
 * queues that the test fills beforehand. An empty queue gives a fixed answer (the first button, a
 * cancel, or a rejected dialog), so nothing waits for a person.
 */
#include "ScriptedSeams.h"

#include <QDialog>

namespace reelhouse::testing {
namespace {

// The default answer once no script is left: Yes for the yes/no button sets, and Ok for every
// other set.
MessageAnswer firstButton(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return MessageAnswer::Yes;
    default:
        return MessageAnswer::Ok;
    }
}

// The next scripted answer; nullopt (cancelled) when none is left.
template <typename Answer>
std::optional<Answer> nextPath(std::deque<std::optional<Answer>>& paths) {
    // An empty queue and a scripted nullopt both answer as cancelled. A nullopt is popped so it is
    // used only once, while an empty queue stays empty.
    if (paths.empty() || !paths.front()) {
        if (!paths.empty())
            paths.pop_front();
        return std::nullopt;
    }
    Answer path = *paths.front();
    paths.pop_front();
    return path;
}

} // namespace

ScriptedMessages::ScriptedMessages() {
    InstallMessageSeam(this);
}
ScriptedMessages::~ScriptedMessages() {
    InstallMessageSeam(nullptr);
}

MessageAnswer ScriptedMessages::show(const QString& text, const QString& caption, MessageIcon icon,
                                     MessageButtons buttons) {
    // Recorded before the answer is chosen, so shown holds every message even after the script has
    // run out.
    shown.push_back({text, caption, icon, buttons});
    if (answers.empty())
        return firstButton(buttons);
    MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

QStringList ScriptedMessages::texts() const {
    QStringList result;
    for (const auto& message : shown)
        result << message.text;
    return result;
}

ScriptedDialogs::ScriptedDialogs() {
    InstallDialogSeam(this);
}
ScriptedDialogs::~ScriptedDialogs() {
    InstallDialogSeam(nullptr);
}

std::optional<QString> ScriptedDialogs::openFile(const QString& title, const QString& folder,
                                                 const QString& filter) {
    titles << title;
    folders << folder;
    filters << filter;
    return nextPath(paths);
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& title, const QString& folder,
                                                 const QString& filter) {
    titles << title;
    folders << folder;
    filters << filter;
    return nextPath(paths);
}

std::optional<QStringList> ScriptedDialogs::openFiles(const QString& title, const QString& folder,
                                                      const QString& filter) {
    // With no scripted list, the base DialogSeam::openFiles answers, and this override records
    // nothing itself.
    if (pathLists.empty())
        return DialogSeam::openFiles(title, folder, filter);
    titles << title;
    folders << folder;
    filters << filter;
    return nextPath(pathLists);
}

std::optional<QString> ScriptedDialogs::saveFileAs(const QString& title, const QString& folder,
                                                   const QString& filter,
                                                   const QString& defaultSuffix,
                                                   bool confirmOverwrite) {
    // Records the two arguments that only saveFileAs has; saveFile then records the rest and takes
    // the next answer from paths.
    defaultSuffixes << defaultSuffix;
    overwriteConfirmations << confirmOverwrite;
    return saveFile(title, folder, filter);
}

// No filter is recorded here, so filters can hold fewer entries than titles.
std::optional<QString> ScriptedDialogs::chooseFolder(const QString& title, const QString& folder) {
    titles << title;
    folders << folder;
    return nextPath(paths);
}

int ScriptedDialogs::exec(QDialog& dialog) {
    // An unscripted modal dialog is rejected at once instead of waiting for input.
    if (dialogs.empty())
        return QDialog::Rejected;
    auto answer = std::move(dialogs.front());
    dialogs.pop_front();
    return answer(dialog);
}

ScriptedShell::ScriptedShell() {
    InstallShellSeam(this);
}
ScriptedShell::~ScriptedShell() {
    InstallShellSeam(nullptr);
}

bool ScriptedShell::openWithAssociatedProgram(const QString& nativePath) {
    opened << nativePath;
    // The path is recorded first, and succeed decides the result of every call.
    return succeed;
}

bool ScriptedShell::startProcess(const QString& program, const QStringList& arguments) {
    started.push_back(QStringList{program} + arguments);
    return succeed;
}

ScriptedPower::ScriptedPower() {
    InstallPowerSeam(this);
}
ScriptedPower::~ScriptedPower() {
    InstallPowerSeam(nullptr);
}

bool ScriptedPower::shutDown() {
    // Counted even when succeed is false.
    ++requests;
    return succeed;
}

ScriptedKeys::ScriptedKeys() {
    InstallKeySeam(this);
}
ScriptedKeys::~ScriptedKeys() {
    InstallKeySeam(nullptr);
}

} // namespace reelhouse::testing

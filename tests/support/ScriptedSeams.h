// Test doubles of the seams: every message and dialog is recorded and answered from a script,
// nothing blocks, nothing reaches the real desktop. Construct one per test; it installs itself
// and uninstalls on destruction.
#pragma once

#include "platform/Seams.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace reelhouse::testing {

struct RecordedMessage {
    QString text;
    QString caption;
    MessageIcon icon;
    MessageButtons buttons;
};

class ScriptedMessages : public MessageSeam {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    // Answers given in order; when the script runs out the first button is answered.
    void answerNext(MessageAnswer answer) { answers.push_back(answer); }
    MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                       MessageButtons buttons) override;
    QStringList texts() const;

    std::vector<RecordedMessage> shown;
    std::deque<MessageAnswer> answers;
};

class ScriptedDialogs : public DialogSeam {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    std::optional<QString> openFile(const QString& title, const QString& folder,
                                    const QString& filter) override;
    std::optional<QString> saveFile(const QString& title, const QString& folder,
                                    const QString& filter) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& folder) override;
    // Answered from pathLists while it has entries, else with one path from paths.
    std::optional<QStringList> openFiles(const QString& title, const QString& folder,
                                         const QString& filter) override;
    // Answered as saveFile; the default extension and the overwrite question are recorded.
    std::optional<QString> saveFileAs(const QString& title, const QString& folder,
                                      const QString& filter, const QString& defaultSuffix,
                                      bool confirmOverwrite) override;
    int exec(QDialog& dialog) override;

    // Paths answered in order by openFile/saveFile/chooseFolder; nullopt = cancelled.
    std::deque<std::optional<QString>> paths;
    // Lists answered in order by openFiles; nullopt = cancelled.
    std::deque<std::optional<QStringList>> pathLists;
    QStringList filters; // the filters of the file choices, in order
    // saveFileAs: each choice's default extension and whether it asked before overwriting.
    QStringList defaultSuffixes;
    QList<bool> overwriteConfirmations;
    // Called for each modal dialog in order; returns the dialog's result.
    std::deque<std::function<int(QDialog&)>> dialogs;
    QStringList titles;  // titles of the file and folder choices, in order
    QStringList folders; // the start folders they were given
};

class ScriptedShell : public ShellSeam {
public:
    ScriptedShell();
    ~ScriptedShell() override;
    bool openWithAssociatedProgram(const QString& nativePath) override;
    bool startProcess(const QString& program, const QStringList& arguments) override;

    QStringList opened;
    std::vector<QStringList> started; // program followed by its arguments
    bool succeed = true;
};

class ScriptedPower : public PowerSeam {
public:
    ScriptedPower();
    ~ScriptedPower() override;
    bool shutDown() override;

    int requests = 0;
    bool succeed = true;
};

class ScriptedKeys : public KeySeam {
public:
    ScriptedKeys();
    ~ScriptedKeys() override;
    bool shiftHeld() override { return shift; }
    bool controlHeld() override { return control; }

    bool shift = false;
    bool control = false;
};

} // namespace reelhouse::testing

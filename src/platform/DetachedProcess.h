// Starting a program that outlives this one.
#pragma once

#include <QString>
#include <QStringList>

namespace reelhouse {

// Starts the program with its arguments in a session of its own, detached from this process
// (it is not this process's child and is never waited for). It inherits the environment, the
// current folder and the standard input, output and error, but no other open file: the files
// and locks this process holds stay its own. False when the program could not be started.
bool StartDetachedProcess(const QString& program, const QStringList& arguments);

} // namespace reelhouse

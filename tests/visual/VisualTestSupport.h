// Shared by the visual data tests: the shipped sets, private copies of them, and the GUI
// application that drawing text needs.
#pragma once

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>

namespace reelhouse::testing {

inline QString ShippedDeckFolder() {
    return QStringLiteral(REELHOUSE_VISUAL_SETS "/deck1");
}

inline QString ShippedCassetteFolder() {
    return QStringLiteral(REELHOUSE_VISUAL_SETS "/cassettes");
}

// Copies every file of a folder into another (created when missing).
inline bool CopyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files)) {
        if (!QFile::copy(source.filePath(name), to + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

// Text drawing needs a GUI application (offscreen in the tests); made once, kept to the end.
inline void EnsureGuiApplication() {
    if (QGuiApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "visual_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace reelhouse::testing

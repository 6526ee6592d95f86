// What the program does before its application object starts: the Qt application with the
// desktop's seams, the program icon, Qt's own texts in Japanese and the interface font. Two pieces
// of work that the first window and the first playback graph wait for run meanwhile on threads of
// their own, so that they overlap with the rest of start-up on a machine with more than one core:
// GStreamer with its plugin registry and the plugins of a WAV graph (begun before Qt), and the font
// database that the first text laid out needs (begun once Qt is up; Qt's font database is shared
// between threads under its own lock, so the first text simply waits for it).
// Shared by main() and the start-up benchmark, so the benchmark times the real program.
#pragma once

#include <QTranslator>
#include <functional>
#include <memory>
#include <thread>

class QApplication;

namespace reelhouse {

class ProgramStart {
public:
    ProgramStart(int& argc, char** argv);
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    QApplication& application() { return *application_; }

private:
    std::thread gstreamer_;
    std::unique_ptr<QApplication> application_;
    QTranslator qtTexts_;
    std::thread fonts_;
};

class CReelhouseApp;

// The whole program as main() runs it: start-up, the application object on the command line,
// the termination signals closing it like the close box, and the event loop. `started`, when
// given, runs once the program has started; returning false ends it with exit code 3.
int RunProgram(int& argc, char** argv,
               const std::function<bool(CReelhouseApp&)>& started = nullptr);

} // namespace reelhouse

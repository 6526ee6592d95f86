// What the program does before its application object starts: the desktop's seams, the
// display name, the interface font, and GStreamer brought up on a thread of its own while the
// windows are built (its plugin registry takes as long to read as the windows take to make).
// Shared by main() and the start-up benchmark, so the benchmark times the real program.
#pragma once

#include <thread>

class QApplication;

namespace reelhouse {

class ProgramStart {
public:
    explicit ProgramStart(QApplication& application);
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

private:
    std::thread gstreamer_;
};

} // namespace reelhouse

// The real seams: Qt message boxes and dialogs, xdg-open, logind, the keyboard state.
#pragma once

namespace reelhouse {

// Installs the desktop implementations of every seam; called once by each program's main().
void InstallWidgetSeams();

class ShellSeam;
// The desktop's shell alone (xdg-open, detached processes), for a test that starts real
// programs while every other seam stays scripted.
ShellSeam& DesktopShellSeam();

} // namespace reelhouse

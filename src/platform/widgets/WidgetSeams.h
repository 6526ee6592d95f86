// The real seams: Qt message boxes and dialogs, xdg-open, logind, the keyboard state.
#pragma once

namespace reelhouse {

// Installs the desktop implementations of every seam; called once by each program's main().
void InstallWidgetSeams();

} // namespace reelhouse

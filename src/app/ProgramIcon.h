// The program's icon: a cassette, drawn as an SVG picture kept in the program's resources.
#pragma once

#include <QIcon>

namespace reelhouse {

// The icon every window of the program carries.
QIcon ProgramIcon();

} // namespace reelhouse

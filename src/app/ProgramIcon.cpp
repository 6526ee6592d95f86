/*
 * Loads the program icon from the SVG among the Qt resources compiled into the program.
 */
#include "ProgramIcon.h"

namespace reelhouse {

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/reelhouse/reelhouse.svg"));
}

} // namespace reelhouse

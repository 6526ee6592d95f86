/*
 * Builds new minirack records and the labels shown for a rack or drawer without a name.
 */
#include "racks/RackRecords.h"

namespace reelhouse {

MinirackData NewMinirack(const QString& name, int places) {
    MinirackData minirack;
    minirack.name = name;
    // A negative count gives no places; no upper limit is applied here.
    minirack.places.resize(qsizetype(std::max(places, 0)));
    return minirack;
}

QString MainRackLabel(const RackData& rack) {
    return rack.name.isEmpty() ? QStringLiteral("メイン カセットラック") : rack.name;
}

QString DrawerHeaderText(const DrawerData& drawer, int number) {
    if (!drawer.name.isEmpty())
        return drawer.name;
    // %2d pads to two characters: drawer 3 gives " 3", drawer 12 gives "12".
    return QString::asprintf("%2d", number) + QStringLiteral("番目の引き出し");
}

} // namespace reelhouse

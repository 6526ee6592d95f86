/*
 * Builds the collection afresh at each call: the given data folder, the COMMON PATH keys as the
 * settings file holds them now, and the minirack list file in that folder.
 */
#include "SearchCollectionSettings.h"

#include "app/Settings.h"
#include "racks/RackStorage.h"

namespace reelhouse {

SearchCollection CurrentSearchCollection(const IniFile& ini, const QString& dataFolder) {
    SearchCollection collection;
    collection.dataFolder = dataFolder;
    collection.common = ReadCommonPaths(ini);
    ReadMinirackListFile(MinirackListPath(dataFolder), collection.miniracks);
    return collection;
}

} // namespace reelhouse

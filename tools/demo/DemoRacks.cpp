/*
 * Files the demo cassette into the main rack and the demo minirack, creating the data folder and
 * the minirack when they are missing. FileInRacks reads the common paths from the settings file
 * once and passes them to FileAtFirstFreePlace for each rack. That function opens a rack file in
 * register mode, registers the cassette only if it is not filed yet and a place is free, then
 * saves. The steps run in order and stop at the first failure, and every path leaves a message in
 * error.
 */
#include "DemoRacks.h"

#include "app/DataFolder.h"
#include "app/Settings.h"
#include "platform/IniFile.h"
#include "racks/RackMessages.h"
#include "racks/RackRegister.h"
#include "racks/RackStorage.h"

#include <QDir>
#include <QFileInfo>

namespace reelhouse::demo {
namespace {

// Opens the rack file as a register window does and registers the cassette at the first free
// place unless the rack holds it already; the file is saved either way, as the window saves it
// when it closes.
template <typename Record, typename Open, typename Save>
bool FileAtFirstFreePlace(const QString& path, RackKind kind, Open open, Save save,
                          const QString& cassettePath, const CommonPaths& common, QString& error) {
    LockedFile file;
    Record record;
    // Any status other than Done skips both registration and the save and goes straight to the
    // message.
    RackFileStatus status = open(file, path, RackMode::Register, record);
    if (status == RackFileStatus::Done) {
        const QList<SlotData*> places = PlacesOf(record);
        const int free = FirstFreePlace(places);
        // A negative FindFiledPlace result is taken to mean not yet filed; a negative free means
        // no open place, in which case nothing is registered.
        if (FindFiledPlace(places, cassettePath, common) < 0 && free >= 0)
            RegisterFile(places, free, cassettePath, common);
        // The save's result replaces status, so a failed save is the one reported.
        status = save(file, record);
    }
    error = RackFileMessage(kind, status);
    return status == RackFileStatus::Done;
}

} // namespace

bool FileInRacks(const QString& cassettePath, QString& error) {
    const QString dataFolder = DataFolderPath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dataFolder)) {
        error = dataFolder + ": cannot be created";
        return false;
    }
    const CommonPaths common = ReadCommonPaths(IniFile(SettingsFilePath()));
    if (!FileAtFirstFreePlace<RackData>(RackFilePath(dataFolder), RackKind::Main, OpenRackFile,
                                        SaveRackFile, cassettePath, common, error))
        return false;
    // The minirack is created only when its folder is absent; an existing one is reused as it
    // stands.
    if (!QFileInfo::exists(MinirackFolderPath(dataFolder, kDemoMinirack))) {
        const MinirackCreation creation = CreateMinirackFiles(dataFolder, kDemoMinirack, 5);
        // error takes the creation message even on success; the filing step below then overwrites
        // it.
        error = MinirackCreationMessage(creation);
        if (creation != MinirackCreation::Created)
            return false;
    }
    return FileAtFirstFreePlace<MinirackData>(MinirackDataPath(dataFolder, kDemoMinirack),
                                              RackKind::Mini, OpenMinirackFile, SaveMinirackFile,
                                              cassettePath, common, error);
}

} // namespace reelhouse::demo

/*
 * Names the rack files under the data folder, and opens, reads, saves and creates them. Every read
 * goes through OpenAndRead, which resets the record, opens the file in the mode given and leaves
 * it open on success, so an editing window keeps the file it loaded. Every save first serialises
 * the whole record into memory and then hands the bytes to LockedFile::save in one piece. Creating
 * a minirack makes its folder, writes its cassettes.data, then appends its name to
 * index.miniracks.
 */
#include "racks/RackStorage.h"

#include "platform/CodePage.h"
#include "platform/Seams.h"
#include "racks/RackFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace reelhouse {
namespace {

// The one place a rack file's new content reaches the disk: crash-safely, through the file held
// for editing, which keeps its lock.
bool WriteHeldFile(LockedFile& file, const QByteArray& bytes) {
    // True only when the device took every byte and save itself succeeds.
    return file.save([&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); });
}

template <typename Record, typename Writer>
QByteArray Serialised(const Record& record, Writer writer) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The writer fills the buffer over bytes; its bool result is not checked.
    buffer.open(QIODevice::WriteOnly);
    writer(buffer, record); // memory does not refuse
    return bytes;
}

template <typename Record, typename Reader>
RackFileStatus OpenAndRead(LockedFile& file, const QString& path, OpenMode mode, Record& record,
                           Reader reader) {
    // Reset before the open so that a NotOpened or Invalid status leaves a default record, not an
    // earlier one.
    record = Record{};
    if (!file.open(path, mode))
        return RackFileStatus::NotOpened;
    if (!reader(file.device(), record)) {
        // An invalid file is closed, so the caller is not left holding a file whose content was
        // not loaded.
        file.close();
        return RackFileStatus::Invalid;
    }
    // On success the file stays open in the caller's LockedFile for a later save.
    return RackFileStatus::Done;
}

template <typename Record, typename Writer>
RackFileStatus Save(LockedFile& file, const Record& record, Writer writer) {
    return WriteHeldFile(file, Serialised(record, writer)) ? RackFileStatus::Done
                                                           : RackFileStatus::WriteFailed;
}

} // namespace

QString RackFilePath(const QString& dataFolder) {
    return dataFolder + '/' + kDisplayTitle + QStringLiteral(".rack");
}

QString MinirackListPath(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/index.miniracks");
}

QString MinirackFolderPath(const QString& dataFolder, const QString& name) {
    return dataFolder + '/' + name + QStringLiteral(".minirack");
}

QString MinirackDataPath(const QString& dataFolder, const QString& name) {
    return MinirackFolderPath(dataFolder, name) + QStringLiteral("/cassettes.data");
}

OpenMode RackOpenMode(RackMode mode) {
    // Choose mode only reads, so it opens the file shared; register and unregister open it for
    // editing, because they save it later.
    return mode == RackMode::Choose ? OpenMode::ReadShared : OpenMode::EditKeep;
}

RackFileStatus OpenRackFile(LockedFile& file, const QString& path, RackMode mode, RackData& rack) {
    return OpenAndRead(file, path, RackOpenMode(mode), rack, ReadRackData);
}

RackFileStatus OpenMinirackFile(LockedFile& file, const QString& path, RackMode mode,
                                MinirackData& minirack) {
    return OpenAndRead(file, path, RackOpenMode(mode), minirack, ReadMinirackData);
}

RackFileStatus SaveRackFile(LockedFile& file, const RackData& rack) {
    return Save(file, rack, WriteRackData);
}

RackFileStatus SaveMinirackFile(LockedFile& file, const MinirackData& minirack) {
    return Save(file, minirack, WriteMinirackData);
}

RackFileStatus ReadRackFile(const QString& path, RackData& rack) {
    LockedFile file;
    // A one-off read: the LockedFile is local to the call.
    return OpenAndRead(file, path, OpenMode::ReadShared, rack, ReadRackData);
}

RackFileStatus ReadMinirackFile(const QString& path, MinirackData& minirack) {
    LockedFile file;
    return OpenAndRead(file, path, OpenMode::ReadShared, minirack, ReadMinirackData);
}

RackFileStatus ReadMinirackListFile(const QString& path, QStringList& names) {
    LockedFile file;
    // ReadMinirackList serves as the reader, and Record{} clears the names; a device error comes
    // back as Invalid.
    return OpenAndRead(file, path, OpenMode::ReadShared, names, ReadMinirackList);
}

RackFileStatus AppendToMinirackList(const QString& path, const QString& name) {
    LockedFile file;
    if (!file.open(path, OpenMode::EditKeep))
        return RackFileStatus::NotOpened;
    // The list's bytes are kept as they are, even those that are not code page 932.
    const QByteArray list = file.device().readAll();
    if (file.device().error() != QFileDevice::NoError)
        return RackFileStatus::Invalid;
    return WriteHeldFile(file, MinirackListWithName(list, name)) ? RackFileStatus::Done
                                                                 : RackFileStatus::WriteFailed;
}

bool IsStorableMinirackName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // Example: "a/b", "a\b" or a name with a tab is refused before any folder is made.
        if (c == '/' || c == '\\' || c.category() == QChar::Other_Control)
            return false;
    }
    // A round trip through code page 932 turns missing characters into '?', which fails the
    // comparison, so a name passes only when index.miniracks can store it exactly.
    return FromCp932(ToCp932(name)) == name;
}

MinirackCreation CreateMinirackFiles(const QString& dataFolder, const QString& name, int places) {
    const QString folder = MinirackFolderPath(dataFolder, name);
    // QFileInfo::exists follows links, so a dangling link reads as absent; the isSymLink test
    // counts it as taken too.
    if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink())
        return MinirackCreation::NameTaken;
    // The name check comes after the existence check, so an existing folder is reported as
    // NameTaken even when its name could not be stored.
    if (!IsStorableMinirackName(name) || !QDir().mkdir(folder))
        return MinirackCreation::FolderNotCreated;
    LockedFile data;
    if (data.open(MinirackDataPath(dataFolder, name), OpenMode::EditKeep))
        SaveMinirackFile(data, NewMinirack(name, places));
    // The data file is closed before the list is opened.
    data.close();
    switch (AppendToMinirackList(MinirackListPath(dataFolder), name)) {
    case RackFileStatus::Done:
        return MinirackCreation::Created;
    case RackFileStatus::NotOpened:
        return MinirackCreation::ListNotOpened;
    case RackFileStatus::Invalid:
    // A read error of the list and a failed write both end as ListNotWritten below; the new folder
    // stays in place in either case.
    case RackFileStatus::WriteFailed:
        break;
    }
    return MinirackCreation::ListNotWritten;
}

} // namespace reelhouse

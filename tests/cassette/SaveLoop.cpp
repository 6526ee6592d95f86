// A process that edits one file for the crash and exclusion tests:
//   save_loop index|command|cassette|rack|minirack PATH [SECONDS]
// Opens PATH for editing (a rack file as a register window opens it), reports "ready" on
// stdout, then saves it again and again through LockedFile (a rack file through the rack
// windows' save), the two contents of SaveLoopContent.h in turn. With SECONDS it stops saving
// after that long, reports the number of saves, and closes the file when its standard input
// closes; without, it runs until killed.
// Exits 1 when the open or a save fails.
#include "SaveLoopContent.h"
#include "platform/LockedFile.h"
#include "racks/RackStorage.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace reelhouse;
using namespace reelhouse::testing;

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    LoopKind kind = LoopKind::Command;
    for (LoopKind named : {LoopKind::Index, LoopKind::Cassette, LoopKind::Rack, LoopKind::Minirack})
        if (std::strcmp(argv[1], LoopKindName(named)) == 0)
            kind = named;
    const qint64 limit = argc > 3 ? std::atoll(argv[3]) * 1000 : -1;
    // The records are made once, so the loop spends its time in the writers and the saves.
    QList<IndexItem> items[2];
    CommandFileData commands[2];
    CassetteRecord cassettes[2];
    RackData racks[2];
    MinirackData miniracks[2];
    for (int variant : {0, 1}) {
        if (kind == LoopKind::Index)
            items[variant] = LoopIndexItems(variant);
        commands[variant] = LoopCommands(variant);
        cassettes[variant] = LoopCassette(variant);
        racks[variant] = LoopRack(variant);
        miniracks[variant] = LoopMinirack(variant);
    }
    LockedFile file;
    const QString path = QString::fromLocal8Bit(argv[2]);
    bool opened = false;
    RackData rackRead;
    MinirackData minirackRead;
    if (kind == LoopKind::Rack)
        opened = OpenRackFile(file, path, RackMode::Register, rackRead) == RackFileStatus::Done;
    else if (kind == LoopKind::Minirack)
        opened =
            OpenMinirackFile(file, path, RackMode::Register, minirackRead) == RackFileStatus::Done;
    else
        opened = file.open(path, OpenMode::EditKeep);
    if (!opened)
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    long saves = 0;
    while (limit < 0 || timer.elapsed() < limit) {
        const int variant = int((saves + 1) % 2);
        bool saved = false;
        if (kind == LoopKind::Rack)
            saved = SaveRackFile(file, racks[variant]) == RackFileStatus::Done;
        else if (kind == LoopKind::Minirack)
            saved = SaveMinirackFile(file, miniracks[variant]) == RackFileStatus::Done;
        else
            saved = file.save([&](QIODevice& device) {
                switch (kind) {
                case LoopKind::Index:
                    return WriteIndexItems(device, items[variant]);
                case LoopKind::Cassette:
                    return WriteCassetteFile(device, cassettes[variant]);
                default:
                    return WriteCommandFileData(device, commands[variant]);
                }
            });
        if (!saved)
            return 1;
        ++saves;
    }
    // Still holding the file, so the other side can stop trying before it is let go.
    std::printf("%ld\n", saves);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

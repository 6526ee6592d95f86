// A process that edits one file for the crash and exclusion tests:
//   save_loop index|command|cassette PATH [SECONDS]
// Opens PATH for editing, reports "ready" on stdout, then saves it again and again through
// LockedFile, the two contents of SaveLoopContent.h in turn. With SECONDS it stops saving
// after that long, reports the number of saves, and closes the file when its standard input
// closes; without, it runs until killed.
// Exits 1 when the open or a save fails.
#include "SaveLoopContent.h"
#include "platform/LockedFile.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace reelhouse;
using namespace reelhouse::testing;

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    LoopKind kind = LoopKind::Index;
    for (LoopKind each : {LoopKind::Index, LoopKind::Command, LoopKind::Cassette})
        if (std::strcmp(argv[1], LoopKindName(each)) == 0)
            kind = each;
    const qint64 limit = argc > 3 ? std::atoll(argv[3]) * 1000 : -1;
    // The records are made once, so the loop spends its time in the writers and the saves.
    QList<IndexItem> items[2];
    CommandFileData commands[2];
    CassetteRecord cassettes[2];
    for (int variant : {0, 1}) {
        if (kind == LoopKind::Index)
            items[variant] = LoopIndexItems(variant);
        else if (kind == LoopKind::Command)
            commands[variant] = LoopCommands(variant);
        else
            cassettes[variant] = LoopCassette(variant);
    }
    LockedFile file;
    if (!file.open(QString::fromLocal8Bit(argv[2]), OpenMode::EditKeep))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    long saves = 0;
    while (limit < 0 || timer.elapsed() < limit) {
        const int variant = int((saves + 1) % 2);
        const bool saved = file.save([&](QIODevice& device) {
            switch (kind) {
            case LoopKind::Index:
                return WriteIndexItems(device, items[variant]);
            case LoopKind::Command:
                return WriteCommandFileData(device, commands[variant]);
            case LoopKind::Cassette:
                break;
            }
            return WriteCassetteFile(device, cassettes[variant]);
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

// Every write of a save fails as on a full disk, for as long as the object lives.
#pragma once

#include "platform/CrashSafeWriter.h"

#include <cerrno>

namespace reelhouse::testing {

class FullDisk : public SaveFaults {
public:
    FullDisk() { InstallSaveFaults(this); }
    ~FullDisk() override { InstallSaveFaults(nullptr); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    int failure(SaveStep step) override { return step == SaveStep::Write ? ENOSPC : 0; }
};

} // namespace reelhouse::testing

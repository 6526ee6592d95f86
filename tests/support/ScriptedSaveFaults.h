// Test double of the crash-safe writer's fault seam: makes the n-th system call of one save
// step fail with an errno (a full disk, an I/O error, a read-only folder), and can cut every
// write short. It installs itself on construction and uninstalls on destruction.
#pragma once

#include "platform/CrashSafeWriter.h"

#include <algorithm>

namespace reelhouse::testing {

class ScriptedSaveFaults : public SaveFaults {
public:
    // nth counts the calls of that step from 1; 0 makes none fail.
    ScriptedSaveFaults(SaveStep step, int nth, int error) : step_(step), nth_(nth), error_(error) {
        InstallSaveFaults(this);
    }
    ~ScriptedSaveFaults() override { InstallSaveFaults(nullptr); }
    ScriptedSaveFaults(const ScriptedSaveFaults&) = delete;
    ScriptedSaveFaults& operator=(const ScriptedSaveFaults&) = delete;

    int failure(SaveStep step) override {
        if (step == SaveStep::Write)
            ++writes;
        return step == step_ && ++calls_ == nth_ ? error_ : 0;
    }
    std::size_t writeLength(std::size_t length) override {
        return shortWrites ? std::min<std::size_t>(length, 7) : length;
    }

    bool shortWrites = false; // every write passes at most 7 bytes
    int writes = 0;           // the writes asked for so far

private:
    SaveStep step_;
    int nth_;
    int error_;
    int calls_ = 0;
};

} // namespace reelhouse::testing

// What the session benchmarks share: views that cost what a model-backed window costs (a row
// count, nothing built per item).
#pragma once

#include "CollectionIndex.h"
#include "RecordingViews.h"

namespace reelhouse::bench {

// The recording views of the tests, except that the index list keeps only its row count: the
// phase view shows the index through a model over the session's list.
class CountingViews : public testing::RecordingViews {
public:
    void resetIndexRows() override {
        indexRowCount = indexSource ? int(indexSource->size()) : 0;
        selectedIndexRow = -1;
    }
    void indexRowInserted(int) override { ++indexRowCount; }
    void indexRowRemoved(int) override { --indexRowCount; }
    void indexRowChanged(int) override {}
    int indexRowCount = 0;
};

} // namespace reelhouse::bench

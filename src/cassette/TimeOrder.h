// Lists of timed records (index items, timed commands) are kept in time order, a record written
// later following those of the same time.
#pragma once

#include "cassette/Records.h"

#include <algorithm>

namespace reelhouse {

// The place of a new record: before the first record whose time is strictly later, or at the
// end. A list read from a file is taken as it comes, so the search does not assume it sorted.
template <typename Records> qsizetype InsertionRow(const Records& records, MediaTime time) {
    const auto later = std::find_if(records.begin(), records.end(),
                                    [time](const auto& record) { return record.time > time; });
    return later - records.begin();
}

} // namespace reelhouse

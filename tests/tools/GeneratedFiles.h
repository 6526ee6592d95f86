// Reading back what a generator wrote.
#pragma once

#include "platform/Paths.h"

#include <QFile>
#include <QString>

namespace reelhouse::testing {

template <typename Record, typename Reader>
bool ReadStored(const QString& storedPath, Record& record, Reader reader) {
    QFile file(NativePath(storedPath));
    return file.open(QIODevice::ReadOnly) && reader(file, record);
}

// Whether the text holds a code unit in [low, high].
inline bool HasUnitIn(const QString& text, char16_t low, char16_t high) {
    for (QChar c : text) {
        if (c.unicode() >= low && c.unicode() <= high)
            return true;
    }
    return false;
}

} // namespace reelhouse::testing

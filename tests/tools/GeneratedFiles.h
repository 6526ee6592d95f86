// Reading back what a generator wrote.
#pragma once

#include "cassette/CassetteReference.h"
#include "platform/Paths.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <optional>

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

// Counts a link as a file or a cassette link. A file link must name an existing file; a
// cassette link's reference is returned for the caller's own checks.
inline std::optional<CassetteReference> CountLink(const QString& link, int& fileLinks,
                                                  int& cassetteLinks) {
    if (!IsCassetteLink(link)) {
        ++fileLinks;
        EXPECT_TRUE(QFile::exists(NativePath(link))) << link.toStdString();
        return std::nullopt;
    }
    ++cassetteLinks;
    return ParseCassetteReference(link);
}

} // namespace reelhouse::testing

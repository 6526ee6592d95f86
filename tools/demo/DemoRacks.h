// Files the demo cassette in the racks of the data folder: the main rack and the minirack
// "デモ", each at its first free place. Nothing filed there before is moved or replaced, and a
// rack that already holds the cassette is left as it is.
#pragma once

#include <QString>

namespace reelhouse::demo {

inline const QString kDemoMinirack = QStringLiteral("デモ");

// cassettePath: the cassette's absolute stored path. False with a one-line error.
bool FileInRacks(const QString& cassettePath, QString& error);

} // namespace reelhouse::demo

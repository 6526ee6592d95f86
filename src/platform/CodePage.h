// Japanese code page 932 texts (visual data files, the error-check log), through iconv.
#pragma once

#include <QByteArray>
#include <QString>

namespace reelhouse {

QString FromCp932(const QByteArray& bytes);
// Characters CP932 cannot hold become '?'.
QByteArray ToCp932(const QString& text);

} // namespace reelhouse

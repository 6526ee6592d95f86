// Decoded pictures of the visual data.
#pragma once

#include <QImage>
#include <QString>

namespace reelhouse {

// A decoded picture held in memory: width, height and 32-bit ARGB pixels with the file's
// transparency. Kept premultiplied (QImage::Format_ARGB32_Premultiplied), the format QPainter's
// raster engine blends from without a per-draw conversion: the deck draws the VU pictures and
// the tape window every 50 ms. A null image is an empty (not loaded) picture.
using VisualImage = QImage;

inline constexpr QImage::Format kVisualImageFormat = QImage::Format_ARGB32_Premultiplied;

// Decodes the picture file with Qt's image decoders (PNG, JPEG, GIF, BMP, ...). A null image when
// the file does not exist or cannot be decoded. The file is closed before this returns.
VisualImage LoadVisualImage(const QString& path);

} // namespace reelhouse

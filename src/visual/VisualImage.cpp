#include "VisualImage.h"

#include <QImageReader>

namespace reelhouse {

VisualImage LoadVisualImage(const QString& path) {
    QImage decoded;
    {
        QImageReader reader(path);
        // A picture's own orientation tag does not turn a deck picture.
        reader.setAutoTransform(false);
        if (!reader.read(&decoded))
            return {};
    }
    return decoded.convertToFormat(kVisualImageFormat);
}

} // namespace reelhouse

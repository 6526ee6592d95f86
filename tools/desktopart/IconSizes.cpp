// reelhouse-icons SVG FOLDER: the program icon drawn at the sizes a desktop's icon theme asks
// for, as FOLDER/NxN/apps/org.reelhouse.Reelhouse.png (16 to 256 pixels).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Defaults to the offscreen platform so the tool runs without a display, but keeps any
    // platform the caller has set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: reelhouse-icons SVG FOLDER\n", stderr);
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // A new reader is made for each size, and setScaledSize has the image rendered at that
        // size.
        QImageReader reader(arguments[1]);
        reader.setScaledSize(QSize(size, size));
        const QImage icon = reader.read();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[2]).arg(size);
        // The first size that fails ends the run with status 1; icons already written for smaller
        // sizes stay.
        if (icon.isNull() || !QDir().mkpath(folder) ||
            !icon.save(folder + QStringLiteral("/org.reelhouse.Reelhouse.png"))) {
            std::fprintf(stderr, "reelhouse-icons: cannot draw the %dx%d icon: %s\n", size, size,
                         qPrintable(reader.errorString()));
            return 1;
        }
    }
    return 0;
}

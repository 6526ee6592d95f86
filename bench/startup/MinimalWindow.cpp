// The yardstick: a Qt Widgets program that shows one empty window of the main frame's size.
#include "FirstPaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(930, 720);
    ExitOnFirstPaint exit;
    window.installEventFilter(&exit);
    window.show();
    return QApplication::exec();
}

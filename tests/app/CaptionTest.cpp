// The captions and the icon as the window system receives them: the program started as
// main() starts it, on a private X server (Xvfb) through Qt's xcb platform, its main frame's
// properties read back.
#include "UiTestKit.h"
#include "app/ProgramStart.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char* name) {
    xcb_connection_t* connection = Connection();
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// A property of a window as the window manager would read it.
QByteArray Property(QWidget& window, const char* name, xcb_atom_t type) {
    xcb_connection_t* connection = Connection();
    const auto cookie =
        xcb_get_property(connection, 0, xcb_window_t(window.winId()), Atom(name), type, 0, 1 << 20);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    QByteArray value;
    if (reply)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply)); // in bytes
    free(reply);
    return value;
}

QString Caption(QWidget& window) {
    QCoreApplication::processEvents();
    xcb_flush(Connection());
    return QString::fromUtf8(Property(window, "_NET_WM_NAME", Atom("UTF8_STRING")));
}

} // namespace

class CaptionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void captionIsThePhasesOwnText();
    void mainFrameCarriesTheProgramIcon();
};

void CaptionTest::initTestCase() {
    if (!Connection())
        QSKIP("needs the xcb platform (run under Xvfb with -platform xcb)");
}

void CaptionTest::captionIsThePhasesOwnText() {
    UiEnvironment env;
    const DemoCassette& demo = env.demo();
    RunningApp run(demo.path);
    QVERIFY(QTest::qWaitForWindowExposed(&run.frame()));
    QCOMPARE(Caption(run.frame()), QStringLiteral("リールハウス [ピッチ調整フェーズ]"));
    run.frame().SwitchWorkPhase(WorkPhase::IndexCreation);
    QCOMPARE(Caption(run.frame()), QStringLiteral("リールハウス [インデックス作成フェーズ]"));
    run.frame().SwitchWorkPhase(WorkPhase::PlaybackTest);
    QCOMPARE(Caption(run.frame()), QStringLiteral("リールハウス [再生テストフェーズ]"));
}

void CaptionTest::mainFrameCarriesTheProgramIcon() {
    UiEnvironment env;
    RunningApp run;
    QVERIFY(QTest::qWaitForWindowExposed(&run.frame()));
    QCoreApplication::processEvents();
    // _NET_WM_ICON: width, height and the ARGB pixels of each size, 32-bit values.
    const QByteArray icon = Property(run.frame(), "_NET_WM_ICON", XCB_ATOM_CARDINAL);
    QVERIFY(icon.size() > 8);
    const auto* words = reinterpret_cast<const quint32*>(icon.constData());
    QVERIFY(words[0] > 0 && words[1] > 0);
}

int main(int argc, char** argv) {
    ProgramStart start(argc, argv);
    CaptionTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "CaptionTest.moc"

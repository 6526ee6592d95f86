// The program as main() runs it, with one index item written into the list by the editor but
// not yet saved to its file: the test that owns this process sends it a termination signal and
// looks for the item on disk. The item's ARTIST comes from the environment variable
// UNSAVED_ITEM_ARTIST; "ready" is printed once the item is in the list.
#include "app/CMainFrame.h"
#include "app/CReelhouseApp.h"
#include "app/ProgramStart.h"
#include "phaseview/CMainFrameView.h"
#include "phaseview/PhaseViewControls.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

namespace {

void TypeInto(QLineEdit* field, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

bool WriteUnsavedItem(reelhouse::CReelhouseApp& app) {
    reelhouse::PhaseViewControls& c = app.mainFrame().view().controls();
    QTest::mouseClick(c.skipForward[0], Qt::LeftButton);
    QTest::mouseClick(c.newLocator, Qt::LeftButton);
    if (!app.state().editedItem)
        return false;
    TypeInto(c.artist, qEnvironmentVariable("UNSAVED_ITEM_ARTIST"));
    QTest::mouseClick(c.writeLocator, Qt::LeftButton);
    if (!app.state().indexModified || app.state().editedItem)
        return false;
    std::puts("ready");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    return reelhouse::RunProgram(argc, argv, WriteUnsavedItem);
}

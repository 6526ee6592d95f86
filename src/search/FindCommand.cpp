#include "FindCommand.h"

#include "platform/Seams.h"
#include "search/CFindSet.h"

#include <QTimer>

namespace reelhouse {

FindCommand::FindCommand(FindCommandContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {}

FindCommand::~FindCommand() {
    DestroyResultWindow();
}

void FindCommand::Run() {
    DestroyResultWindow();
    CFindSet dialog(ReadSearchConditions(*context_.settings), context_.dialogParent);
    if (Dialogs().exec(dialog) != QDialog::Accepted)
        return;
    const SearchConditions conditions = dialog.conditions();
    WriteSearchConditions(*context_.settings, conditions);

    auto* window = new CFindResult(conditions, context_.collection(), *context_.settings,
                                   context_.stopPlayback);
    window_ = window;
    // The close request may come from inside the window's own handlers: it is destroyed once
    // they have returned, unless a newer search has replaced it meanwhile.
    connect(
        window, &CFindResult::closeRequested, this,
        [this, asking = QPointer<CFindResult>(window)] {
            if (asking && window_ == asking)
                DestroyResultWindow();
        },
        Qt::QueuedConnection);
    window->show();
    QTimer::singleShot(0, window, &CFindResult::RunSearch);
}

void FindCommand::DestroyResultWindow() {
    delete window_.data();
    window_ = nullptr;
}

} // namespace reelhouse

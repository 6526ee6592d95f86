// The texts the rack windows show, shared with reelhouse-cli, which reports the same failures.
#pragma once

#include "racks/RackStorage.h"

#include <QString>

namespace reelhouse {

// The main rack.
extern const QString kRackNotOpenedMessage;
extern const QString kRackInvalidMessage;
extern const QString kRackNotWrittenMessage;

// A minirack's cassettes.data.
extern const QString kMinirackNotOpenedMessage;
extern const QString kMinirackInvalidMessage;
extern const QString kMinirackNotWrittenMessage;

// Clicks on a place that does not suit the mode.
extern const QString kPlaceTakenMessage;
extern const QString kPlaceFreeMessage;

// The main rack's file or a minirack's.
enum class RackKind { Main, Mini };
// What an open or a write of a rack file tells when its status is not Done (empty for Done).
QString RackFileMessage(RackKind kind, RackFileStatus status);

// Creating a minirack, and the list index.miniracks.
extern const QString kMinirackNameMissingMessage;
extern const QString kMinirackNameTakenMessage;
extern const QString kMinirackFolderNotMadeMessage;
extern const QString kMinirackListNotOpenedMessage;
extern const QString kMinirackListUnreadableMessage;
extern const QString kMinirackCreatedMessage;
// What a failed creation tells (empty for Created). A list that opened but could not be written
// is told as one that did not open: either way the minirack is not listed.
QString MinirackCreationMessage(MinirackCreation creation);

} // namespace reelhouse

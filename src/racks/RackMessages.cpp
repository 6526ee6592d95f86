/*
 * Defines the texts the rack windows show, and maps a rack file's status or a minirack creation's
 * result onto one of them. Each mapping switches over the enumerators and leaves the success case
 * to the final empty return, so success yields an empty string.
 */
#include "racks/RackMessages.h"

namespace reelhouse {

const QString kRackNotOpenedMessage = QStringLiteral(
    "ラックファイルが開けません．他のソフトが占有状態で開いている可能性もあります．");
const QString kRackInvalidMessage =
    QStringLiteral("ラックファイルの内容が指定の形式でなかったので、読み込みを中止しました．");
const QString kRackNotWrittenMessage = QStringLiteral("ラックファイルの書き出しに失敗しました．");

const QString kMinirackNotOpenedMessage = QStringLiteral(
    "ミニラック ファイルが開けません．他のソフトが占有状態で開いている可能性もあります．");
const QString kMinirackInvalidMessage =
    QStringLiteral("ミニラック ファイルの内容が指定の形式でなかったので、読み込みを中止しました．");
const QString kMinirackNotWrittenMessage =
    QStringLiteral("ミニラック ファイルの書き出しに失敗しました．");

const QString kPlaceTakenMessage =
    QStringLiteral("この場所にはすでにカセットが登録されています．マウスポインタが手の形になる場所"
                   "が未登録の場所なので、そこをクリックしてください．");
const QString kPlaceFreeMessage =
    QStringLiteral("この場所にはカセットが登録されていません．マウスポインタが手の形になる場所が"
                   "登録済みの場所なので、そこをクリックしてください．");

const QString kMinirackNameMissingMessage =
    QStringLiteral("ミニラックの名前が設定されていません．");
const QString kMinirackNameTakenMessage =
    QStringLiteral("すでにこの名前のミニラックがあります．新規ミニラックの名前として別の名前を"
                   "指定してください．");
const QString kMinirackFolderNotMadeMessage =
    QStringLiteral("指定の名前でファイルが作れませんでした．ファイル名として使えない文字が含まれて"
                   "いる可能性もあります．");
const QString kMinirackListNotOpenedMessage = QStringLiteral(
    "index.miniracksが開けません．他のソフトが占有状態で開いている可能性もあります．");
const QString kMinirackListUnreadableMessage =
    QStringLiteral("index.miniracksの読み込み中にエラーが発生しました．");
const QString kMinirackCreatedMessage =
    QStringLiteral("ミニラックを作成しました．\nミニラックを使うには、まずメニューの[ファイル]－"
                   "[ミニラックにカセットを登録する]でカセットファイルを登録します．");

QString RackFileMessage(RackKind kind, RackFileStatus status) {
    // The kind only picks the rack's or the minirack's wording of the same failure.
    const bool main = kind == RackKind::Main;
    switch (status) {
    case RackFileStatus::Done:
        // Done has no message; it leaves the switch for the empty return.
        break;
    case RackFileStatus::NotOpened:
        return main ? kRackNotOpenedMessage : kMinirackNotOpenedMessage;
    case RackFileStatus::Invalid:
        return main ? kRackInvalidMessage : kMinirackInvalidMessage;
    case RackFileStatus::WriteFailed:
        return main ? kRackNotWrittenMessage : kMinirackNotWrittenMessage;
    }
    // Reached for Done, and for any status value outside the enumerators.
    return {};
}

QString MinirackCreationMessage(MinirackCreation creation) {
    switch (creation) {
    case MinirackCreation::Created:
        // Created has no message, like Done above.
        break;
    case MinirackCreation::NameTaken:
        return kMinirackNameTakenMessage;
    case MinirackCreation::FolderNotCreated:
        return kMinirackFolderNotMadeMessage;
    case MinirackCreation::ListNotOpened:
    // A list that opened but could not be written shares the text of one that did not open.
    case MinirackCreation::ListNotWritten:
        return kMinirackListNotOpenedMessage;
    }
    // Reached for Created, and for any value outside the enumerators.
    return {};
}

} // namespace reelhouse

// The index error check: every cassette filed in the main rack and in the miniracks is
// checked against its cassette file, audio files, index files and the targets of their links.
// Safe repairs are made on the way (absolute paths under a COMMON PATH made relative, place
// titles and link descriptions refreshed) and every problem and repair becomes a line of the
// log checkindexes.txt in the data folder, which ends with a summary of eleven counters.
//
// The check runs without any window: it can run on a worker thread, reporting its progress
// through a callback and stopping between cassettes when asked to. Failures come back as the
// message the caller shows.
#pragma once

#include "cassette/CommonPath.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <atomic>
#include <functional>

namespace reelhouse {

// The counters in the order of the summary.
enum ErrorCheckCounter : int {
    kMissingCassettes = 0,      // registered cassette files that cannot be opened
    kMissingRegisteredFiles,    // registered other files that do not exist (or are folders)
    kRefreshedPlaceTitles,      // place titles replaced by the cassette's current title
    kMissingAudioFiles,         // audio files of a cassette that do not exist
    kMissingLinkCassettes,      // cassette links whose target cassette cannot be opened
    kMissingLinkFiles,          // file links whose target does not exist
    kBadLinkData,               // cassette links whose command part is missing or wrong
    kMissingLinkIndexFiles,     // cassette links whose target audio file has no index file
    kMissingLinkItems,          // cassette links whose target item (by TIME) is gone
    kRefreshedLinkDescriptions, // link descriptions refreshed
    kPathsMadeRelative,         // absolute place and link paths made relative
    kErrorCheckCounterCount
};
using ErrorCheckCounters = std::array<int, kErrorCheckCounterCount>;

// Asked by the command before it starts when a cassette is loaded in the index-creation phase.
inline const QString kErrorCheckPhaseQuestion = QStringLiteral(
    "現在カセットファイルが読み込まれていて、しかも「作業フェーズ」が[インデックス作成]になってい"
    "ます．この作業フェーズではインデックスファイルを占有状態で開くので、エラーチェックで開くべきフ"
    "ァイルが開けずに正しいチェック結果が出ないことがあります．処理をいったん中止し、作業フェーズを"
    "[再生テスト]などに変更してからエラーチェックをしてください．処理を中止しますか？");

// The stopping failures, each shown with a warning icon.
inline const QString kLogNotCreatedMessage =
    QStringLiteral("%AppData%にログファイルが作れません．処理を中止します．");
inline const QString kReadErrorMessage = QStringLiteral(
    "カセットファイルまたはインデックスファイルの中に読み込みエラーを起こしたものがあります．データ"
    "そのものが破損している可能性があり、このエラーチェックの想定範囲を超えています．エラーチェック"
    "処理を中止しました．");
inline const QString kRackWriteErrorMessage = QStringLiteral(
    "ラックファイルの内容を最新の情報に更新しようとしましたが、書き出しエラーが発生しました．このエ"
    "ラーチェックの想定範囲を超えています．エラーチェック処理を中止しました．");
inline const QString kIndexWriteErrorMessage = QStringLiteral(
    "インデックスファイルの内容を最新の情報に更新しようとしましたが、書き出しエラーが発生しました．"
    "このエラーチェックの想定範囲を超えています．エラーチェック処理を中止しました．");

// Cassettes checked so far of those filed, and the title filed for the one being checked.
using ErrorCheckProgress = std::function<void(int checked, int filed, const QString& currentTitle)>;

struct ErrorCheckRequest {
    QString dataFolder; // native path of the application data folder
    CommonPaths common;
    QDateTime start = QDateTime::currentDateTime(); // written in the log's header
    ErrorCheckProgress progress;                    // optional
    const std::atomic<bool>* cancel = nullptr;      // optional; read between cassettes
    // Logs and counts every repair without writing it: only the log is written, and a
    // minirack whose data file is missing is not created. (A cassette filed twice then shows
    // its index repairs twice, since the first pass did not make them.)
    bool dryRun = false;
};

enum class ErrorCheckEnd {
    Completed,     // the log has its summary; the caller opens it
    LogNotCreated, // nothing was checked
    Stopped,       // a failure stopped the check: the log has no summary and is not opened
    Cancelled,     // stopped on request like a failure, without a message
};

struct ErrorCheckResult {
    ErrorCheckEnd end = ErrorCheckEnd::Completed;
    QString message; // the warning for LogNotCreated and Stopped
    ErrorCheckCounters counters{};
    QString logPath; // native
};

// <data folder>/checkindexes.txt
QString ErrorCheckLogPath(const QString& dataFolder);

// Runs the whole check. Repairs are written as soon as their file has been gone through; when
// the check stops early (a failure or a cancel), the repairs of the files it was going through
// are written too, so that every repair the log names is on disk.
ErrorCheckResult RunIndexErrorCheck(const ErrorCheckRequest& request);

} // namespace reelhouse

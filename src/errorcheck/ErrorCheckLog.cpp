/*
 * Writes the error-check log file. create opens it, and each method formats one kind of finding
 * into a line that starts with a bracketed tag and the place's location. write converts every text
 * to CP932 with CRLF line ends and flushes it at once. Any short write or failed flush sets
 * failed_, and the flag stays set for later writes.
 */
#include "errorcheck/ErrorCheckLog.h"

#include "platform/CodePage.h"

namespace reelhouse {
namespace {

const QString kIdeographicSpace = QStringLiteral("　");

// "[tag] "label" " and the location. The place lines L1 and L2 write the drawer and the place
// without a space between them; the others with one. A minirack has no drawer.
QString Start(const QString& tag, const PlaceLocation& at, bool tight = false) {
    QString text = '[' + tag + "] \"" + at.rackLabel + "\" ";
    if (at.drawer > 0)
        text += QString::number(at.drawer) + "番目の引き出し" + (tight ? "" : " ");
    return text + QString::number(at.place) + "番目のカセット";
}

// ... " : cassette　X面　N番目のオーディオファイル"
QString AudioStart(const QString& tag, const AudioFileContext& at) {
    // Extends the location with the cassette path, the side and the audio file's number, separated
    // by ideographic spaces.
    return Start(tag, at.location) + " : " + at.cassettePath + kIdeographicSpace + at.side + "面" +
           kIdeographicSpace + QString::number(at.number) + "番目のオーディオファイル";
}

// Maps each LinkFault to the tag of its log line; the empty string is returned only for a value
// outside the enum.
QString LinkFaultTag(ErrorCheckLog::LinkFault fault) {
    using F = ErrorCheckLog::LinkFault;
    switch (fault) {
    case F::FileMissing:
        return QStringLiteral("リンク先ファイル（カセットファイル以外）見つからず");
    case F::CassetteMissing:
        return QStringLiteral("リンク先カセットファイル見つからず");
    case F::NoCommand:
        return QStringLiteral("カセットへのリンクにインデックス情報がない");
    case F::BadSide:
        return QStringLiteral("カセットへのリンクのカセット面指定が異常");
    case F::BadDigits:
        return QStringLiteral("カセットへのリンクの62進数データが異常");
    case F::NoAudioFile:
        return QStringLiteral("指定カセット面の指定オーディオファイル見つからず");
    case F::NoIndexFile:
        return QStringLiteral("リンク先カセットにインデックスファイル見つからず");
    case F::NoItem:
        return QStringLiteral("リンク先カセットファイルに目的のインデックス見つからず");
    }
    return {};
}

const QString kPathMadeRelativeTag = QStringLiteral("パスを絶対パスから相対パスに変更した");

} // namespace

bool ErrorCheckLog::create(const QString& nativePath) {
    file_.setFileName(nativePath);
    // Truncate empties an existing log of the same name, so each check starts a new file.
    return file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void ErrorCheckLog::write(const QString& text) {
    QString lines = text;
    // The newlines are converted before encoding, so callers always write plain '\n'.
    lines.replace('\n', QStringLiteral("\r\n"));
    const QByteArray bytes = ToCp932(lines);
    // Each line reaches the file at once, so that a write error shows where it happens and a
    // check that stops keeps every line found before.
    if (file_.write(bytes) != bytes.size() || !file_.flush())
        failed_ = true;
}

// The start time is written field by field, without zero-padding.
void ErrorCheckLog::writeHeader(const QDateTime& start) {
    const QDate date = start.date();
    const QTime time = start.time();
    write(QStringLiteral("リールハウス\nインデックス項目エラーチェック\nチェック開始時刻：%1年%2月%"
                         "3日%4時%5分%6秒\n\n")
              .arg(date.year())
              .arg(date.month())
              .arg(date.day())
              .arg(time.hour())
              .arg(time.minute())
              .arg(time.second()));
}

void ErrorCheckLog::writeSummary(const ErrorCheckCounters& counters) {
    // When every counter is zero, a single line replaces the table.
    if (std::all_of(counters.begin(), counters.end(), [](int n) { return n == 0; })) {
        write(QStringLiteral("異常は見つかりませんでした．\n"));
        return;
    }
    // The labels follow the order of the counters, which the loop pairs by index; the array size
    // is fixed to kErrorCheckCounterCount.
    static const char* const labels[kErrorCheckCounterCount] = {
        "ラック登録カセットファイルの消失",
        "ラック登録ファイル（カセットファイル以外）の消失",
        "登録カセット名を最新の情報に更新",
        "オーディオファイルの消失",
        "リンク先カセットファイルの消失",
        "リンク先ファイル（カセットファイル以外）の消失",
        "リンクデータ異常",
        "リンク先カセットのインデックスファイルの消失",
        "リンク先カセットの目的インデックスの消失",
        "リンクデータを最新の情報に更新",
        "パスを絶対パスから相対パスに変更",
    };
    // The table is set off by a line of 38 asterisks with blank lines around it.
    QString text = '\n' + QString(38, '*') + "\n\n";
    for (int k = 0; k < kErrorCheckCounterCount; ++k)
        text += QString::fromUtf8(labels[k]) + "：" + QString::number(counters[k]) + "件\n";
    write(text);
}

void ErrorCheckLog::pathMadeRelative(const PlaceLocation& at, const QString& newPath) {
    // Uses the tight form of the location, like registeredFileMissing.
    write(Start(kPathMadeRelativeTag, at, true) + " : " + newPath + '\n');
}

void ErrorCheckLog::registeredFileMissing(const PlaceLocation& at, const QString& path) {
    write(Start(QStringLiteral("ラック登録ファイル（カセットファイル以外）見つからず"), at, true) +
          " : " + path + '\n');
}

void ErrorCheckLog::cassetteMissing(const PlaceLocation& at, const QString& path) {
    write(Start(QStringLiteral("ラック登録カセットファイル見つからず"), at) + " : " + path + '\n');
}

void ErrorCheckLog::titleRefreshed(const PlaceLocation& at, const QString& old,
                                   const QString& now) {
    write(Start(QStringLiteral("登録カセット名を最新の情報に更新した"), at) + kIdeographicSpace +
          "古い登録カセット名:\"" + old + '"' + kIdeographicSpace + "新しい登録カセット名:\"" +
          now + "\"\n");
}

void ErrorCheckLog::audioFileMissing(const AudioFileContext& at, const QString& audioPath) {
    write(AudioStart(QStringLiteral("オーディオファイル見つからず"), at) + " : " + audioPath +
          '\n');
}

void ErrorCheckLog::linkPathMadeRelative(const AudioFileContext& at, const QString& newPath) {
    write(AudioStart(kPathMadeRelativeTag, at) + kIdeographicSpace + "リンクパス : " + newPath +
          '\n');
}

// Records the index item's TIME and the link command as found, so the faulty entry can be located.
void ErrorCheckLog::linkFault(LinkFault fault, const AudioFileContext& at, const QString& time,
                              const QString& link) {
    write(AudioStart(LinkFaultTag(fault), at) + kIdeographicSpace + "インデックス項目のTIME : " +
          time + kIdeographicSpace + "リンクコマンド : " + link + '\n');
}

// Writes the new link, then the old text after the colon without a space.
void ErrorCheckLog::linkRefreshed(const AudioFileContext& at, const QString& time,
                                  const QString& newLink, const QString& oldText) {
    write(AudioStart(QStringLiteral("リンクデータを最新の情報に更新した"), at) + kIdeographicSpace +
          "インデックス項目のTIME : " + time + kIdeographicSpace + "更新後のリンクコマンド : " +
          newLink + kIdeographicSpace + "更新前のリンクデータ :" + oldText + '\n');
}

} // namespace reelhouse

#include "errorcheck/IndexErrorCheck.h"

#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "cassette/CassetteReference.h"
#include "platform/CodePage.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"
#include "racks/RackFiles.h"
#include "racks/RackStorage.h"
#include "support/ScriptedSaveFaults.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <future>
#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

const QString kMainRack = QStringLiteral("\"メイン カセットラック\" ");
const QString kJazz = QStringLiteral("\"ジャズ\" ");
const QString kSpace = QStringLiteral("　");

// The target item of the links: at 0:20:34.5.
constexpr MediaTime kTargetTime = 12345 * kMediaTimePerTenth;
const QString kNewDescription = QStringLiteral(" 新しい歌手 / 曲 / STEREO HI-FI メモ");

template <typename Write> void WriteFile(const QString& nativePath, Write write) {
    QFile file(nativePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << nativePath.toStdString();
    ASSERT_TRUE(write(file));
}

QString TargetCommand(QChar side, int audioFile, MediaTime time) {
    return QStringLiteral("/P") + side + QString::number(audioFile) + *EncodeBase62(7, time / 1);
}

// A small collection: the data folder and a COMMON PATH folder holding the cassettes.
//   t1.cassette "テープ1": side A 01.wav (with an index of links), 02.wav (missing);
//                          side B b1.wav (no index file)
//   t2.cassette "テープ2": side A a.wav (index with the target item); side B x.wav (no index),
//                          y.wav (missing)
//   main rack: drawer 1 place 1 t1 (absolute, outdated title), place 2 a deleted text file,
//              place 3 a folder; drawer 2 place 1 a missing cassette
//   minirack ジャズ: place 1 t2 (outdated title with a character code page 932 lacks),
//                   place 2 an absolute path to a missing text file
class IndexErrorCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("data"));
        ASSERT_TRUE(QDir(root.path()).mkpath("共通/folder"));
        request.dataFolder = data;
        request.common.bases[0] = common;
        request.start = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    }

    QString native(const QString& stored) const { return NativePath(stored); }
    QString inCommon(const QString& name) const { return common + '\\' + name; }

    void touch(const QString& name) { ASSERT_TRUE(WriteBytes(native(inCommon(name)), "x")); }

    void writeCassette(const QString& name, const CassetteRecord& cassette) {
        WriteFile(native(inCommon(name)),
                  [&](QIODevice& file) { return WriteCassetteFile(file, cassette); });
    }
    void writeIndex(const QString& cassette, const QString& audio, const QList<IndexItem>& items) {
        WriteFile(native(IndexFilePath(inCommon(cassette), audio)),
                  [&](QIODevice& file) { return WriteIndexItems(file, items); });
    }
    QList<IndexItem> readIndex(const QString& cassette, const QString& audio) {
        QFile file(native(IndexFilePath(inCommon(cassette), audio)));
        QList<IndexItem> items;
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ReadIndexItems(file, items));
        return items;
    }
    void writeRack(const RackData& rack) {
        WriteFile(RackFilePath(data), [&](QIODevice& file) { return WriteRackData(file, rack); });
    }
    void writeMinirack(const QString& name, const MinirackData& minirack) {
        ASSERT_TRUE(QDir().mkpath(MinirackFolderPath(data, name)));
        WriteFile(MinirackDataPath(data, name),
                  [&](QIODevice& file) { return WriteMinirackData(file, minirack); });
        WriteFile(MinirackListPath(data),
                  [&](QIODevice& file) { return WriteMinirackList(file, {name}); });
    }

    // The links of the item at 0:01:01.5 of t1's first audio file, one per case.
    QStringList t1Links() const {
        const QString good = TargetCommand('A', 0, kTargetTime);
        return {
            "t2.cassette" + good + " 古い歌手 / 曲 / STEREO HI-FI メモ", // outdated description
            inCommon("t2.cassette") + good + " old",                     // absolute and outdated
            "gone.cassette/PA00000000",                                  // target cassette gone
            "t2.cassette",                                               // no command part
            "t2.cassette/PC00000000",                                    // side C
            "t2.cassette/PA0000!000",                                    // '!' among the digits
            "t2.cassette/PB20000000",                                    // audio file 3 of two
            "t2.cassette/PB00000000",                                    // no index file there
            "t2.cassette" + TargetCommand('A', 0, 1),                    // no item at that TIME
            "missing.txt",                                               // file link, missing
            "notes.txt",                                                 // file link, present
            "t2.cassette" + good + kNewDescription,                      // up to date
        };
    }

    void makeCollection() {
        CassetteRecord t1;
        t1.title = "テープ1";
        t1.sides[0].audioFiles = {"01.wav", "02.wav"};
        t1.sides[1].audioFiles = {"b1.wav"};
        writeCassette("t1.cassette", t1);
        touch("01.wav");
        touch("b1.wav");
        touch("notes.txt");
        IndexItem linking;
        linking.time = 615 * kMediaTimePerTenth;
        linking.artist = "歌手";
        linking.links = t1Links();
        IndexItem plain;
        plain.time = 700 * kMediaTimePerTenth;
        writeIndex("t1.cassette", "01.wav", {linking, plain});

        CassetteRecord t2;
        t2.title = "テープ2";
        t2.sides[0].audioFiles = {"a.wav"};
        t2.sides[1].audioFiles = {"x.wav", "y.wav"};
        writeCassette("t2.cassette", t2);
        touch("a.wav");
        touch("x.wav");
        IndexItem target;
        target.time = kTargetTime;
        target.artist = "新しい歌手";
        target.title = "曲";
        target.channels = 0;
        target.state = 1;
        target.note = "メモ";
        writeIndex("t2.cassette", "a.wav", {target});

        RackData rack;
        rack.drawers[0].places[0] = {0, inCommon("t1.cassette"), "古いタイトル"};
        rack.drawers[0].places[1] = {0, "deleted.txt", "文書"};
        rack.drawers[0].places[2] = {0, "folder", "フォルダ"};
        rack.drawers[1].places[0] = {0, "gone.cassette", "消えたテープ"};
        writeRack(rack);

        MinirackData jazz = NewMinirack("ジャズ", 3);
        jazz.places[0] = {0, "t2.cassette", "Café"};
        jazz.places[1] = {0, inCommon("lost.txt"), "なくなった"};
        writeMinirack("ジャズ", jazz);
    }

    // Lines L5 to L15 start alike: the place, the cassette, the side and the audio file.
    QString audio(const QString& location, const QString& cassette, char side, int number) const {
        return location + " : " + inCommon(cassette) + kSpace + QChar(side) + "面" + kSpace +
               QString::number(number) + "番目のオーディオファイル";
    }
    QString linkLine(const QString& tag, const QString& link, const QString& audioStart) const {
        return "[" + tag + "] " + audioStart + kSpace + "インデックス項目のTIME : 0:01:01.5" +
               kSpace + "リンクコマンド : " + link;
    }
    QString refreshedLine(const QString& newLink, const QString& oldText) const {
        return "[リンクデータを最新の情報に更新した] " + t1Audio + kSpace +
               "インデックス項目のTIME : 0:01:01.5" + kSpace +
               "更新後のリンクコマンド : " + newLink + kSpace + "更新前のリンクデータ :" + oldText;
    }

    // The log of a run: the header, the lines, then the summary when given.
    static QByteArray Log(const QStringList& lines, const QString& summary) {
        QString text = "リールハウス\nインデックス項目エラーチェック\n"
                       "チェック開始時刻：2026年1月2日3時4分5秒\n\n";
        for (const QString& line : lines)
            text += line + '\n';
        text += summary;
        text.replace('\n', "\r\n");
        return ToCp932(text);
    }
    static QString Summary(const ErrorCheckCounters& c) {
        return QStringLiteral(
                   "\n**************************************\n\n"
                   "ラック登録カセットファイルの消失：%1件\n"
                   "ラック登録ファイル（カセットファイル以外）の消失：%2件\n"
                   "登録カセット名を最新の情報に更新：%3件\nオーディオファイルの消失：%4件\n"
                   "リンク先カセットファイルの消失：%5件\n"
                   "リンク先ファイル（カセットファイル以外）の消失：%6件\nリンクデータ異常：%7件\n"
                   "リンク先カセットのインデックスファイルの消失：%8件\n"
                   "リンク先カセットの目的インデックスの消失：%9件\n"
                   "リンクデータを最新の情報に更新：%10件\n"
                   "パスを絶対パスから相対パスに変更：%11件\n")
            .arg(c[0])
            .arg(c[1])
            .arg(c[2])
            .arg(c[3])
            .arg(c[4])
            .arg(c[5])
            .arg(c[6])
            .arg(c[7])
            .arg(c[8])
            .arg(c[9])
            .arg(c[10]);
    }

    // The lines every run finds in the collection: what cannot be repaired.
    QStringList t1LinkFaults() const { return t1LinkFaults(t1Audio); }
    QStringList t1LinkFaults(const QString& at) const {
        return {
            linkLine("リンク先カセットファイル見つからず", "gone.cassette/PA00000000", at),
            linkLine("カセットへのリンクにインデックス情報がない", "t2.cassette", at),
            linkLine("カセットへのリンクのカセット面指定が異常", "t2.cassette/PC00000000", at),
            linkLine("カセットへのリンクの62進数データが異常", "t2.cassette/PA0000!000", at),
            linkLine("指定カセット面の指定オーディオファイル見つからず", "t2.cassette/PB20000000",
                     at),
            linkLine("リンク先カセットにインデックスファイル見つからず", "t2.cassette/PB00000000",
                     at),
            linkLine("リンク先カセットファイルに目的のインデックス見つからず",
                     "t2.cassette" + TargetCommand('A', 0, 1), at),
            linkLine("リンク先ファイル（カセットファイル以外）見つからず", "missing.txt", at),
        };
    }
    QStringList placeFaults() const {
        return {
            "[オーディオファイル見つからず] " + audio(drawer1(1), "t1.cassette", 'A', 2) + " : " +
                inCommon("02.wav"),
            "[ラック登録ファイル（カセットファイル以外）見つからず] " + kMainRack +
                "1番目の引き出し2番目のカセット : " + inCommon("deleted.txt"),
            "[ラック登録ファイル（カセットファイル以外）見つからず] " + kMainRack +
                "1番目の引き出し3番目のカセット : " + inCommon("folder"),
            "[ラック登録カセットファイル見つからず] " + kMainRack +
                "2番目の引き出し 1番目のカセット : " + inCommon("gone.cassette"),
        };
    }
    static QString drawer1(int place) {
        return kMainRack + "1番目の引き出し " + QString::number(place) + "番目のカセット";
    }

    QTemporaryDir root;
    QString data = root.path() + "/data";
    QString common = StoredPath(root.path() + "/共通");
    QString t1Audio = audio(drawer1(1), "t1.cassette", 'A', 1);
    ErrorCheckRequest request;
};

TEST_F(IndexErrorCheckTest, AnEmptyCollectionHasNothingToReport) {
    const ErrorCheckResult result = RunIndexErrorCheck(request);
    EXPECT_EQ(result.end, ErrorCheckEnd::Completed);
    EXPECT_EQ(result.logPath, data + "/checkindexes.txt");
    EXPECT_EQ(result.counters, ErrorCheckCounters{});
    // The header's first line checked byte by byte: "リールハウス" in code page 932, CR LF.
    const QByteArray log = ReadBytes(result.logPath);
    EXPECT_TRUE(log.startsWith("\x83\x8a\x81\x5b\x83\x8b\x83\x6e\x83\x45\x83\x58\r\n"));
    EXPECT_EQ(log, Log({}, "異常は見つかりませんでした．\n"));
    // Nothing is created for the check's sake.
    EXPECT_FALSE(QFile::exists(RackFilePath(data)));
}

TEST_F(IndexErrorCheckTest, LogsEveryFaultAndRepairsWhatItCan) {
    makeCollection();
    const QString good = TargetCommand('A', 0, kTargetTime);
    const ErrorCheckResult result = RunIndexErrorCheck(request);
    ASSERT_EQ(result.end, ErrorCheckEnd::Completed);
    const ErrorCheckCounters counters{1, 3, 2, 2, 1, 1, 4, 1, 1, 2, 3};
    EXPECT_EQ(result.counters, counters);

    const QStringList faults = placeFaults();
    QStringList lines = {
        "[パスを絶対パスから相対パスに変更した] " + kMainRack +
            "1番目の引き出し1番目のカセット : t1.cassette",
        "[登録カセット名を最新の情報に更新した] " + drawer1(1) + kSpace +
            "古い登録カセット名:\"古いタイトル\"" + kSpace + "新しい登録カセット名:\"テープ1\"",
        refreshedLine("t2.cassette" + good + kNewDescription, " 古い歌手 / 曲 / STEREO HI-FI メモ"),
        "[パスを絶対パスから相対パスに変更した] " + t1Audio + kSpace + "リンクパス : t2.cassette",
        refreshedLine("t2.cassette" + good + kNewDescription, " old"),
    };
    lines += t1LinkFaults();
    lines += faults;
    lines += {
        "[登録カセット名を最新の情報に更新した] " + kJazz + "1番目のカセット" + kSpace +
            "古い登録カセット名:\"Café\"" + kSpace + "新しい登録カセット名:\"テープ2\"",
        "[オーディオファイル見つからず] " +
            audio(kJazz + "1番目のカセット", "t2.cassette", 'B', 2) + " : " + inCommon("y.wav"),
        "[パスを絶対パスから相対パスに変更した] " + kJazz + "2番目のカセット : lost.txt",
        "[ラック登録ファイル（カセットファイル以外）見つからず] " + kJazz +
            "2番目のカセット : " + inCommon("lost.txt"),
    };
    const QByteArray log = ReadBytes(result.logPath);
    EXPECT_EQ(log, Log(lines, Summary(counters)));
    // A character code page 932 lacks is written as '?'.
    EXPECT_TRUE(log.contains("\"Caf?\""));

    // The repairs on disk: the rack places, the minirack places, the links.
    RackData rack;
    ASSERT_EQ(ReadRackFile(RackFilePath(data), rack), RackFileStatus::Done);
    EXPECT_EQ(rack.drawers[0].places[0], (SlotData{0, "t1.cassette", "テープ1"}));
    EXPECT_EQ(rack.drawers[0].places[1], (SlotData{0, "deleted.txt", "文書"}));
    MinirackData jazz;
    ASSERT_EQ(ReadMinirackFile(MinirackDataPath(data, "ジャズ"), jazz), RackFileStatus::Done);
    EXPECT_EQ(jazz.places[0], (SlotData{0, "t2.cassette", "テープ2"}));
    EXPECT_EQ(jazz.places[1], (SlotData{0, "lost.txt", "なくなった"}));
    QStringList links = t1Links();
    links[0] = links[1] = "t2.cassette" + good + kNewDescription;
    const QList<IndexItem> items = readIndex("t1.cassette", "01.wav");
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].links, links);
    // The whole index file as the writer makes it: leading byte, items, end mark.
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteIndexItems(expected, items));
    EXPECT_EQ(ReadBytes(native(IndexFilePath(inCommon("t1.cassette"), "01.wav"))), expected.data());

    // A second run finds only what cannot be repaired.
    const ErrorCheckResult again = RunIndexErrorCheck(request);
    const ErrorCheckCounters left{1, 3, 0, 2, 1, 1, 4, 1, 1, 0, 0};
    EXPECT_EQ(again.counters, left);
    QStringList leftLines = t1LinkFaults() + faults;
    leftLines += {
        "[オーディオファイル見つからず] " +
            audio(kJazz + "1番目のカセット", "t2.cassette", 'B', 2) + " : " + inCommon("y.wav"),
        "[ラック登録ファイル（カセットファイル以外）見つからず] " + kJazz +
            "2番目のカセット : " + inCommon("lost.txt"),
    };
    EXPECT_EQ(ReadBytes(again.logPath), Log(leftLines, Summary(left)));
}

TEST_F(IndexErrorCheckTest, CancelStopsBetweenCassettesKeepingTheRepairs) {
    makeCollection();
    std::atomic<bool> cancel = false;
    QList<std::tuple<int, int, QString>> reports;
    request.cancel = &cancel;
    request.progress = [&](int checked, int filed, const QString& title) {
        reports.append({checked, filed, title});
        cancel = checked == 1; // asked while the second cassette is checked
    };
    const ErrorCheckResult result = RunIndexErrorCheck(request);
    EXPECT_EQ(result.end, ErrorCheckEnd::Cancelled);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(reports, (QList<std::tuple<int, int, QString>>{{0, 3, "古いタイトル"},
                                                             {1, 3, "消えたテープ"}}));
    // The log ends after the second cassette's line, without a summary.
    const QByteArray log = ReadBytes(result.logPath);
    EXPECT_TRUE(log.endsWith(ToCp932(placeFaults().last() + "\r\n")));
    EXPECT_FALSE(log.contains(ToCp932("*****")));
    // The repairs made so far are on disk; the minirack was not gone through.
    RackData rack;
    ASSERT_EQ(ReadRackFile(RackFilePath(data), rack), RackFileStatus::Done);
    EXPECT_EQ(rack.drawers[0].places[0], (SlotData{0, "t1.cassette", "テープ1"}));
    EXPECT_EQ(readIndex("t1.cassette", "01.wav")[0].links[1],
              "t2.cassette" + TargetCommand('A', 0, kTargetTime) + kNewDescription);
    MinirackData jazz;
    ASSERT_EQ(ReadMinirackFile(MinirackDataPath(data, "ジャズ"), jazz), RackFileStatus::Done);
    EXPECT_EQ(jazz.places[0].title, "Café");
}

// The check on a worker thread, cancelled from the thread that started it.
TEST_F(IndexErrorCheckTest, RunsOnAWorkerThreadAndStopsWhenCancelledFromAnother) {
    makeCollection();
    std::atomic<bool> cancel = false;
    std::promise<void> firstCassette;
    std::promise<void> cancelled;
    request.cancel = &cancel;
    request.progress = [&](int checked, int, const QString&) {
        if (checked == 0) {
            firstCassette.set_value();
            cancelled.get_future().wait();
        }
    };
    auto running = std::async(std::launch::async, [&] { return RunIndexErrorCheck(request); });
    firstCassette.get_future().wait();
    cancel = true;
    cancelled.set_value();
    const ErrorCheckResult result = running.get();
    EXPECT_EQ(result.end, ErrorCheckEnd::Cancelled);
    // The cassette under check when the cancel came was finished; nothing after it was begun.
    EXPECT_EQ(result.counters[kRefreshedPlaceTitles], 1);
    EXPECT_EQ(result.counters[kMissingCassettes], 0);
}

// An index file held for editing, by another open in this process or by another process (the
// main window in the index-creation phase holds it so), is skipped without a line.
TEST_F(IndexErrorCheckTest, AnIndexFileHeldByAnotherWriterIsSkippedWithoutALine) {
    for (const bool otherProcess : {false, true}) {
        SCOPED_TRACE(otherProcess ? "another process" : "this process");
        makeCollection();
        const QString indexPath = native(IndexFilePath(inCommon("t1.cassette"), "01.wav"));
        const QByteArray before = ReadBytes(indexPath);
        LockedFile held;
        QProcess holder;
        if (otherProcess) {
            // flock(1) takes the same exclusive lock an editing open takes, and keeps it while
            // the shell waits for its input to close.
            holder.start("flock", {"--nonblock", indexPath, "sh", "-c", "echo held; exec cat"});
            ASSERT_TRUE(holder.waitForReadyRead(20'000));
            ASSERT_EQ(holder.readLine().trimmed(), "held");
        } else {
            ASSERT_TRUE(held.open(indexPath, OpenMode::EditKeep));
        }
        const ErrorCheckResult result = RunIndexErrorCheck(request);
        EXPECT_EQ(result.end, ErrorCheckEnd::Completed);
        EXPECT_EQ(result.counters, (ErrorCheckCounters{1, 3, 2, 2, 0, 0, 0, 0, 0, 0, 2}));
        EXPECT_EQ(ReadBytes(indexPath), before);
        // No line tells of the held file or of its links.
        EXPECT_FALSE(ReadBytes(result.logPath).contains(ToCp932("0:01:01.5")));
        holder.closeWriteChannel();
        holder.waitForFinished(20'000);
    }
}

// A dry run logs and counts what a real run repairs, and writes nothing but the log: no rack,
// minirack or index file changes, and a minirack without a data file is not given one.
TEST_F(IndexErrorCheckTest, ADryRunWritesOnlyTheLog) {
    makeCollection();
    ASSERT_TRUE(QDir().mkpath(MinirackFolderPath(data, "空")));
    WriteFile(MinirackListPath(data), [](QIODevice& file) {
        return WriteMinirackList(file, {"ジャズ", "空"});
    });
    const QStringList files = {
        RackFilePath(data),
        MinirackDataPath(data, "ジャズ"),
        native(IndexFilePath(inCommon("t1.cassette"), "01.wav")),
        native(IndexFilePath(inCommon("t2.cassette"), "a.wav")),
    };
    QList<QByteArray> before;
    for (const QString& file : files)
        before.append(ReadBytes(file));
    const QStringList folderBefore = QDir(data).entryList(QDir::AllEntries | QDir::Hidden);

    request.dryRun = true;
    const ErrorCheckResult dry = RunIndexErrorCheck(request);
    const QByteArray dryLog = ReadBytes(dry.logPath);
    EXPECT_EQ(dry.end, ErrorCheckEnd::Completed);
    for (qsizetype k = 0; k < files.size(); ++k)
        EXPECT_EQ(ReadBytes(files[k]), before[k]) << files[k].toStdString();
    EXPECT_FALSE(QFile::exists(MinirackDataPath(data, "空")));
    QStringList folderAfter = QDir(data).entryList(QDir::AllEntries | QDir::Hidden);
    EXPECT_TRUE(folderAfter.removeOne("checkindexes.txt"));
    EXPECT_EQ(folderAfter, folderBefore);

    // The real run finds and logs the same, and makes the repairs.
    request.dryRun = false;
    const ErrorCheckResult real = RunIndexErrorCheck(request);
    EXPECT_EQ(real.counters, dry.counters);
    EXPECT_EQ(ReadBytes(real.logPath), dryLog);
    EXPECT_NE(ReadBytes(files[0]), before[0]);
    EXPECT_TRUE(QFile::exists(MinirackDataPath(data, "空")));
}

// Links without a command part: to an existing cassette L9, to a missing one L8.
TEST_F(IndexErrorCheckTest, ALinkWithoutCommandPartIsL9OrL8ByItsTarget) {
    makeCollection();
    IndexItem linking;
    linking.time = 615 * kMediaTimePerTenth;
    linking.links = {"t2.cassette", "gone.cassette"};
    writeIndex("t1.cassette", "01.wav", {linking});
    const ErrorCheckResult result = RunIndexErrorCheck(request);
    EXPECT_EQ(result.counters[kMissingLinkCassettes], 1);
    EXPECT_EQ(result.counters[kBadLinkData], 1);
    const QString lines =
        linkLine("カセットへのリンクにインデックス情報がない", "t2.cassette", t1Audio) + "\r\n" +
        linkLine("リンク先カセットファイル見つからず", "gone.cassette", t1Audio) + "\r\n";
    EXPECT_TRUE(ReadBytes(result.logPath).contains(ToCp932(lines)));
}

// A file that cannot be read (here a negative length field) stops the check with the read-error
// message: the cassette under check, an index file of it, a link's target cassette and a link's
// target index file. The log keeps its lines without a summary, and the place repairs logged
// before the stop are written.
TEST_F(IndexErrorCheckTest, AReadErrorStopsTheCheckWithoutASummary) {
    const QByteArray badCassette = QByteArray("\x01\xff\xff\xff\xff", 5);
    const QByteArray badIndex = QByteArray("\x01\x08\x00\x00\x00", 5) + QByteArray(8, '\0') +
                                QByteArray("\xff\xff\xff\xff", 4);
    struct Case {
        const char* name;
        QString file; // stored
        QByteArray bytes;
        bool placeRepaired;
    };
    for (const Case& c : {
             Case{"cassette under check", inCommon("t1.cassette"), badCassette, false},
             Case{"its index file", IndexFilePath(inCommon("t1.cassette"), "01.wav"), badIndex,
                  true},
             Case{"link target cassette", inCommon("t2.cassette"), badCassette, true},
             Case{"link target index", IndexFilePath(inCommon("t2.cassette"), "a.wav"), badIndex,
                  true},
         }) {
        SCOPED_TRACE(c.name);
        makeCollection();
        ASSERT_TRUE(WriteBytes(native(c.file), c.bytes));
        const ErrorCheckResult result = RunIndexErrorCheck(request);
        EXPECT_EQ(result.end, ErrorCheckEnd::Stopped);
        EXPECT_EQ(result.message, kReadErrorMessage);
        const QByteArray log = ReadBytes(result.logPath);
        // The header and the first place's L1 line, nothing after the stop.
        EXPECT_TRUE(log.contains(ToCp932("1番目の引き出し1番目のカセット : t1.cassette\r\n")));
        EXPECT_FALSE(log.contains(ToCp932("*****")));
        EXPECT_FALSE(log.contains(ToCp932("異常は見つかりませんでした")));
        EXPECT_FALSE(log.contains(ToCp932("2番目の引き出し")));
        RackData rack;
        ASSERT_EQ(ReadRackFile(RackFilePath(data), rack), RackFileStatus::Done);
        EXPECT_EQ(rack.drawers[0].places[0].path, "t1.cassette");
        // The title is refreshed only when the cassette could be read.
        EXPECT_EQ(rack.drawers[0].places[0].title == "テープ1", c.placeRepaired);
    }
}

TEST_F(IndexErrorCheckTest, ALogThatCannotBeCreatedEndsTheCheck) {
    request.dataFolder = root.path() + "/no such folder";
    const ErrorCheckResult result = RunIndexErrorCheck(request);
    EXPECT_EQ(result.end, ErrorCheckEnd::LogNotCreated);
    EXPECT_EQ(result.message, kLogNotCreatedMessage);
}

// A log the disk cannot take (a full device) is not reported as a finished check.
TEST_F(IndexErrorCheckTest, ALogThatCannotBeWrittenStopsTheCheck) {
    ASSERT_TRUE(QFile::link("/dev/full", data + "/checkindexes.txt"));
    makeCollection();
    const QByteArray rackBefore = ReadBytes(RackFilePath(data));
    const ErrorCheckResult result = RunIndexErrorCheck(request);
    EXPECT_EQ(result.end, ErrorCheckEnd::Stopped);
    EXPECT_EQ(result.message, kLogNotCreatedMessage);
    // Nothing was checked, so nothing was repaired without a line telling of it.
    EXPECT_EQ(ReadBytes(RackFilePath(data)), rackBefore);
}

// A repair that cannot be written stops the check with its message and leaves the file whole.
TEST_F(IndexErrorCheckTest, AFailedRewriteStopsTheCheckAndKeepsTheFile) {
    struct Case {
        int failingSave; // the index file is saved first, then the main rack
        QString message;
    };
    for (const Case& c : {Case{1, kIndexWriteErrorMessage}, Case{2, kRackWriteErrorMessage}}) {
        SCOPED_TRACE(c.failingSave);
        makeCollection();
        const QString indexPath = native(IndexFilePath(inCommon("t1.cassette"), "01.wav"));
        const QByteArray indexBefore = ReadBytes(indexPath);
        const QByteArray rackBefore = ReadBytes(RackFilePath(data));
        {
            ScriptedSaveFaults faults(SaveStep::Rename, c.failingSave, EIO);
            const ErrorCheckResult result = RunIndexErrorCheck(request);
            EXPECT_EQ(result.end, ErrorCheckEnd::Stopped);
            EXPECT_EQ(result.message, c.message);
            EXPECT_FALSE(ReadBytes(result.logPath).contains(ToCp932("*****")));
        }
        if (c.failingSave == 1) {
            EXPECT_EQ(ReadBytes(indexPath), indexBefore);
            // The place repairs logged before the stop are still written.
            RackData rack;
            ASSERT_EQ(ReadRackFile(RackFilePath(data), rack), RackFileStatus::Done);
            EXPECT_EQ(rack.drawers[0].places[0], (SlotData{0, "t1.cassette", "テープ1"}));
        } else {
            EXPECT_EQ(ReadBytes(RackFilePath(data)), rackBefore);
            EXPECT_NE(ReadBytes(indexPath), indexBefore);
        }
    }
}

// The same cassette in two places: the second pass finds the index repairs done, while the
// place's own path and title are repaired again.
TEST_F(IndexErrorCheckTest, ACassetteFiledTwiceIsCheckedTwice) {
    makeCollection();
    MinirackData jazz = NewMinirack("ジャズ", 2);
    jazz.places[0] = {0, inCommon("t1.cassette"), "古いタイトル"};
    jazz.places[1] = {0, "gone.cassette", "消えたテープ"};
    writeMinirack("ジャズ", jazz);
    const ErrorCheckResult result = RunIndexErrorCheck(request);
    // Paths: both places and one link; titles: both places; descriptions: the two outdated
    // links once; the faults stay and count twice.
    EXPECT_EQ(result.counters, (ErrorCheckCounters{2, 2, 2, 2, 2, 2, 8, 2, 2, 2, 3}));
    // The minirack's lines: its location has no drawer.
    const QString place = kJazz + "1番目のカセット";
    QStringList lines = {
        "[パスを絶対パスから相対パスに変更した] " + place + " : t1.cassette",
        "[登録カセット名を最新の情報に更新した] " + place + kSpace +
            "古い登録カセット名:\"古いタイトル\"" + kSpace + "新しい登録カセット名:\"テープ1\"",
    };
    lines += t1LinkFaults(audio(place, "t1.cassette", 'A', 1));
    lines += {
        "[オーディオファイル見つからず] " + audio(place, "t1.cassette", 'A', 2) + " : " +
            inCommon("02.wav"),
        "[ラック登録カセットファイル見つからず] " + kJazz +
            "2番目のカセット : " + inCommon("gone.cassette"),
    };
    QString tail;
    for (const QString& line : lines)
        tail += line + "\r\n";
    tail += Summary(result.counters).replace("\n", "\r\n");
    EXPECT_TRUE(ReadBytes(result.logPath).endsWith(ToCp932(tail)));
    ASSERT_EQ(ReadMinirackFile(MinirackDataPath(data, "ジャズ"), jazz), RackFileStatus::Done);
    EXPECT_EQ(jazz.places[0], (SlotData{0, "t1.cassette", "テープ1"}));
}

// A place holds at most 260 characters of a title: a longer cassette title is stored cut, and
// a second run finds nothing to refresh.
TEST_F(IndexErrorCheckTest, ALongTitleIsRefreshedOnce) {
    CassetteRecord cassette;
    cassette.title = QString(300, QChar(u'長'));
    writeCassette("long.cassette", cassette);
    RackData rack;
    rack.drawers[0].places[0] = {0, "long.cassette", "短い"};
    writeRack(rack);
    EXPECT_EQ(RunIndexErrorCheck(request).counters[kRefreshedPlaceTitles], 1);
    ASSERT_EQ(ReadRackFile(RackFilePath(data), rack), RackFileStatus::Done);
    EXPECT_EQ(rack.drawers[0].places[0].title, QString(260, QChar(u'長')));
    const ErrorCheckResult again = RunIndexErrorCheck(request);
    EXPECT_EQ(again.counters, ErrorCheckCounters{});
    EXPECT_EQ(ReadBytes(again.logPath), Log({}, "異常は見つかりませんでした．\n"));
}

} // namespace

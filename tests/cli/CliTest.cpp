// Black-box tests of reelhouse-cli: the built program is run with arguments and its JSON,
// stderr line, exit status and written files are checked.
#include "app/AppDataEnvironment.h"
#include "app/DataFolder.h"
#include "cassette/CassetteFiles.h"
#include "errorcheck/IndexErrorCheck.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/LockedFile.h"
#include "racks/RackBytes.h"
#include "racks/RackFiles.h"
#include "racks/RackMessages.h"
#include "racks/RackStorage.h"
#include "search/SampleCollection.h"
#include "search/SearchRun.h"
#include "support/MemoryFiles.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

// The exit status stays -1 only until it is set. It is -2 when the program did not end normally,
// for example by a signal.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The quote in the title tests JSON escaping. Each side gives, in order, its audio files, title,
// image and document, which is the order the dump prints them.
CassetteRecord SomeCassette() {
    CassetteRecord cassette;
    cassette.title = "カセット \"1\"";
    cassette.image = "cover.jpg";
    cassette.sides[0] = {{"side a\\01.wav", "side a\\02.wav"}, "A面", ">blue", "a.txt"};
    cassette.sides[1] = {{"b.wav"}, "B面", "", "Z:\\docs\\b.txt"};
    return cassette;
}

// The first item's 754,000,000 ticks are 75.4 s, its note holds a tab, and its first link is a
// cassette reference. The second item keeps every default except its time of 3600 s, so zero
// channels and state and empty texts are dumped too.
QList<IndexItem> SomeItems() {
    IndexItem first;
    first.time = 754'000'000;
    first.artist = "山下達郎";
    first.title = "クリスマス・イブ";
    first.channels = 1;
    first.state = 6;
    first.note = "tab\there";
    first.links = {"tapes\\x.cassette/PB100p1hqK a / b / STEREO GOOD n", "Z:\\notes.txt"};
    IndexItem second;
    second.time = 36'000'000'000;
    return {first, second};
}

// The dump prints CommandFunction::Volume as 2 and ChannelMode as 4.
CommandFileData SomeCommands() {
    CommandFileData data;
    data.beginning = 12;
    data.end = 4567;
    data.commands = {{CommandFunction::Volume, 754'000'000, -3000},
                     {CommandFunction::ChannelMode, 900'000'000, 3}};
    return data;
}

class CliTest : public AppDataEnvironment {
protected:
    // fileSizeLimit > 0 runs the program as on a disk that is full beyond that many bytes of
    // any file it writes (the system refuses larger writes with EFBIG).
    CliRun Cli(const QStringList& arguments, rlim_t fileSizeLimit = 0) {
        QProcess process;
        // The modifier runs in the child before the program starts. This means the file size limit
        // and the ignored SIGXFSZ bind only the program under test, not the test process.
        if (fileSizeLimit > 0) {
            process.setChildProcessModifier([fileSizeLimit] {
                const struct rlimit limit { fileSizeLimit, fileSizeLimit };
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_IGN); // refused writes fail instead of ending the program
            });
        }
        // AppData is replaced in a copy of the test's environment, so the program finds its
        // settings and data folder under the fixture's appData.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("AppData", appData.path());
        process.setProcessEnvironment(environment);
        process.start(REELHOUSE_CLI, arguments);
        // A run over 60 s fails the test, but its status and output are still collected.
        EXPECT_TRUE(process.waitForFinished(60'000));
        CliRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // The output must be one JSON document on one line; returns it re-serialised compactly.
    QByteArray Json(const CliRun& run) {
        // The bytes returned are the program's own output less its newline, not a
        // re-serialisation. Comparisons therefore check its exact key order and escaping; the
        // parse only proves the line is valid JSON.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        EXPECT_TRUE(run.out.endsWith('\n'));
        EXPECT_EQ(run.out.count('\n'), 1);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
        return run.out.trimmed();
    }

    // Usage and file errors must give exit status 1, nothing on stdout, and exactly one stderr
    // line starting "reelhouse-cli: ".
    void ExpectFailure(const QStringList& arguments) {
        const CliRun run = Cli(arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("reelhouse-cli: ")) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith('\n'));
    }

    // The record is written with the program's own writer, so every input file has the bytes the
    // program itself would write.
    template <typename Record, typename Writer>
    QString WriteFile(const QString& name, const Record& record, Writer writer) {
        const QString path = workDir.filePath(name);
        EXPECT_TRUE(WriteBytes(path, WriteToMemory(record, writer).value()));
        return path;
    }

    // Creates the data folder, then writes both common paths into section "initialize" of the
    // settings file. resolve and relative join or strip these paths, and a stored "2|" prefix
    // selects the second one.
    void WriteCommonPaths(const char* commonPath, const char* extension2) {
        QDir().mkpath(DataFolderPath());
        IniFile ini(SettingsFilePath());
        ASSERT_TRUE(ini.writeString("initialize", "commonpath", QString::fromUtf8(commonPath)));
        ASSERT_TRUE(ini.writeString("initialize", "commonpath2", QString::fromUtf8(extension2)));
    }
};

} // namespace

// Keys come in the order title, image, document, sides; an unset document prints as "", and
// backslashes and quotes are escaped.
TEST_F(CliTest, DumpsACassetteWithKeysInOrder) {
    const QString path = WriteFile("t.cassette", SomeCassette(), WriteCassetteFile);
    EXPECT_EQ(
        Json(Cli({"dump", path})),
        QString::fromUtf8(
            R"({"title":"カセット \"1\"","image":"cover.jpg","document":"","sides":[)"
            R"({"audioFiles":["side a\\01.wav","side a\\02.wav"],"title":"A面","image":">blue","document":"a.txt"},)"
            R"({"audioFiles":["b.wav"],"title":"B面","image":"","document":"Z:\\docs\\b.txt"}]})")
            .toUtf8());
}

TEST_F(CliTest, DumpsAnIndex) {
    const QString path = WriteFile("t.01.index", SomeItems(), WriteIndexItems);
    EXPECT_EQ(Json(Cli({"dump", path})),
              QString::fromUtf8(
                  R"({"items":[{"time":754000000,"artist":"山下達郎","title":"クリスマス・イブ",)"
                  R"("channels":1,"state":6,"note":"tab\there","links":[)"
                  R"("tapes\\x.cassette/PB100p1hqK a / b / STEREO GOOD n","Z:\\notes.txt"]},)"
                  R"({"time":36000000000,"artist":"","title":"","channels":0,"state":0,"note":"",)"
                  R"("links":[]}]})")
                  .toUtf8());
}

TEST_F(CliTest, DumpsACommandFile) {
    const QString path = WriteFile("t.01.command", SomeCommands(), WriteCommandFileData);
    EXPECT_EQ(Json(Cli({"dump", path})), R"({"beginning":12,"end":4567,"commands":[)"
                                         R"({"function":2,"time":754000000,"value":-3000},)"
                                         R"({"function":4,"time":900000000,"value":3}]})");
}

// The kind is told from the extension whatever its case, and an empty .Index file is an index with
// no items.
TEST_F(CliTest, FileKindsAreToldByExtensionInAnyCase) {
    const QString path = WriteFile("T.COMMAND", SomeCommands(), WriteCommandFileData);
    EXPECT_TRUE(Json(Cli({"dump", path})).startsWith(R"({"beginning":12,)"));
    const QString empty = workDir.filePath("empty.Index");
    ASSERT_TRUE(WriteBytes(empty, QByteArray()));
    EXPECT_EQ(Json(Cli({"dump", empty})), R"({"items":[]})");
}

// The rack files: keys in the order of the records, every drawer and place, words as numbers.
TEST_F(CliTest, DumpsTheRackFiles) {
    const QString rack = WriteFile("リールハウス.rack", JapaneseRack(), WriteRackData);
    const QByteArray json = Json(Cli({"dump", rack}));
    EXPECT_TRUE(json.startsWith(
        QString::fromUtf8(R"({"word":65535,"name":"昭和のテープ","drawers":[{"word":0,"name":"",)"
                          R"("places":[{"word":0,"path":"テープ\\一.cassette",)"
                          R"("title":"山下達郎 ライブ '82"},{"word":0,"path":"","title":""},)")
            .toUtf8()))
        << json.toStdString();
    // Drawer 3 is drawers[2]; the rack has 12 drawers and this one 15 places.
    const QJsonObject drawer3 = QJsonDocument::fromJson(json)["drawers"][2].toObject();
    EXPECT_EQ(QJsonDocument::fromJson(json)["drawers"].toArray().size(), 12);
    EXPECT_EQ(drawer3["word"].toInt(), 7);
    EXPECT_EQ(drawer3["name"].toString(), "ジャズ");
    EXPECT_EQ(drawer3["places"].toArray().size(), 15);
    // QJsonObject orders keys alphabetically when re-serialised, so this place reads path, title,
    // word rather than the program's order.
    EXPECT_EQ(
        QJsonDocument(drawer3["places"][14].toObject()).toJson(QJsonDocument::Compact),
        QString::fromUtf8(
            R"({"path":"Z:\\home\\ユーザー\\録音\\表示.cassette","title":"表示","word":48879})")
            .toUtf8());

    // A minirack is read from cassettes.data inside a folder named NAME.minirack, and one made
    // with 2 places dumps exactly 2.
    const QString folder = workDir.filePath("Jazz.minirack");
    ASSERT_TRUE(QDir().mkdir(folder));
    MinirackData jazz = NewMinirack("ジャズ", 2);
    jazz.places[1] = {3, "a\\b.cassette", "B"};
    ASSERT_TRUE(WriteBytes(folder + "/cassettes.data", MinirackBytes(jazz)));
    EXPECT_EQ(Json(Cli({"dump", folder + "/cassettes.data"})),
              QString::fromUtf8(R"({"word":0,"name":"ジャズ","places":[)"
                                R"({"word":0,"path":"","title":""},)"
                                R"({"word":3,"path":"a\\b.cassette","title":"B"}]})")
                  .toUtf8());

    const QString list = workDir.filePath("index.miniracks");
    // The list holds one name per CRLF line. The empty line is left out, and the third name is
    // CP932 bytes decoded in that code page.
    ASSERT_TRUE(WriteBytes(list, "Jazz\r\n\r\n\x83\x8d\x83\x62\x83\x4e\r\n"));
    EXPECT_EQ(Json(Cli({"dump", list})),
              QString::fromUtf8(R"({"miniracks":["Jazz","ロック"]})").toUtf8());
}

// A rack file of length 0 is an empty rack; an invalid one, or one that is missing, fails.
TEST_F(CliTest, RackFilesAsTheProgramReadsThem) {
    // Zero bytes read as the default rack: 12 drawers whose places are all empty.
    const QString empty = workDir.filePath("empty.RACK");
    ASSERT_TRUE(WriteBytes(empty, QByteArray()));
    const QJsonDocument rack = QJsonDocument::fromJson(Json(Cli({"dump", empty})));
    EXPECT_EQ(rack["drawers"].toArray().size(), 12);
    EXPECT_EQ(rack["drawers"][11]["places"][14]["path"].toString(), "");
    const QString invalid = workDir.filePath("invalid.rack");
    ASSERT_TRUE(WriteBytes(invalid, Bytes().i32(3).data));
    const QString sixteenPlaces = workDir.filePath("cassettes.data");
    ASSERT_TRUE(WriteBytes(sixteenPlaces, Word(Bytes(), 0).text("m").byte(16).data));
    // Dumping a missing rack file or minirack list is an error, unlike the rack commands below,
    // which read a missing file as empty.
    ExpectFailure({"dump", invalid});
    ExpectFailure({"dump", sixteenPlaces});
    ExpectFailure({"dump", workDir.filePath("missing.rack")});
    ExpectFailure({"dump", workDir.filePath("none/index.miniracks")});
}

// Texts that JSON must escape come out unchanged; a lone surrogate, which UTF-8 cannot hold,
// is written as an escape.
TEST_F(CliTest, TextsAreEscaped) {
    CassetteRecord cassette;
    // Only the slash and the emoji should pass unescaped: quote, backslash, newline, carriage
    // return and control character 1 are escaped. The side title starts with a lone high
    // surrogate.
    cassette.title = QString::fromUtf8("q\"b\\s/ n\n r\r c\x01 🎵");
    cassette.sides[0].title = QString(QChar(0xd800)) + "x";
    const QString path = WriteFile("t.cassette", cassette, WriteCassetteFile);
    const QByteArray json = Json(Cli({"dump", path}));
    EXPECT_TRUE(
        json.startsWith(QString::fromUtf8(R"({"title":"q\"b\\s/ n\n r\r c\u0001 🎵",)").toUtf8()))
        << json.toStdString();
    EXPECT_TRUE(json.contains(R"("title":"\ud800x")")) << json.toStdString();
    // Parsing the output back gives the same title, so escaping lost no character.
    EXPECT_EQ(QJsonDocument::fromJson(json)["title"].toString(), cassette.title);
}

// For every file this program writes, rewrite gives the same bytes.
TEST_F(CliTest, RewriteIsByteIdenticalForWrittenFiles) {
    CassetteRecord tapeOne;
    tapeOne.title = "Tape 1";
    tapeOne.sides[0].audioFiles = {"a.wav"};
    tapeOne.sides[1].audioFiles = {"b.wav"};
    CommandFileData noCommands;
    noCommands.beginning = 0;
    noCommands.end = 1800;
    const QStringList files = {
        WriteFile("tape1.cassette", tapeOne, WriteCassetteFile),
        WriteFile("some.cassette", SomeCassette(), WriteCassetteFile),
        WriteFile("empty.cassette", CassetteRecord{}, WriteCassetteFile),
        WriteFile("t.01.index", SomeItems(), WriteIndexItems),
        WriteFile("t.02.index", QList<IndexItem>{}, WriteIndexItems),
        WriteFile("t.01.command", SomeCommands(), WriteCommandFileData),
        WriteFile("t.02.command", noCommands, WriteCommandFileData),
    };
    // The two sizes pin the formats: the cassette with one file per side is 107 bytes and the
    // command file with no commands is 37. A change to a writer therefore shows here as well as in
    // the round trip.
    EXPECT_EQ(ReadBytes(files[0]).size(), 107);
    EXPECT_EQ(ReadBytes(files.last()).size(), 37);
    // Every rewrite goes to the same out file, replacing the one before.
    for (const QString& file : files) {
        const QString out = workDir.filePath("out");
        Json(Cli({"rewrite", file, out}));
        EXPECT_EQ(ReadBytes(out), ReadBytes(file)) << file.toStdString();
    }
}

// A file written elsewhere (here: cut short and with trailing bytes) is rewritten as the
// program's writer writes what its reader read.
TEST_F(CliTest, RewriteWritesWhatWasRead) {
    const QByteArray full = WriteToMemory(SomeItems(), WriteIndexItems).value();
    const QString cut = workDir.filePath("cut.index");
    // Without its last four bytes the index still reads, and the rewrite restores the full bytes
    // the writer makes.
    ASSERT_TRUE(WriteBytes(cut, full.left(full.size() - 4))); // no end mark
    const QString out = workDir.filePath("out.index");
    Json(Cli({"rewrite", cut, out}));
    EXPECT_EQ(ReadBytes(out), full);

    const QString same = workDir.filePath("same.cassette");
    ASSERT_TRUE(
        WriteBytes(same, WriteToMemory(SomeCassette(), WriteCassetteFile).value() + "junk"));
    // A file can be rewritten onto itself, and the trailing bytes the reader ignored are dropped.
    Json(Cli({"rewrite", same, same}));
    EXPECT_EQ(ReadBytes(same), WriteToMemory(SomeCassette(), WriteCassetteFile).value());
}

// A rewrite that cannot be written in full fails with exit status 1 and leaves the file it
// was to replace byte for byte, with nothing beside it.
TEST_F(CliTest, RewriteOntoAFullDiskFailsAndKeepsTheOldFile) {
    // 2000 items make over 100,000 bytes, far above the 16 KiB limit below, so the write fails
    // part way.
    QList<IndexItem> many;
    for (int i = 0; i < 2000; ++i) {
        IndexItem item;
        item.time = i * 10'000'000LL;
        item.artist = "artist";
        many.append(item);
    }
    const QString large = WriteFile("large.index", many, WriteIndexItems);
    ASSERT_GT(ReadBytes(large).size(), 100'000);
    // QDir() and QDir("out") resolve against the current directory while out is built from
    // workDir, so the test relies on the two being the same folder.
    QDir().mkdir("out");
    const QString out = workDir.filePath("out/t.01.index");
    const QByteArray old = WriteToMemory(SomeItems(), WriteIndexItems).value();
    ASSERT_TRUE(WriteBytes(out, old));

    const CliRun run = Cli({"rewrite", large, out}, 16 * 1024);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(
        run.err.startsWith("reelhouse-cli: " + QFile::encodeName(out) + ": cannot be written: "))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1);
    // The target keeps its old bytes and the folder holds nothing else, hidden or not, so no
    // partly written file is left beside it.
    EXPECT_EQ(ReadBytes(out), old);
    EXPECT_EQ(QDir("out").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"t.01.index"});
}

// Each kind of file keeps its own extension: index bytes never go into a .cassette file.
TEST_F(CliTest, RewriteRefusesAnotherKindsExtension) {
    const QString index = WriteFile("x.index", SomeItems(), WriteIndexItems);
    const QString command = WriteFile("x.command", SomeCommands(), WriteCommandFileData);
    const QString cassette = WriteFile("x.cassette", SomeCassette(), WriteCassetteFile);
    const QByteArray cassetteBytes = ReadBytes(cassette);
    // Each case puts one kind's content under another kind's extension, including upper-case
    // extensions and targets that do not exist yet.
    const struct {
        QString from;
        QString to;
    } cases[] = {
        {index, cassette},
        {index, workDir.filePath("y.cassette")},
        {index, workDir.filePath("y.COMMAND")},
        {command, workDir.filePath("y.index")},
        {cassette, workDir.filePath("y.Index")},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli({"rewrite", c.from, c.to});
        EXPECT_EQ(run.exitCode, 1) << c.to.toStdString();
        EXPECT_TRUE(run.err.startsWith("reelhouse-cli: " + QFile::encodeName(c.to) + ": a ."))
            << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1);
    }
    EXPECT_EQ(Cli({"rewrite", index, cassette}).err,
              "reelhouse-cli: " + QFile::encodeName(cassette) +
                  ": a .cassette name cannot hold the content of a .index file\n");
    // The existing cassette keeps its bytes and none of the new targets was created.
    EXPECT_EQ(ReadBytes(cassette), cassetteBytes);
    for (const char* name : {"y.cassette", "y.COMMAND", "y.index", "y.Index"})
        EXPECT_FALSE(QFile::exists(workDir.filePath(name))) << name;
}

// A file another process holds open for editing is not written over.
TEST_F(CliTest, RewriteRefusesAFileOpenForEditing) {
    const QString index = WriteFile("x.index", SomeItems(), WriteIndexItems);
    const QString out = WriteFile("out.index", QList<IndexItem>{}, WriteIndexItems);
    LockedFile editor;
    // editor holds out open with EditKeep as an editing window would. The rewrite must be refused
    // and the empty-index bytes kept; once editor closes, the same rewrite succeeds.
    ASSERT_TRUE(editor.open(out, OpenMode::EditKeep));
    const CliRun run = Cli({"rewrite", index, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "reelhouse-cli: " + QFile::encodeName(out) +
                           ": cannot be written: open for editing elsewhere\n");
    EXPECT_EQ(ReadBytes(out), WriteToMemory(QList<IndexItem>{}, WriteIndexItems).value());
    editor.close();
    Json(Cli({"rewrite", index, out}));
    EXPECT_EQ(ReadBytes(out), ReadBytes(index));
}

TEST_F(CliTest, References) {
    // A reference is a path, then after "/" a mode letter, a side letter and a coded position. The
    // JSON keeps the path as stored, including a "2|" prefix. Text after the coded part is not
    // printed, and the short "C" form gives position 0.
    struct Case {
        const char* reference;
        const char* json;
    } cases[] = {
        {"Z:\\tapes\\t1.cassette", R"({"path":"Z:\\tapes\\t1.cassette"})"},
        {"tapes\\x.cassette/PA00000000", R"({"path":"tapes\\x.cassette","mode":"P","side":"A",)"
                                         R"("audioFile":0,"position":0})"},
        {"2|a\\b.cassette/ Bz00p1hqK 山下 / 曲 / STEREO GOOD ",
         R"({"path":"2|a\\b.cassette","mode":" ","side":"B","audioFile":61,"position":754000000})"},
        {"t.cassette/CB1", R"({"path":"t.cassette","mode":"C","side":"B","audioFile":1,)"
                           R"("position":0})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Json(Cli({"ref", QString::fromUtf8(c.reference)})), QByteArray(c.json))
            << c.reference;
}

TEST_F(CliTest, UndecodableReferencesFail) {
    // Each reference is cut short or carries a minus sign in its coded part, so each one fails as
    // a usage error.
    for (const char* reference :
         {"t.cassette/", "t.cassette/P", "t.cassette/PA", "t.cassette/PA0", "t.cassette/PA000p1hq",
          "t.cassette/PA-00p1hqK", "t.cassette/CB-"})
        ExpectFailure({"ref", reference});
}

TEST_F(CliTest, ResolveAndRelativeUseTheSettings) {
    // The second common path ends in a backslash, and the expected paths show it joined without a
    // doubled separator.
    WriteCommonPaths("D:\\data", "E:\\music\\");
    // resolve joins a relative path to the first common path, or to the second when it starts with
    // "2|"; "3|" paths and absolute paths come back as given. relative does the reverse, matching
    // without regard to case, and leaves alone both the common path itself and paths outside it.
    struct Case {
        const char* command;
        const char* path;
        const char* result;
    } cases[] = {
        {"resolve", "tapes\\x.cassette", "D:\\data\\tapes\\x.cassette"},
        {"resolve", "2|a\\b.cassette", "E:\\music\\a\\b.cassette"},
        {"resolve", "3|a\\b.cassette", "3|a\\b.cassette"},
        {"resolve", "C:\\x", "C:\\x"},
        {"relative", "D:\\data\\tapes\\x.cassette", "tapes\\x.cassette"},
        {"relative", "e:\\MUSIC\\a\\b.cassette", "2|a\\b.cassette"},
        {"relative", "D:\\data", "D:\\data"},
        {"relative", "C:\\x", "C:\\x"},
    };
    for (const auto& c : cases) {
        QJsonDocument json = QJsonDocument::fromJson(Json(Cli({c.command, c.path})));
        // The JSON has exactly one key, path.
        EXPECT_EQ(json.object().keys(), QStringList{"path"});
        EXPECT_EQ(json["path"].toString(), QString::fromUtf8(c.result)) << c.command << c.path;
    }
}

TEST_F(CliTest, WithoutSettingsPathsStayAsTheyAre) {
    // With no settings file, both commands return the path as given.
    EXPECT_EQ(Json(Cli({"resolve", "tapes\\x"})), R"({"path":"tapes\\x"})");
    EXPECT_EQ(Json(Cli({"relative", "D:\\data\\x"})), R"({"path":"D:\\data\\x"})");
}

TEST_F(CliTest, FailuresPrintOneLineAndExitWith1) {
    const QString negative = workDir.filePath("bad.cassette");
    ASSERT_TRUE(WriteBytes(negative, QByteArray("\x01\xfe\xff\xff\xff", 5)));
    const QString unknown = workDir.filePath("t.txt");
    ASSERT_TRUE(WriteBytes(unknown, QByteArray()));
    const QString cassette = WriteFile("ok.cassette", SomeCassette(), WriteCassetteFile);
    const QString missing = workDir.filePath("missing.index");
    // No command, an unknown command, missing or extra arguments, a missing or unreadable file, an
    // unknown extension and a target folder that does not exist each fail with one stderr line.
    const QStringList failing[] = {
        {},
        {"bogus"},
        {"dump"},
        {"dump", missing},
        {"dump", negative},
        {"dump", unknown},
        {"dump", cassette, "extra"},
        {"rewrite", cassette},
        {"rewrite", negative, workDir.filePath("out.cassette")},
        {"rewrite", cassette, workDir.filePath("no/such/folder/out.cassette")},
        {"ref"},
        {"resolve"},
        {"relative", "a", "b"},
    };
    for (const QStringList& arguments : failing)
        ExpectFailure(arguments);
    // No failed rewrite left an out.cassette behind.
    EXPECT_FALSE(QFile::exists(workDir.filePath("out.cassette")));
}

TEST_F(CliTest, HelpAndVersion) {
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command :
         {"dump FILE", "rewrite FILE OUT", "ref REFERENCE", "resolve PATH", "relative PATH",
          "terms STRING", "normalize TEXT", "search [OPTIONS]", "--sort", "--help", "--version",
          "rack ", "miniracks", "minirack NAME", "rack-add DRAWER PLACE FILE",
          "minirack-add NAME PLACE FILE", "minirack-new NAME PLACES"})
        EXPECT_TRUE(help.out.contains(command)) << command;
    const CliRun version = Cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version line is the program name, the build's version string and a newline.
    EXPECT_EQ(version.out, QByteArray("reelhouse-cli " REELHOUSE_VERSION "\n"));
}

// The rack commands on the data folder of AppData.
class CliRackTest : public CliTest {
protected:
    QString rackFile() const { return RackFilePath(DataFolderPath()); }

    // A failure the rack windows tell: {"error": message} on stdout, exit status 1.
    QString Error(const QStringList& arguments) {
        // The rack commands report refusals on stdout as a JSON object with the single key error,
        // with stderr empty, unlike the stderr line that ExpectFailure checks.
        const CliRun run = Cli(arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        const QJsonDocument json = QJsonDocument::fromJson(run.out);
        EXPECT_EQ(json.object().keys(), QStringList{"error"}) << run.out.toStdString();
        return json["error"].toString();
    }

    QString Tape(const QString& name, const QString& title) {
        CassetteRecord cassette;
        cassette.title = title;
        return WriteFile(name, cassette, WriteCassetteFile);
    }
};

TEST_F(CliRackTest, WithoutFilesTheRackIsEmptyAndThereAreNoMiniracks) {
    // keys() returns the keys sorted, so this checks the set of keys, not the printed order.
    const QJsonDocument rack = QJsonDocument::fromJson(Json(Cli({"rack"})));
    EXPECT_EQ(rack.object().keys(), (QStringList{"drawers", "name", "word"}));
    EXPECT_EQ(rack["drawers"].toArray().size(), 12);
    EXPECT_EQ(rack["drawers"][11]["places"].toArray().size(), 15);
    EXPECT_EQ(Json(Cli({"miniracks"})), R"({"miniracks":[]})");
    EXPECT_EQ(Error({"minirack", "Jazz"}), "Jazz: no such minirack");
    // Reading creates neither the data folder nor any file.
    EXPECT_FALSE(QFileInfo::exists(DataFolderPath())); // reading makes nothing
}

// Registering as the window does: the stored form relative to COMMON PATH, the title from the
// cassette file or the file name, a cassette already filed moving from drawer 3 to drawer 7.
TEST_F(CliRackTest, RackAddFilesAsTheWindowDoes) {
    // A cassette with an upper-case extension and an mp3 holding only "ID3" are both registered.
    const QString tape = Tape("T1.CASSETTE", "テープ一");
    const QString mp3 = workDir.filePath("ライブ.mp3");
    ASSERT_TRUE(WriteBytes(mp3, "ID3"));
    // With the work folder as COMMON PATH, registered paths are stored relative to it.
    WriteCommonPaths(StoredPath(workDir.path()).toUtf8().constData(), "");
    // DRAWER and PLACE count from 1, so drawer 3, place 5 is drawers[2].places[4]. The command
    // prints the rack as saved, and rack then prints the same bytes.
    const QByteArray first = Json(Cli({"rack-add", "3", "5", tape}));
    EXPECT_TRUE(first.startsWith(R"({"word":0,"name":"","drawers":[{"word":0,"name":"",)"))
        << first.toStdString();
    EXPECT_EQ(Json(Cli({"rack"})), first);
    Json(Cli({"rack-add", "1", "15", mp3}));
    const QJsonDocument moved = QJsonDocument::fromJson(Json(Cli({"rack-add", "7", "1", tape})));
    // Filing the cassette in drawer 7 empties its old place in drawer 3.
    EXPECT_EQ(moved["drawers"][2]["places"][4]["path"].toString(), "");

    RackData expected;
    expected.drawers[6].places[0] = {0, "T1.CASSETTE", "テープ一"};
    // A file that is not a cassette takes its file name, without extension, as its title.
    expected.drawers[0].places[14] = {0, "ライブ.mp3", "ライブ"};
    EXPECT_EQ(ReadBytes(rackFile()), RackBytes(expected));
    // The taken place is refused and the rack file keeps its bytes.
    EXPECT_EQ(Error({"rack-add", "7", "1", mp3}), kPlaceTakenMessage);
    EXPECT_EQ(ReadBytes(rackFile()), RackBytes(expected));
}

TEST_F(CliRackTest, RackFailures) {
    const QString tape = Tape("t1.cassette", "t");
    // Drawer 0 or 13, place 16 and a drawer that is not a number all give the range message.
    for (const QStringList& arguments :
         {QStringList{"rack-add", "0", "1", tape}, QStringList{"rack-add", "13", "1", tape},
          QStringList{"rack-add", "1", "16", tape}, QStringList{"rack-add", "x", "1", tape}})
        EXPECT_EQ(Error(arguments), "DRAWER is 1 to 12 and PLACE 1 to 15");
    EXPECT_EQ(Error({"rack-add", "1", "1", workDir.filePath("none.cassette")}),
              workDir.filePath("none.cassette") + ": no such file");
    // Another instance registering holds the file.
    ASSERT_TRUE(QDir().mkpath(DataFolderPath()));
    {
        // While another LockedFile holds the rack open for editing, rack-add cannot open it, but
        // rack can still read it.
        LockedFile other;
        ASSERT_TRUE(other.open(rackFile(), OpenMode::EditKeep));
        EXPECT_EQ(Error({"rack-add", "1", "1", tape}), kRackNotOpenedMessage);
        Json(Cli({"rack"})); // reading still works
    }
    // Both rack and rack-add refuse a file that does not read as a rack.
    ASSERT_TRUE(WriteBytes(rackFile(), Bytes().i32(523).data));
    EXPECT_EQ(Error({"rack"}), kRackInvalidMessage);
    EXPECT_EQ(Error({"rack-add", "1", "1", tape}), kRackInvalidMessage);
    // A full disk: the file keeps its content.
    ASSERT_TRUE(WriteBytes(rackFile(), QByteArray()));
    // With a 100-byte file size limit the save fails, and the rack file keeps its zero bytes.
    const CliRun full = Cli({"rack-add", "1", "1", tape}, 100);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(QJsonDocument::fromJson(full.out)["error"].toString(), kRackNotWrittenMessage);
    EXPECT_EQ(ReadBytes(rackFile()), QByteArray());
}

TEST_F(CliRackTest, MiniracksAsTheDialogAndTheWindowMakeThem) {
    // minirack-new prints the new minirack with the given number of empty places, writes a
    // 111-byte data file for 5 places, and adds the name to the list.
    EXPECT_EQ(Json(Cli({"minirack-new", "Jazz", "5"})),
              R"({"word":0,"name":"Jazz","places":[)"
              R"({"word":0,"path":"","title":""},{"word":0,"path":"","title":""},)"
              R"({"word":0,"path":"","title":""},{"word":0,"path":"","title":""},)"
              R"({"word":0,"path":"","title":""}]})");
    EXPECT_EQ(QFileInfo(MinirackDataPath(DataFolderPath(), "Jazz")).size(), 111);
    EXPECT_EQ(ReadBytes(MinirackListPath(DataFolderPath())), "Jazz\r\n");
    // Refused: a taken name, an empty name, a name whose folder cannot be made, more than 15
    // places and more than 50 characters.
    EXPECT_EQ(Error({"minirack-new", "Jazz", "3"}), kMinirackNameTakenMessage);
    EXPECT_EQ(Error({"minirack-new", "", "3"}), kMinirackNameMissingMessage);
    EXPECT_EQ(Error({"minirack-new", "a/b", "3"}), kMinirackFolderNotMadeMessage);
    EXPECT_EQ(Error({"minirack-new", "Rock", "16"}), "PLACES is 1 to 15");
    EXPECT_EQ(Error({"minirack-new", QString(51, 'x'), "3"}), "NAME holds at most 50 characters");
    Json(Cli({"minirack-new", "ロック", "15"}));
    // The list keeps the order in which miniracks were made.
    EXPECT_EQ(Json(Cli({"miniracks"})),
              QString::fromUtf8(R"({"miniracks":["Jazz","ロック"]})").toUtf8());

    // A cassette in the main rack may lie in a minirack too; within the minirack it moves.
    const QString tape = Tape("t1.cassette", "ジャズ");
    Json(Cli({"rack-add", "1", "1", tape}));
    // Registering the same cassette at place 2 and then at place 5 leaves it only at place 5.
    // Drawer 1 of the main rack still holds it.
    Json(Cli({"minirack-add", "Jazz", "2", tape}));
    const QByteArray jazz = Json(Cli({"minirack-add", "Jazz", "5", tape}));
    EXPECT_EQ(Json(Cli({"minirack", "Jazz"})), jazz);
    MinirackData expected = NewMinirack("Jazz", 5);
    expected.places[4] = {0, StoredPath(tape), "ジャズ"};
    EXPECT_EQ(ReadBytes(MinirackDataPath(DataFolderPath(), "Jazz")), MinirackBytes(expected));
    EXPECT_EQ(
        QJsonDocument::fromJson(Json(Cli({"rack"})))["drawers"][0]["places"][0]["title"].toString(),
        "ジャズ");
    // The place range follows this minirack's own 5 places, and a name not in the list cannot be
    // opened.
    EXPECT_EQ(Error({"minirack-add", "Jazz", "6", tape}), "PLACE is 1 to 5");
    EXPECT_EQ(Error({"minirack-add", "Blues", "1", tape}), kMinirackNotOpenedMessage);

    // A minirack whose file is gone shows 15 free places; an invalid one fails.
    ASSERT_TRUE(QFile::remove(MinirackDataPath(DataFolderPath(), "ロック")));
    // A listed minirack whose data file is gone reads as 15 empty places.
    EXPECT_EQ(QJsonDocument::fromJson(Json(Cli({"minirack", "ロック"})))["places"].toArray().size(),
              15);
    // A data file claiming 16 places is invalid for both reading and registering.
    ASSERT_TRUE(WriteBytes(MinirackDataPath(DataFolderPath(), "Jazz"),
                           Word(Bytes(), 0).text("m").byte(16).data));
    EXPECT_EQ(Error({"minirack", "Jazz"}), kMinirackInvalidMessage);
    EXPECT_EQ(Error({"minirack-add", "Jazz", "1", tape}), kMinirackInvalidMessage);
}

TEST_F(CliTest, TermsSplitsAsTheSearchDoes) {
    // Terms split at spaces and at the ideographic space U+3000. Quotes join text, spaces
    // included, into one term and also split it from adjoining text, while an empty pair "" gives
    // no term.
    EXPECT_EQ(Json(Cli({"terms", "a b"})), "{\"terms\":[\"a\",\"b\"]}");
    EXPECT_EQ(QString::fromUtf8(Json(Cli({"terms", "ab\"cd ef\"gh\u3000\"\"  x"}))),
              "{\"terms\":[\"ab\",\"cd ef\",\"gh\",\"x\"]}");
    EXPECT_EQ(Json(Cli({"terms", "   "})), "{\"terms\":[]}");
    // An unmatched quote is a refusal, reported as JSON on stdout, while a missing argument is a
    // usage error.
    const CliRun unmatched = Cli({"terms", "a \"b"});
    EXPECT_EQ(unmatched.exitCode, 1);
    EXPECT_TRUE(unmatched.err.isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(unmatched.out)["error"].toString(), kUnmatchedQuoteMessage);
    ExpectFailure({"terms"});
}

TEST_F(CliTest, NormalizeGivesTheFuzzyForm) {
    // Half-width katakana become hiragana with the voicing marks dropped and the long-vowel mark
    // written as "-". Full-width letters and digits become ASCII, lower case is raised, the space
    // goes and the semicolon becomes a colon.
    EXPECT_EQ(QString::fromUtf8(Json(Cli({"normalize", "ｶﾞｰﾃﾞﾝ"}))), "{\"text\":\"か-てん\"}");
    EXPECT_EQ(QString::fromUtf8(Json(Cli({"normalize", "ＣＤ；ＬＰ abc１２３"}))),
              "{\"text\":\"CD:LPABC123\"}");
    EXPECT_EQ(Json(Cli({"normalize", ""})), "{\"text\":\"\"}");
    ExpectFailure({"normalize", "a", "b"});
}

// The sample collection filed in the data folder of AppData, with absolute rack paths (no
// COMMON PATH set).
class CliSearchTest : public CliTest {
protected:
    // The paths of the files WriteSampleCollection wrote, used below to delete one cassette.
    SampleCollection sample;

    void SetUp() override {
        CliTest::SetUp();
        // No settings are written, so the racks hold absolute paths.
        sample = WriteSampleCollection(DataFolderPath(), workDir.filePath("tapes"), {});
    }

    // The rows of a search as "SIDE TITLE RACK" lines.
    QStringList Rows(const QByteArray& json) {
        // An empty field keeps its space, so a row with no side and no title starts with two
        // spaces.
        QStringList rows;
        for (const QJsonValue row : QJsonDocument::fromJson(json)["rows"].toArray())
            rows.append(row["side"].toString() + ' ' + row["title"].toString() + ' ' +
                        row["rack"].toString());
        return rows;
    }
};

TEST_F(CliSearchTest, PrintsTheTitleAndTheRowsInOrder) {
    // --mask takes hex as well as decimal. The title ends with a space, and the reference is the
    // absolute stored path followed by its coded part.
    const QByteArray json = Json(Cli({"search", "--string", "竹内まりや 駅", "--mask", "0x03"}));
    const QString tape2 = StoredPath(workDir.filePath("tapes")) + "\\tape2.cassette";
    EXPECT_EQ(
        QString::fromUtf8(json),
        "{\"title\":\"検索結果 - \\\"竹内まりや 駅\\\" ( AND ; ARTIST TITLE ; "
        "あいまい検索：あり ) \",\"rows\":[{\"cassette\":\"冬の歌\",\"side\":\"B\",\"artist\":"
        "\"竹内まりや\",\"title\":\"駅\",\"channels\":\"STEREO\",\"state\":\"GOOD\","
        "\"note\":\"冬\",\"rack\":\"メイン カセットラック\",\"reference\":\"" +
            QString(tape2).replace("\\", "\\\\") + "/PB20000000\"}]}");
}

TEST_F(CliSearchTest, SortsByTheClickedColumns) {
    const QStringList arguments = {"search", "--string", "夏", "--mask", "39"};
    EXPECT_EQ(Rows(Json(Cli(arguments))).mid(0, 3),
              QStringList({"  メイン カセットラック", "A:A面 夏の歌  メイン カセットラック",
                           "A クリスマス・イブ メイン カセットラック"}));
    // Sorting once by SIDE puts empty sides first. Naming the column twice, in either case,
    // reverses the order, with side B first and empty sides last. In these rows, rows with the
    // same side keep the main rack before ジャズ.
    const QStringList sideOnce = Rows(Json(Cli(arguments + QStringList{"--sort", "SIDE"})));
    ASSERT_EQ(sideOnce.size(), 10);
    EXPECT_EQ(sideOnce.mid(0, 2), QStringList({"  メイン カセットラック", "  ジャズ"}));
    const QStringList sideTwice = Rows(Json(Cli(arguments + QStringList{"--sort", "side,SIDE"})));
    EXPECT_EQ(sideTwice.mid(0, 2), QStringList({"B 夏に恋する女たち メイン カセットラック",
                                                "B 夏に恋する女たち ジャズ"}));
    EXPECT_EQ(sideTwice.mid(8), QStringList({"  メイン カセットラック", "  ジャズ"}));
    const QStringList byRack = Rows(Json(Cli(arguments + QStringList{"--sort", "RACK"})));
    EXPECT_EQ(byRack[0], "  ジャズ");
}

TEST_F(CliSearchTest, OptionsSetTheConditions) {
    EXPECT_EQ(
        Rows(Json(Cli({"search", "--mask", "8", "--channels", "1"}))),
        QStringList({"B 夏に恋する女たち メイン カセットラック",
                     "A プラスティック・ラブ メイン カセットラック", "B 夏に恋する女たち ジャズ"}));
    // Fuzzy matching is on by default, so the katakana ヤマシタ finds two rows and --fuzzy 0 finds
    // none. With --or either name is enough, giving 4 rows.
    EXPECT_EQ(Rows(Json(Cli({"search", "--string", "ヤマシタ", "--mask", "1"}))).size(), 2);
    EXPECT_EQ(
        Rows(Json(Cli({"search", "--string", "ヤマシタ", "--mask", "1", "--fuzzy", "0"}))).size(),
        0);
    EXPECT_EQ(
        Rows(Json(Cli({"search", "--string", "山下達郎 大貫妙子", "--mask", "1", "--or"}))).size(),
        4);
}

TEST_F(CliSearchTest, NoRowsPrintTheMessage) {
    // With no rows, the JSON adds a message key. Without --mask, the title lists ARTIST TITLE
    // NOTE.
    EXPECT_EQ(Json(Cli({"search", "--string", "存在しない"})),
              "{\"title\":\"検索結果 - \\\"存在しない\\\" ( AND ; ARTIST TITLE NOTE ; "
              "あいまい検索：あり ) "
              "\",\"rows\":[],\"message\":\"検索条件に該当するインデックス項目はあ"
              "りませんでした．\"}");
}

TEST_F(CliSearchTest, RefusedAndStoppedSearchesPrintTheirMessageAndExitWith1) {
    // No search string, mask 0 and an unmatched quote are refused. Deleting a cassette then stops
    // the search with a message naming the rack and the cassette.
    const auto error = [this](const QStringList& options) {
        const CliRun run = Cli(QStringList{"search"} + options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.isEmpty());
        return QJsonDocument::fromJson(run.out)["error"].toString();
    };
    EXPECT_EQ(error({}), kNoSearchStringMessage);
    EXPECT_EQ(error({"--mask", "0"}), kNoConditionMessage);
    EXPECT_EQ(error({"--string", "\"夏"}), kUnmatchedQuoteMessage);
    ASSERT_TRUE(QFile::remove(NativePath(sample.summer)));
    EXPECT_EQ(error({"--string", "夏"}),
              MissingCassetteMessage("メイン カセットラック", sample.summer));
}

TEST_F(CliSearchTest, BadOptionsFailWithOneLine) {
    // A mask of 128, a mask that is not a number, fuzzy 2, an unknown sort column, --string with
    // no value and --and each fail with one stderr line.
    for (const QStringList& options :
         {QStringList{"--mask", "128"}, QStringList{"--mask", "x"}, QStringList{"--fuzzy", "2"},
          QStringList{"--sort", "SIDE,LENGTH"}, QStringList{"--string"}, QStringList{"--and"}})
        ExpectFailure(QStringList{"search"} + options);
}

// --- Index markers in and out of CUE sheets and Audacity labels --------------------------

TEST_F(CliTest, ExportsAnIndexAsACueSheetForItsAudioFile) {
    // The FILE line names b 1.flac, the audio file beside the index, whose name the index name
    // holds. 754,000,000 ticks are 75.4 s, written as 01:15:30, and 3600 s is 60:00:00. The note's
    // tab is written as it is.
    ASSERT_TRUE(WriteBytes(workDir.filePath("b 1.flac"), "x"));
    const QString index = WriteFile("t.1.b 1.index", SomeItems(), WriteIndexItems);
    const CliRun run = Cli({"export-cue", index});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out), "FILE \"b 1.flac\" WAVE\r\n"
                                          "  TRACK 01 AUDIO\r\n"
                                          "    TITLE \"クリスマス・イブ\"\r\n"
                                          "    PERFORMER \"山下達郎\"\r\n"
                                          "    REM NOTE \"tab\there\"\r\n"
                                          "    INDEX 01 01:15:30\r\n"
                                          "  TRACK 02 AUDIO\r\n"
                                          "    TITLE \"\"\r\n"
                                          "    PERFORMER \"\"\r\n"
                                          "    INDEX 01 60:00:00\r\n");
    // The first label ends where the second item starts, and the last is a point at 3600 s.
    const CliRun labels = Cli({"export-labels", index});
    EXPECT_EQ(
        QString::fromUtf8(labels.out),
        "75.400000\t3600.000000\t山下達郎 / クリスマス・イブ\n3600.000000\t3600.000000\t / \n");
}

TEST_F(CliTest, ImportsMarkersKeepingItemsAtTheSameTime) {
    const QString index = WriteFile("t.a1.index", SomeItems(), WriteIndexItems);
    // The label at 75.4 s meets the first item and is skipped. The label at 10 s is added at the
    // front as 100,000,000 ticks, its text split at " / ", with channels 2 and state 7.
    ASSERT_TRUE(WriteBytes(workDir.filePath("l.txt"),
                           "75.4\t80\tnew / kept out\n10\t12\tNew Artist / New Title\n"));
    EXPECT_EQ(Json(Cli({"import-labels", workDir.filePath("l.txt"), index})),
              R"({"added":1,"skipped":1,"items":3})");
    QList<IndexItem> expected = SomeItems();
    expected.insert(0, IndexItem{.time = 100'000'000,
                                 .artist = "New Artist",
                                 .title = "New Title",
                                 .channels = 2, // blank
                                 .state = 7,    // blank
                                 .note = {},
                                 .links = {}});
    EXPECT_EQ(ReadBytes(index), WriteToMemory(expected, WriteIndexItems).value());

    // Its own CUE sheet back into the index adds nothing.
    ASSERT_TRUE(WriteBytes(workDir.filePath("t.cue"), Cli({"export-cue", index}).out));
    EXPECT_EQ(Json(Cli({"import-cue", workDir.filePath("t.cue"), index})),
              R"({"added":0,"skipped":3,"items":3})");
    EXPECT_EQ(ReadBytes(index), WriteToMemory(expected, WriteIndexItems).value());
}

TEST_F(CliTest, ImportWritesNothingOnABadLineOrAFileEditedElsewhere) {
    const QString index = WriteFile("t.a1.index", SomeItems(), WriteIndexItems);
    const QByteArray before = ReadBytes(index);
    // "1:2" is not an INDEX time, so the errors follow a summary on one stderr line, joined by ";
    // ", and the index is left untouched.
    ASSERT_TRUE(WriteBytes(workDir.filePath("bad.cue"),
                           "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                           "  TRACK 02 AUDIO\n    INDEX 01 1:2\n"));
    CliRun run = Cli({"import-cue", workDir.filePath("bad.cue"), index});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.err),
              "reelhouse-cli: 読めない行があるので、何も取り込みませんでした．; 5行目: INDEX "
              "が読めません; 4行目: TRACK に INDEX 01 がありません\n");
    EXPECT_EQ(ReadBytes(index), before);

    ASSERT_TRUE(WriteBytes(workDir.filePath("good.txt"), "1\t2\tA / B\n"));
    // While editor holds the index, import cannot open it and writes nothing. After close, the
    // same import adds one item.
    LockedFile editor;
    ASSERT_TRUE(editor.open(index, OpenMode::EditKeep));
    run = Cli({"import-labels", workDir.filePath("good.txt"), index});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("cannot be opened for editing")) << run.err.toStdString();
    EXPECT_EQ(ReadBytes(index), before);
    editor.close();
    EXPECT_EQ(Json(Cli({"import-labels", workDir.filePath("good.txt"), index})),
              R"({"added":1,"skipped":0,"items":3})");
}

// A small collection under the COMMON PATH <work>/tapes, filed in the main rack of the data
// folder: t1.cassette filed by its absolute path under an old title (01.wav present with an
// index whose link is absolute, 02.wav missing), and a text file that is gone.
class CliCheckTest : public CliTest {
protected:
    QString tapes;
    QString rackPath;
    QString indexPath;
    QString logPath;

    void SetUp() override {
        CliTest::SetUp();
        tapes = workDir.filePath("tapes");
        ASSERT_TRUE(QDir().mkpath(tapes));
        WriteCommonPaths(StoredPath(tapes).toUtf8().constData(), "");
        CassetteRecord t1;
        t1.title = "テープ1";
        t1.sides[0].audioFiles = {"01.wav", "02.wav"};
        ASSERT_TRUE(
            WriteBytes(tapes + "/t1.cassette", WriteToMemory(t1, WriteCassetteFile).value()));
        ASSERT_TRUE(WriteBytes(tapes + "/01.wav", "x"));
        ASSERT_TRUE(WriteBytes(tapes + "/notes.txt", "x"));
        IndexItem item;
        item.time = 10'000'000;
        item.links = {StoredPath(tapes) + "\\notes.txt"};
        indexPath = tapes + "/t1.01.index";
        ASSERT_TRUE(
            WriteBytes(indexPath, WriteToMemory(QList<IndexItem>{item}, WriteIndexItems).value()));
        RackData rack;
        rack.drawers[0].places[0] = {0, StoredPath(tapes) + "\\t1.cassette", "古い"};
        rack.drawers[0].places[1] = {0, "gone.txt", "文書"};
        rackPath = RackFilePath(DataFolderPath());
        ASSERT_TRUE(WriteBytes(rackPath, WriteToMemory(rack, WriteRackData).value()));
        logPath = DataFolderPath() + "/checkindexes.txt";
    }

    // The expected output: the counters as given and the log path with native separators.
    QString CheckJson(const QString& counters) const {
        return "{\"counters\":[" + counters + "],\"log\":\"" + QDir::toNativeSeparators(logPath) +
               "\"}";
    }
};

TEST_F(CliCheckTest, PrintsTheCountersAndTheLogAndMakesTheRepairs) {
    // Eleven counters are printed. The repairs make the rack place relative to COMMON PATH with
    // the cassette's title, and make the index link relative.
    EXPECT_EQ(QString::fromUtf8(Json(Cli({"check"}))), CheckJson("0,1,1,1,0,0,0,0,0,0,2"));
    const QString log = FromCp932(ReadBytes(logPath));
    EXPECT_TRUE(log.startsWith("リールハウス\r\nインデックス項目エラーチェック\r\n"));
    EXPECT_TRUE(log.endsWith("パスを絶対パスから相対パスに変更：2件\r\n"));
    RackData rack;
    ASSERT_EQ(ReadRackFile(rackPath, rack), RackFileStatus::Done);
    EXPECT_EQ(rack.drawers[0].places[0], (SlotData{0, "t1.cassette", "テープ1"}));
    QList<IndexItem> items;
    QFile index(indexPath);
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ReadIndexItems(index, items));
    EXPECT_EQ(items.value(0).links, QStringList{"notes.txt"});
    // What is left on a second run cannot be repaired.
    EXPECT_EQ(QString::fromUtf8(Json(Cli({"check"}))), CheckJson("0,1,0,1,0,0,0,0,0,0,0"));
}

TEST_F(CliCheckTest, ADryRunWritesOnlyTheLog) {
    const QByteArray rackBefore = ReadBytes(rackPath);
    const QByteArray indexBefore = ReadBytes(indexPath);
    // A dry run reports the same counters but leaves the rack and index bytes as they were.
    EXPECT_EQ(QString::fromUtf8(Json(Cli({"check", "--dry-run"}))),
              CheckJson("0,1,1,1,0,0,0,0,0,0,2"));
    EXPECT_EQ(ReadBytes(rackPath), rackBefore);
    EXPECT_EQ(ReadBytes(indexPath), indexBefore);
    const QByteArray dryLog = ReadBytes(logPath);
    EXPECT_TRUE(FromCp932(dryLog).endsWith("パスを絶対パスから相対パスに変更：2件\r\n"));
    // The real run logs the same lines (the header's time aside).
    Json(Cli({"check"}));
    // The body starts at the first empty line, so the header, which holds the time of the run, is
    // left out of the comparison.
    const auto body = [](const QByteArray& log) { return log.mid(log.indexOf("\r\n\r\n")); };
    EXPECT_EQ(body(ReadBytes(logPath)), body(dryLog));
    EXPECT_NE(ReadBytes(rackPath), rackBefore);
}

TEST_F(CliCheckTest, AStoppedCheckPrintsItsMessageAndExitsWith1) {
    const auto error = [this](const QStringList& arguments) {
        const CliRun run = Cli(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out).object();
    };
    // An index that cannot be read stops the check, with kReadErrorMessage on stdout.
    ASSERT_TRUE(WriteBytes(indexPath, QByteArray("\x01\xff\xff\xff\xff", 5)));
    EXPECT_EQ(error({"check"}), (QJsonObject{{"error", kReadErrorMessage}}));
    // The log is kept, without a summary.
    const QString log = FromCp932(ReadBytes(logPath));
    EXPECT_TRUE(log.contains("[パスを絶対パスから相対パスに変更した]"));
    EXPECT_FALSE(log.contains("*****"));
    // With the data folder removed, even a dry run cannot create its log.
    ASSERT_TRUE(QDir(DataFolderPath()).removeRecursively());
    EXPECT_EQ(error({"check", "--dry-run"}), (QJsonObject{{"error", kLogNotCreatedMessage}}));
}

TEST_F(CliCheckTest, BadOptionsFailWithOneLine) {
    // A misspelt option and an extra argument are usage errors.
    ExpectFailure({"check", "--dryrun"});
    ExpectFailure({"check", "extra"});
    EXPECT_TRUE(Cli({"--help"}).out.contains("check [--dry-run]"));
}

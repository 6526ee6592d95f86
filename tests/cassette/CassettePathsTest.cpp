/*
 * Checks the cassette path helpers through tables of cases. The cases cover how index and command
 * file names are made from a cassette path and an audio name, and how stored audio and side image
 * paths resolve against the cassette's folder or the visual data folder. They also cover which
 * form a picked file is stored in, and how extensions, file names and folders are split off. Paths
 * use backslashes throughout, and case is ignored only for ASCII letters.
 */
#include "cassette/CassettePaths.h"

#include <gtest/gtest.h>

using namespace reelhouse;

namespace {
// Converts the UTF-8 literals of the tables, so the Japanese and full-width cases reach the
// helpers as real characters.
QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

// Index and command names follow one rule. The cassette path is cut at its last dot, and the audio
// file's name without its last extension goes before the new suffix, so t1.cassette with side
// a\01.wav gives t1.01.index. The middle part is left out when the audio name has no extension,
// when the audio name is empty, or when the cassette path has no dot. A name like a.b.wav keeps
// its inner dot.
TEST(CassettePathsTest, IndexAndCommandFilePaths) {
    struct Case {
        const char* cassette;
        const char* audio;
        const char* index;
        const char* command;
    } cases[] = {
        {"D:\\tapes\\t1.cassette", "side a\\01.wav", "D:\\tapes\\t1.01.index",
         "D:\\tapes\\t1.01.command"},
        {"D:\\tapes\\t1.cassette", "01.wav", "D:\\tapes\\t1.01.index", "D:\\tapes\\t1.01.command"},
        {"D:\\tapes\\t1.cassette", "side a\\01", "D:\\tapes\\t1.index", "D:\\tapes\\t1.command"},
        {"D:\\tapes\\t1", "side a\\01.wav", "D:\\tapes\\t1.index", "D:\\tapes\\t1.command"},
        {"D:\\tapes\\t1.cassette", "E:\\music\\a.b.wav", "D:\\tapes\\t1.a.b.index",
         "D:\\tapes\\t1.a.b.command"},
        {"D:\\my.tapes\\t1", "01.wav", "D:\\my.01.index", "D:\\my.01.command"},
        {"D:\\tapes\\t1.cassette", "", "D:\\tapes\\t1.index", "D:\\tapes\\t1.command"},
        {"Z:\\テープ\\カセット.cassette", "A面\\曲.wav", "Z:\\テープ\\カセット.曲.index",
         "Z:\\テープ\\カセット.曲.command"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IndexFilePath(S(c.cassette), S(c.audio)), S(c.index)) << c.cassette << c.audio;
        EXPECT_EQ(CommandFilePath(S(c.cassette), S(c.audio)), S(c.command))
            << c.cassette << c.audio;
    }
}

// A relative stored path is joined to the cassette's folder as text, and .. is not folded away. A
// path with a drive is kept as it is, and a cassette with no folder leaves the stored path
// unchanged.
TEST(CassettePathsTest, ResolveAudioPath) {
    struct Case {
        const char* cassette;
        const char* stored;
        const char* resolved;
    } cases[] = {
        {"D:\\tapes\\t.cassette", "..\\music\\x.wav", "D:\\tapes\\..\\music\\x.wav"},
        {"D:\\tapes\\t.cassette", "\\\\server\\share\\x.wav",
         "D:\\tapes\\\\\\server\\share\\x.wav"},
        {"D:\\tapes\\t.cassette", "E:\\x.wav", "E:\\x.wav"},
        {"D:\\tapes\\t.cassette", "a\\b.wav", "D:\\tapes\\a\\b.wav"},
        {"t.cassette", "b.wav", "b.wav"},
        {"D:\\tapes\\t.cassette", "x", "D:\\tapes\\x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveAudioPath(S(c.cassette), S(c.stored)), S(c.resolved)) << c.stored;
}

// A side image stored as >name means name.png in the visual data folder. A relative name is taken
// from the cassette's folder, an absolute one is kept, and an empty one stays empty.
TEST(CassettePathsTest, SideImageFile) {
    const QString cassette = "D:\\tapes\\t.cassette";
    const QString visual = "Z:\\opt\\cassettes";
    EXPECT_EQ(SideImageFile(cassette, ">blue", visual), "Z:\\opt\\cassettes\\blue.png");
    EXPECT_EQ(SideImageFile(cassette, "a.jpg", visual), "D:\\tapes\\a.jpg");
    EXPECT_EQ(SideImageFile(cassette, "C:\\a.jpg", visual), "C:\\a.jpg");
    EXPECT_EQ(SideImageFile(cassette, "", visual), "");
}

// A picked file inside the cassette folder is stored relative to it, matched without ASCII case,
// but tapesX does not count as inside tapes. A PNG picked from directly inside the visual data
// folder becomes a >name, except that the exact fallback name gives an empty entry. Any other
// picked file takes the plain stored form.
TEST(CassettePathsTest, PickedFilesTakeTheirStoredForm) {
    const QString folder = "D:\\tapes\\";
    const QString visual = "Z:\\opt\\cassettes";
    const QString fallback = "PONY N60 GREEN";
    struct Case {
        const char* picked;
        const char* stored;
        const char* sideImage;
    };
    const Case cases[] = {
        {"D:\\tapes\\sideA\\01.wav", "sideA\\01.wav", "sideA\\01.wav"},
        {"d:\\TAPES\\b.wav", "b.wav", "b.wav"},
        {"E:\\other\\02.wav", "E:\\other\\02.wav", "E:\\other\\02.wav"},
        {"D:\\tapesX\\c.wav", "D:\\tapesX\\c.wav", "D:\\tapesX\\c.wav"},
        {"Z:\\opt\\cassettes\\BLACK CHROME C60.png", "Z:\\opt\\cassettes\\BLACK CHROME C60.png",
         ">BLACK CHROME C60"},
        {"z:\\OPT\\Cassettes\\blue.PNG", "z:\\OPT\\Cassettes\\blue.PNG", ">blue"},
        {"Z:\\opt\\cassettes\\PONY N60 GREEN.png", "Z:\\opt\\cassettes\\PONY N60 GREEN.png", ""},
        // Only the exact name is the default one.
        {"Z:\\opt\\cassettes\\pony n60 green.png", "Z:\\opt\\cassettes\\pony n60 green.png",
         ">pony n60 green"},
        // A '>' name stands for a PNG file.
        {"Z:\\opt\\cassettes\\photo.jpg", "Z:\\opt\\cassettes\\photo.jpg",
         "Z:\\opt\\cassettes\\photo.jpg"},
        {"Z:\\opt\\cassettes2\\x.png", "Z:\\opt\\cassettes2\\x.png", "Z:\\opt\\cassettes2\\x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        EXPECT_EQ(PickedPathForm(folder, S(c.picked)), S(c.stored));
        EXPECT_EQ(PickedSideImageForm(folder, S(c.picked), visual, fallback), S(c.sideImage));
    }
    // The cassette visual data folder inside the cassette folder: a PNG there is a '>' name.
    EXPECT_EQ(PickedSideImageForm(folder, "D:\\tapes\\sets\\red.png", "D:\\tapes\\sets", fallback),
              ">red");
}

// The kind comes only from the last extension of the file name, compared without ASCII case. So
// a.mp3.wav is Wav, a folder named x.wav does not count, and a full-width letter or an extra
// letter gives Other.
TEST(CassettePathsTest, AudioFileKinds) {
    struct Case {
        const char* path;
        AudioFileKind kind;
    } cases[] = {
        {"a.wav", AudioFileKind::Wav},
        {"D:\\x\\A.WAV", AudioFileKind::Wav},
        {"a.Ac3", AudioFileKind::Ac3},
        {"a.mp3", AudioFileKind::Mp3},
        {"a.wv", AudioFileKind::WavPack},
        {"a.WV", AudioFileKind::WavPack},
        {"a.flac", AudioFileKind::Other},
        {"a.wav.mp4", AudioFileKind::Other},
        {"a.mp3.wav", AudioFileKind::Wav},
        {"wav", AudioFileKind::Other},
        {"", AudioFileKind::Other},
        {"a.", AudioFileKind::Other},
        {"D:\\x.wav\\track", AudioFileKind::Other},
        {"D:\\x.y\\track.wv", AudioFileKind::WavPack},
        {"a.wavx", AudioFileKind::Other},
        {"a.ｗav", AudioFileKind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioFileKindOf(S(c.path)), c.kind) << c.path;
}

// ExtensionOf keeps the case of the text after the name's last dot, and is empty when there is no
// dot or the name ends in one. ExtensionEquals needs the full length and ignores case only for
// ASCII letters.
TEST(CassettePathsTest, Extensions) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.Mp4", "Mp4"}, {"D:\\x.y\\clip", ""}, {"clip", ""}, {"a.", ""}, {"a.b.M2TS", "M2TS"}};
    for (const auto& [path, extension] : cases) {
        const QString stored = S(path);
        EXPECT_EQ(ExtensionOf(stored).toString(), S(extension)) << path;
    }
    EXPECT_TRUE(ExtensionEquals(u"mOv", QLatin1StringView("MOV")));
    EXPECT_FALSE(ExtensionEquals(u"ｍov", QLatin1StringView("MOV")));
    EXPECT_FALSE(ExtensionEquals(u"MO", QLatin1StringView("MOV")));
}

// Both split at the last backslash. A trailing backslash gives an empty name, and a path without
// one has an empty folder.
TEST(CassettePathsTest, FileNameAndFolder) {
    EXPECT_EQ(FileNameOf("D:\\tapes\\t1.cassette"), "t1.cassette");
    EXPECT_EQ(FileNameOf("t1.cassette"), "t1.cassette");
    EXPECT_EQ(FileNameOf("D:\\tapes\\"), "");
    EXPECT_EQ(FolderOf("D:\\tapes\\t1.cassette"), "D:\\tapes");
    EXPECT_EQ(FolderOf("t1.cassette"), "");
}

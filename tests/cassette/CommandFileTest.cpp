/*
 * Tests the command file writer and reader, using memory and probe devices. CommandBytes builds
 * the expected layout separately: a format byte 1, BEGINNING and END as 32-bit fields, each
 * command as function, time and value fields, and an end record of function 0 and time 0. Every
 * field carries its own width first. A truncated file reads as far as it goes without failing,
 * while a wrong width or a device error fails.
 */
#include "Bytes.h"
#include "ProbeDevice.h"
#include "cassette/CassetteFiles.h"

#include <gtest/gtest.h>

using namespace reelhouse;
using namespace reelhouse::testing;

namespace {

TimedCommand Command(CommandFunction function, MediaTime time, std::int32_t value) {
    return TimedCommand{function, time, value};
}

// The two Volume commands share a time, so the order they are kept in can be checked.
CommandFileData SomeCommands() {
    CommandFileData data;
    data.beginning = 12;
    data.end = 4567;
    data.commands = {
        Command(CommandFunction::Pitch, 10'000'000, -400),
        Command(CommandFunction::Volume, 754'000'000, -3000),
        Command(CommandFunction::Volume, 754'000'000, -10),
        Command(CommandFunction::Balance, 800'000'000, 6000),
        Command(CommandFunction::ChannelMode, 900'000'000, 3),
    };
    return data;
}

// Each field32 is a width of 4 then the value, and each field64 a width of 8 then the value. The
// end record adds up to 4+4+4+8 = 20 bytes.
QByteArray CommandBytes(const CommandFileData& data) {
    Bytes bytes;
    bytes.byte(1).field32(data.beginning).field32(data.end);
    for (const TimedCommand& command : data.commands)
        bytes.field32(std::int32_t(command.function)).field64(command.time).field32(command.value);
    bytes.field32(0).field64(0);
    return bytes.data;
}

} // namespace

TEST(CommandFileTest, AFileWithoutCommandsIs37BytesWithA20ByteEndRecord) {
    CommandFileData data;
    data.beginning = 0;
    data.end = 1800;
    const QByteArray written = Written(data, WriteCommandFileData);
    // One format byte, two 8-byte fields and the 20-byte end record make 37 bytes.
    ASSERT_EQ(written.size(), 37);
    EXPECT_EQ(written.toHex(' '), "01 04 00 00 00 00 00 00 00 04 00 00 00 08 07 00 00"
                                  " 04 00 00 00 00 00 00 00 08 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(written.right(20), Bytes().i32(4).i32(0).i32(8).i64(0).data);
}

TEST(CommandFileTest, WrittenCommandsReadBackInOrder) {
    const QByteArray written = Written(SomeCommands(), WriteCommandFileData);
    EXPECT_EQ(written.toHex(' '), CommandBytes(SomeCommands()).toHex(' '));
    CommandFileData read;
    ASSERT_TRUE(ReadFromMemory(written, read, ReadCommandFileData));
    EXPECT_TRUE(read == SomeCommands());
    // the two VOLUME commands of equal time keep their recording order
    EXPECT_EQ(read.commands[1].value, -3000);
    EXPECT_EQ(read.commands[2].value, -10);
}

// BEGINNING and END stay -1 until both fields are read whole. A command is kept when its record is
// complete, the end record may be missing, and bytes after it are ignored.
TEST(CommandFileTest, WhatIsMissingReadsAsTheRulesSay) {
    struct Case {
        const char* what;
        QByteArray bytes;
        std::int32_t beginning;
        std::int32_t end;
        qsizetype commands;
    } cases[] = {
        {"0 bytes", QByteArray(), -1, -1, 0},
        {"format byte only", QByteArray(1, 1), -1, -1, 0},
        {"BEGINNING only", Bytes().byte(1).field32(5).data, -1, -1, 0},
        {"END cut short", Bytes().byte(1).field32(5).i32(4).byte(9).data, -1, -1, 0},
        {"ends right after END", Bytes().byte(1).field32(5).field32(9).data, 5, 9, 0},
        {"not set", Bytes().byte(1).field32(-1).field32(-1).field32(0).field64(0).data, -1, -1, 0},
        {"no end record",
         Bytes().byte(1).field32(5).field32(9).field32(2).field64(7).field32(-5).data, 5, 9, 1},
        {"end record cut short", Bytes().byte(1).field32(5).field32(9).field32(0).data, 5, 9, 0},
        {"bytes after the end record", CommandBytes(SomeCommands()) + "junk", 12, 4567, 5},
    };
    for (const Case& c : cases) {
        CommandFileData read;
        ASSERT_TRUE(ReadFromMemory(c.bytes, read, ReadCommandFileData)) << c.what;
        EXPECT_EQ(read.beginning, c.beginning) << c.what;
        EXPECT_EQ(read.end, c.end) << c.what;
        EXPECT_EQ(read.commands.size(), c.commands) << c.what;
    }
}

TEST(CommandFileTest, AFileCutAtAnyByteReadsAsFarAsItGoes) {
    const CommandFileData full = SomeCommands();
    const QByteArray bytes = CommandBytes(full);
    for (qsizetype size = 0; size <= bytes.size(); ++size) {
        CommandFileData read;
        ASSERT_TRUE(ReadFromMemory(bytes.left(size), read, ReadCommandFileData)) << size;
        // This is one format byte plus the two 8-byte fields for BEGINNING and END.
        const bool endRead = size >= 1 + 16;
        EXPECT_EQ(read.beginning, endRead ? full.beginning : -1) << size;
        EXPECT_EQ(read.end, endRead ? full.end : -1) << size;
        ASSERT_LE(read.commands.size(), full.commands.size()) << size;
        // Every command read except the last must match the full list at the same position.
        for (qsizetype i = 0; i + 1 < read.commands.size(); ++i)
            EXPECT_EQ(read.commands[i].value, full.commands[i].value) << size;
    }
}

// A 32-bit field must state width 4 and a time width 8. Any other width, including a negative one,
// fails the whole read.
TEST(CommandFileTest, UnexpectedWidthsFail) {
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"BEGINNING of width 8", Bytes().byte(1).field64(5).field32(9).data},
        {"END of width 2", Bytes().byte(1).field32(5).i32(2).byte(9).byte(0).data},
        {"function of width 8", Bytes().byte(1).field32(5).field32(9).field64(1).data},
        {"time of width 4",
         Bytes().byte(1).field32(5).field32(9).field32(1).field32(1).field32(1).data},
        {"value of width 8",
         Bytes().byte(1).field32(5).field32(9).field32(1).field64(1).field64(1).data},
        {"negative function length", Bytes().byte(1).field32(5).field32(9).i32(-4).i32(1).data},
    };
    for (const Case& c : cases) {
        CommandFileData read;
        EXPECT_FALSE(ReadFromMemory(c.bytes, read, ReadCommandFileData)) << c.what;
    }
}

// An EndMark command given to the writer is not written, so reading back gives the list without
// it.
TEST(CommandFileTest, TheWriterLeavesOutEndMarkCommands) {
    CommandFileData data = SomeCommands();
    data.commands.insert(1, Command(CommandFunction::EndMark, 5, 5));
    CommandFileData read;
    ASSERT_TRUE(ReadFromMemory(Written(data, WriteCommandFileData), read, ReadCommandFileData));
    EXPECT_TRUE(read == SomeCommands());
}

// The cut files above always read, but the devices from FailingReads and FailingWrites must make
// both calls return false.
TEST(CommandFileTest, DeviceErrorsFail) {
    for (qint64 failAt : {0, 1, 20}) {
        CommandFileData read;
        EXPECT_FALSE(ReadCommandFileData(*FailingReads(CommandBytes(SomeCommands()), failAt), read))
            << failAt;
    }
    EXPECT_FALSE(WriteCommandFileData(*FailingWrites(), SomeCommands()));
}

#include "platform/DetachedProcess.h"

#include "support/TestFiles.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace reelhouse;
using reelhouse::testing::ReadBytes;

namespace {

// Waits until a file has content.
QByteArray WaitForContent(const QString& path) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const QByteArray bytes = ReadBytes(path);
        if (bytes.endsWith('\n'))
            return bytes;
        QThread::msleep(20);
    }
    return {};
}

} // namespace

// The started program gets its arguments whole (spaces and quotes kept) and none of this
// process's open files.
TEST(DetachedProcessTest, StartsWithArgumentsAndWithoutOurFiles) {
    QTemporaryDir dir;
    const QString held = dir.filePath("held.txt");
    const int descriptor = ::open(QFile::encodeName(held).constData(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(descriptor, 0); // opened without close-on-exec, as libraries do
    const QString out = dir.filePath("out.txt");
    const QString script =
        QStringLiteral("if ls -l /proc/$$/fd | grep -q held.txt; then s=held; else s=free; fi; "
                       "printf '%s %s\\n' \"$s\" \"$2\" > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"");
    ASSERT_TRUE(StartDetachedProcess("/bin/sh", {"-c", script, "sh", out, "\"a b/PA0\""}));
    const QByteArray written = WaitForContent(out);
    ::close(descriptor);
    EXPECT_EQ(written, QByteArray("free \"a b/PA0\"\n"));
}

TEST(DetachedProcessTest, MissingProgramIsReported) {
    EXPECT_FALSE(StartDetachedProcess("/nonexistent/reelhouse", {"x"}));
}

// The next file's index read ahead: handed over only while the file is the one that was read.
#include "session/IndexReadAhead.h"

#include "EngineFixture.h"

#include <QDir>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace reelhouse::testing {
namespace {

class IndexReadAheadTest : public ::testing::Test {
public:
    QString path(const QString& name = QStringLiteral("next.index")) const {
        return dir.filePath(name);
    }
    void write(const QList<IndexItem>& items, const QString& name = QStringLiteral("next.index")) {
        ASSERT_TRUE(
            WriteWith(path(name), [&items](QFile& file) { return WriteIndexItems(file, items); }));
    }
    // Takes what was read ahead for the file as the loader opens it then.
    std::optional<IndexList> takeAfterOpening(IndexReadAhead& ahead) {
        QFile opened(path());
        EXPECT_TRUE(opened.open(QIODevice::ReadOnly));
        return ahead.take(path(), opened);
    }

    QTemporaryDir dir;
    const QList<IndexItem> items{Item(1, "one"), Item(2, "two")};
};

TEST_F(IndexReadAheadTest, AnUnchangedFileIsHandedOver) {
    write(items);
    IndexReadAhead ahead{0};
    ahead.start(path());
    const std::optional<IndexList> taken = takeAfterOpening(ahead);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->items(), items);
    // Handed over once.
    EXPECT_FALSE(takeAfterOpening(ahead));
}

TEST_F(IndexReadAheadTest, AFileChangedSinceTheReadIsNotHandedOver) {
    const std::function<void(IndexReadAheadTest&)> changes[] = {
        // Rewritten in place, with other items.
        [](IndexReadAheadTest& t) { t.write({Item(3, "three")}); },
        // Replaced by another file of the same content (a new file renamed over it).
        [](IndexReadAheadTest& t) {
            t.write(t.items, QStringLiteral("new.index"));
            ASSERT_EQ(std::rename(QFile::encodeName(t.path("new.index")).constData(),
                                  QFile::encodeName(t.path()).constData()),
                      0);
        },
        // Appended to.
        [](IndexReadAheadTest& t) {
            QFile file(t.path());
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("x");
        },
    };
    for (const auto& change : changes) {
        write(items);
        IndexReadAhead ahead{0};
        ahead.start(path());
        // Let the read end before the change (it takes a moment; the test holds either way).
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        change(*this);
        EXPECT_FALSE(takeAfterOpening(ahead));
    }
}

TEST_F(IndexReadAheadTest, OnlyThePathReadAheadIsHandedOver) {
    write(items);
    write(items, QStringLiteral("other.index"));
    IndexReadAhead ahead{0};
    ahead.start(path(QStringLiteral("other.index")));
    EXPECT_FALSE(takeAfterOpening(ahead));
    IndexReadAhead none{0};
    EXPECT_FALSE(takeAfterOpening(none));
}

TEST_F(IndexReadAheadTest, AMissingFileIsLeftToTheLoader) {
    IndexReadAhead ahead{0};
    ahead.start(path());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    write(items); // created after the read failed
    EXPECT_FALSE(takeAfterOpening(ahead));
}

TEST_F(IndexReadAheadTest, OnlyARegularFileIsRead) {
    // A FIFO would block the read until a writer comes, and the loader waiting for it.
    ASSERT_EQ(mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    IndexReadAhead ahead{0};
    ahead.start(path());
    QFile opened(path());
    EXPECT_FALSE(ahead.take(path(), opened));
}

TEST_F(IndexReadAheadTest, ALongListIsFreedWhileTheCallerGoesOn) {
    IndexList list(QList<IndexItem>(5000, Item(1, "shared")));
    const QString kept = list.at(0).artist;
    IndexReadAhead ahead{0};
    ahead.dispose(std::move(list));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(kept, "shared"); // a text shared with the list outlives it
}

} // namespace
} // namespace reelhouse::testing

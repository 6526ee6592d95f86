// A fixture that gives each test its own application-data folder and current directory, and
// puts the environment, the current directory and the drive folders back afterwards.
#pragma once

#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace reelhouse::testing {

class AppDataEnvironment : public ::testing::Test {
protected:
    QTemporaryDir appData;
    QTemporaryDir workDir;

    void SetUp() override {
        for (const char* name : {"AppData", "XDG_CONFIG_HOME", "HOME"})
            saved_[name] = qgetenv(name);
        savedDirectory_ = QDir::currentPath();
        qputenv("AppData", QFile::encodeName(appData.path()));
        ASSERT_TRUE(QDir::setCurrent(workDir.path()));
    }

    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
        }
        QDir::setCurrent(savedDirectory_);
        SetDriveFolders({});
    }

private:
    std::map<std::string, QByteArray> saved_;
    QString savedDirectory_;
};

} // namespace reelhouse::testing

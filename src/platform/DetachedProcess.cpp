#include "DetachedProcess.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace reelhouse {
namespace {

// Closes every descriptor from 3 up except one (the pipe that reports a failed exec).
void CloseInheritedDescriptors(int keep) {
    if (keep > 3)
        ::close_range(3, unsigned(keep - 1), 0);
    ::close_range(unsigned(keep + 1), UINT_MAX, 0);
}

// The grandchild: runs the program or reports why it could not, through the pipe.
[[noreturn]] void RunProgram(char* const argv[], int report) {
    ::setsid();
    CloseInheritedDescriptors(report);
    ::execv(argv[0], argv);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

} // namespace

bool StartDetachedProcess(const QString& program, const QStringList& arguments) {
    // Everything the child needs is made before the fork: after it only system calls are safe.
    std::vector<QByteArray> encoded{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : encoded)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        // The intermediate child ends at once, so the program is adopted and never a zombie
        // of ours.
        const pid_t program = ::fork();
        if (program == 0)
            RunProgram(argv.data(), report[1]);
        ::_exit(program > 0 ? 0 : 1);
    }
    ::close(report[1]);
    bool started = false;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t got;
        while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        // The pipe closes on a successful exec without a word; a failed one writes its errno.
        started = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
    }
    ::close(report[0]);
    return started;
}

} // namespace reelhouse

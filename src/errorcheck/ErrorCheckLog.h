// The error check's log: a byte text in code page 932 with CR LF line ends, written line by
// line so that a check that stops early leaves what it found. Characters code page 932 lacks
// are written as '?', so a line never loses its place or its length in characters.
#pragma once

#include "errorcheck/IndexErrorCheck.h"

#include <QFile>

namespace reelhouse {

// Where a place lies: the rack's label, the drawer (main rack, from 1; 0 for a minirack) and
// the place (from 1).
struct PlaceLocation {
    QString rackLabel;
    int drawer = 0;
    int place = 0;
};

// The audio file of a cassette under check whose index items are being gone through.
struct AudioFileContext {
    PlaceLocation location;
    QString cassettePath; // resolved
    QChar side;           // 'A' or 'B'
    int number = 0;       // from 1
};

class ErrorCheckLog {
public:
    bool create(const QString& nativePath);
    void close() { file_.close(); }
    // True once a line could not be written in full (a full disk): the log is incomplete.
    bool failed() const { return failed_; }

    void writeHeader(const QDateTime& start);
    void writeSummary(const ErrorCheckCounters& counters);

    // Place lines.
    void pathMadeRelative(const PlaceLocation& at, const QString& newPath);               // L1
    void registeredFileMissing(const PlaceLocation& at, const QString& path);             // L2
    void cassetteMissing(const PlaceLocation& at, const QString& path);                   // L3
    void titleRefreshed(const PlaceLocation& at, const QString& old, const QString& now); // L4
    void audioFileMissing(const AudioFileContext& at, const QString& audioPath);          // L5

    // Link lines.
    void linkPathMadeRelative(const AudioFileContext& at, const QString& newPath); // L6
    enum class LinkFault {
        FileMissing,     // L7
        CassetteMissing, // L8
        NoCommand,       // L9
        BadSide,         // L10
        BadDigits,       // L11
        NoAudioFile,     // L12
        NoIndexFile,     // L13
        NoItem,          // L14
    };
    void linkFault(LinkFault fault, const AudioFileContext& at, const QString& time,
                   const QString& link);
    void linkRefreshed(const AudioFileContext& at, const QString& time, const QString& newLink,
                       const QString& oldText); // L15

private:
    void write(const QString& text);

    QFile file_;
    bool failed_ = false;
};

} // namespace reelhouse

// Readers and writers of the cassette, index and command files on an open device. Every
// reader follows the same rules: a length field past the end of the data reads as 0, a
// negative length fails, a text holds the characters up to its first NUL. Opening the files
// (and the modes they are opened in) is the caller's business.
#pragma once

#include "cassette/Records.h"

#include <QIODevice>

namespace reelhouse {

// Cassette file: format byte, cassette part, then the two sides.
bool ReadCassetteFile(QIODevice& file, CassetteRecord& cassette);
bool ReadCassettePart(QIODevice& file, CassetteRecord& cassette); // format byte + fields 2-4
bool ReadSidesPart(QIODevice& file, CassetteRecord& cassette);    // both sides
bool WriteCassetteFile(QIODevice& file, const CassetteRecord& cassette);

// Index file: format byte, item records, end mark 0.
// ReadIndexItem sets item.time to -1 when it meets the end mark.
bool ReadIndexItem(QIODevice& file, IndexItem& item);
bool WriteIndexItem(QIODevice& file, const IndexItem& item);
// Reads the format byte and all items (appending them); an empty device is an empty index.
bool ReadIndexItems(QIODevice& file, QList<IndexItem>& items);
// Writes the format byte, the items and the end mark from the device's current position.
bool WriteIndexItems(QIODevice& file, const QList<IndexItem>& items);

// Command file: format byte, BEGINNING, END, command records, end record.
bool ReadCommandFileData(QIODevice& file, CommandFileData& data);
bool WriteCommandFileData(QIODevice& file, const CommandFileData& data);

} // namespace reelhouse

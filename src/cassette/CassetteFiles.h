// Readers and writers of the cassette, index and command files on an open device. Every
// reader follows the rules of FieldReader (cassette/FieldIO.h): a length field past the end
// of the data reads as 0, a negative length fails, a text holds the characters up to its
// first NUL. Opening the files (and the modes they are opened in) is the caller's business.
//
// Fixed-width fields (times, CHANNELS, STATE, link counts, BEGINNING, END, command fields)
// must carry the width this program writes (8 or 4); any other width fails the read, since
// the fields after it could not be trusted to line up. A negative link count fails too.
#pragma once

#include "cassette/FieldIO.h"
#include "cassette/Records.h"

#include <QIODevice>

namespace reelhouse {

// Cassette file: format byte, cassette part, then the two sides.
bool ReadCassetteFile(QIODevice& file, CassetteRecord& cassette);
bool ReadCassettePart(QIODevice& file, CassetteRecord& cassette); // format byte + fields 2-4
bool ReadSidesPart(QIODevice& file, CassetteRecord& cassette);    // both sides
bool WriteCassetteFile(QIODevice& file, const CassetteRecord& cassette);

// Index file: format byte, item records, end mark 0.
// ReadIndexItem sets item.time to -1 when it meets the end mark. It reads field by field, so
// the device stays just after the record.
bool ReadIndexItem(QIODevice& file, IndexItem& item);
bool WriteIndexItem(QIODevice& file, const IndexItem& item);
// Reads the format byte and all items (appending them); an empty device is an empty index.
bool ReadIndexItems(QIODevice& file, QList<IndexItem>& items);
// Writes the format byte, the items and the end mark from the device's current position.
bool WriteIndexItems(QIODevice& file, const QList<IndexItem>& items);

// One item record from a reader that goes on over many records (an index read item by item).
// Unlike ReadIndexItem it tells the end mark apart from an item whose stored time is -1.
// The links of a record are read while data remains: links whose length fields would lie past
// the end of the data are not added, so a damaged link count cannot make up empty links.
enum class IndexRecord { Item, EndMark, Failed };
IndexRecord ReadIndexRecord(FieldReader& in, IndexItem& item);
// Passes over one item record as ReadIndexRecord would read it, without making the item: the
// same outcome, the same bytes consumed, and the item's TIME. `written`, when given, is set to
// whether the record's bytes are exactly those WriteIndexRecord gives for the item it holds.
IndexRecord SkimIndexRecord(FieldReader& in, MediaTime& time, bool* written = nullptr);
void WriteIndexRecord(FieldWriter& out, const IndexItem& item);
// The item records up to the end mark (or the end of the data), appended to the list.
bool ReadIndexRecords(FieldReader& in, QList<IndexItem>& items);

// Command file: format byte, BEGINNING, END, command records, end record.
// Reading sets BEGINNING and END (both -1 unless END could be read in full) and appends the
// commands. Writing leaves out commands of function 0: one would end the file early and lose
// every command after it.
bool ReadCommandFileData(QIODevice& file, CommandFileData& data);
bool WriteCommandFileData(QIODevice& file, const CommandFileData& data);

} // namespace reelhouse

// Readers and writers of the rack files on an open device: the main rack file (.rack), a
// minirack's cassettes.data and the list index.miniracks. Opening the files, and the modes they
// are opened in, is the business of racks/RackStorage.h.
//
// The rack and minirack readers follow the field rules of FieldReader (cassette/FieldIO.h): a
// length field past the end of the data reads as 0, so a file of length 0 is an empty rack (or
// a minirack with no places) and a file cut short reads as if the rest were empty. A text is
// what precedes its first NUL. A length beyond its field's capacity (2 bytes for a word, 522
// for a text; lengths are unsigned, so a negative one is beyond too) or a minirack place count
// above 15 makes the file invalid: the reader returns false. Bytes after the last field are
// ignored.
#pragma once

#include "racks/RackRecords.h"

#include <QIODevice>
#include <QStringList>

namespace reelhouse {

// The main rack: its word and name, then 12 drawers of 15 places; no count fields.
bool ReadRackData(QIODevice& file, RackData& rack);
bool WriteRackData(QIODevice& file, const RackData& rack);

// A minirack: its word and display name, a one-byte place count, the places.
bool ReadMinirackData(QIODevice& file, MinirackData& minirack);
bool WriteMinirackData(QIODevice& file, const MinirackData& minirack);

// index.miniracks: one name per line in code page 932. Lines end at LF, a CR before it is
// dropped and the last line needs no line end; empty lines are left out. False on a device
// error (the names read before it are kept).
bool ReadMinirackList(QIODevice& file, QStringList& names);
// Every name followed by CR LF (characters code page 932 lacks become '?').
bool WriteMinirackList(QIODevice& file, const QStringList& names);
// The bytes of a list with one name appended to the list's bytes as they are. A last line
// without its line end is ended first, so that the new name does not join it.
QByteArray MinirackListWithName(QByteArray list, const QString& name);

} // namespace reelhouse

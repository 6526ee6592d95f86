// reelhouse-cli export-cue, export-labels, import-cue and import-labels: an audio file's index
// in and out of CUE sheets and Audacity labels.
#pragma once

#include <QString>
#include <QStringList>

namespace reelhouse {

// The commands, for the usage text.
extern const char kMarkerUsage[];

// Prints the index file's items as a CUE sheet or Audacity labels on stdout.
int ExportCueCommand(const QStringList& arguments);
int ExportLabelsCommand(const QStringList& arguments);
// Adds the markers of a CUE sheet or label file to an index file and prints what was added as
// JSON; with a line that cannot be read nothing is written.
int ImportCueCommand(const QStringList& arguments);
int ImportLabelsCommand(const QStringList& arguments);

} // namespace reelhouse

// The commands that move the current audio file's index items to and from other audio tools:
// a CUE sheet or Audacity labels written from the index, or read into it in the index-creation
// phase. The file choices and messages go through the seams.
#pragma once

#include <QString>
#include <array>
#include <utility>

namespace reelhouse {

class IndexEditor;
struct LoadedState;

enum class MarkerFormat { CueSheet, AudacityLabels };

// The menu texts of the commands, in menu order.
using MarkerCommands = std::array<std::pair<QString, MarkerFormat>, 2>;
inline const MarkerCommands kMarkerExports{{
    {QStringLiteral("インデックスをCUEシートに書き出す..."), MarkerFormat::CueSheet},
    {QStringLiteral("インデックスをAudacityラベルに書き出す..."), MarkerFormat::AudacityLabels},
}};
inline const MarkerCommands kMarkerImports{{
    {QStringLiteral("CUEシートからインデックスに取り込む..."), MarkerFormat::CueSheet},
    {QStringLiteral("Audacityラベルからインデックスに取り込む..."), MarkerFormat::AudacityLabels},
}};

// Asks for a file and writes the index into it; a message tells of a failure.
void ExportIndexMarkers(const LoadedState& state, MarkerFormat format);
// Asks for a file and adds its markers as new items; a file with a line that cannot be read
// adds nothing, and markers at the time of an existing item are left out after a question.
void ImportIndexMarkers(IndexEditor& editor, const LoadedState& state, MarkerFormat format);

} // namespace reelhouse

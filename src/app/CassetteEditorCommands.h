// The File menu's cassette editor commands: a new cassette file, and editing one. Both run
// CCreateCassette on the chosen file, held open for editing, and load the cassette afterwards.
#pragma once

#include <QString>

namespace reelhouse {

class CReelhouseApp;

// The cassette file choices' filter.
extern const QString kCassetteFilter;

// カセット ファイルの新規作成(&N)
void NewCassetteFile(CReelhouseApp& app);
// カセット ファイルの編集(&E)
void EditCassetteFile(CReelhouseApp& app);

} // namespace reelhouse

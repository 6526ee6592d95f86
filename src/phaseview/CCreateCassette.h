// The cassette editor: makes a new cassette file or edits one. The user enters the titles,
// picks each side's audio files in playing order (rows can be dragged into another order) and
// the pictures and documents of the cassette and of each side. OK fills the loaded cassette
// record and writes it, crash-safely, to the cassette file its caller holds open for editing.
#pragma once

#include "cassette/Records.h"

#include <QDialog>
#include <QString>
#include <array>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace reelhouse {

class LockedFile;
struct Settings;

extern const QString kEmptySideWarning;

// The controls of one side.
struct CassetteSideControls {
    QLineEdit* title = nullptr;
    QListWidget* audioFiles = nullptr; // rows show the paths, each row keeps its stored form
    QPushButton* addAudioFile = nullptr;
    QPushButton* removeAudioFile = nullptr;
    QPushButton* image = nullptr;
    QPushButton* document = nullptr;
};

struct CreateCassetteControls {
    QLineEdit* title = nullptr;
    QPushButton* image = nullptr;
    QPushButton* document = nullptr;
    std::array<CassetteSideControls, 2> sides; // side A, side B
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

class CCreateCassette : public QDialog {
    Q_OBJECT
public:
    // cassette: the loaded cassette record, filled on OK (and shown when editing). file: the
    // cassette file, open for editing. cassettePath: its stored path. The file dialogs start
    // in and remember the settings' openfile folders; cassetteVisualFolder is the resolved
    // cassette visual data folder (stored form).
    CCreateCassette(CassetteRecord& cassette, LockedFile& file, const QString& cassettePath,
                    bool isNew, Settings& settings, const QString& cassetteVisualFolder,
                    QWidget* parent = nullptr);

    const CreateCassetteControls& controls() const { return controls_; }
    // A side's audio files in the list's order, in their stored form.
    QStringList audioFiles(int side) const;

    // The buttons' work.
    void AddAudioFiles(int side);
    void RemoveAudioFile(int side);
    void PickCassetteImage();
    void PickCassetteDocument();
    void PickSideImage(int side);
    void PickSideDocument(int side);

    // OK: refused with a warning while a side has no audio file; otherwise the record is
    // filled and written (a failed write is told) and the dialog closes with OK.
    void accept() override;

private:
    void createControls();
    QWidget* createSide(int side);
    void fillFromRecord();
    void appendAudioFile(int side, const QString& stored);
    void fillRecord();
    // A file chosen in an open-file dialog that starts in folder (a stored path; empty for
    // the dialog's own choice), in its stored form; the folder setting, when given, keeps
    // the chosen file's folder.
    std::optional<QString> pickFile(const QString& title, const QString& filter,
                                    QString* folderSetting, const QString& startFolder);

    CassetteRecord& cassette_;
    LockedFile& file_;
    Settings& settings_;
    QString cassetteFolder_; // up to and including the last '\'
    QString cassetteVisualFolder_;
    CreateCassetteControls controls_;
    // The picked pictures and documents, in their stored form.
    QString image_;
    QString document_;
    std::array<QString, 2> sideImages_;
    std::array<QString, 2> sideDocuments_;
};

} // namespace reelhouse

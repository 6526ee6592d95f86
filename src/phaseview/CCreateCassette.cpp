/*
 * Edits a cassette record in a dialog. The constructor builds the controls and, for an existing
 * cassette, copies the record into them. Audio rows show a display path and keep the stored form
 * under kStoredRole; pictures and documents are held as stored strings in members, not in
 * controls. Each pick converts the chosen file with PickedPathForm against cassetteFolder_ and
 * updates the openfile folder settings. Nothing reaches the record until accept, which checks both
 * sides for audio files, copies controls and members back with fillRecord and saves through the
 * locked file.
 */
#include "CCreateCassette.h"

#include "app/Settings.h"
#include "cassette/CassetteFiles.h"
#include "cassette/CassettePaths.h"
#include "platform/LockedFile.h"
#include "platform/Paths.h"
#include "platform/Seams.h"
#include "session/CassetteLoading.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace reelhouse {

// Outside the unnamed namespace, so code that includes the header can use the same warning text.
const QString kEmptySideWarning =
    QStringLiteral("A面B面ともに、少なくともひとつのwavファイルを登録する必要があります．");

namespace {

const QString kNewTitle = QStringLiteral("新規カセットファイルを作成します");
const QString kEditTitle = QStringLiteral("既存のカセットファイルを編集します");
const QString kAudioTitle = QStringLiteral("wavファイルを指定してください");
// Every kind the player plays can be added; "すべてのファイル" is there for that.
const QString kAudioFilter = QStringLiteral("wavファイル (*.wav);;すべてのファイル (*)");
const QString kImageTitle = QStringLiteral("イメージファイルを指定してください");
const QString kImageFilter = QStringLiteral("イメージファイル (*.bmp *.jpg *.jpeg *.png *.gif)");
const QString kDocumentTitle = QStringLiteral("ドキュメントファイルを指定してください");
const QString kDocumentFilter =
    QStringLiteral("ドキュメントファイル (*.txt *.rtf *.doc *.docx);;すべてのファイル (*)");

// Audio rows keep their stored path under this role; the row's text is only its display form.
constexpr int kStoredRole = Qt::UserRole;

// Names compared as a person reads them: runs of digits by their value (tape 2 before tape
// 10), the rest without regard to case.
int CompareNames(QStringView a, QStringView b) {
    // Example: "tape 2" and "Tape 10" match letter by letter without regard to case; the digit
    // runs "2" and "10" then have lengths 1 and 2, so the result is -1.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            QStringView numberA = a.mid(i, endA - i);
            QStringView numberB = b.mid(j, endB - j);
            // Leading zeros are dropped but one digit always stays, so "007" and "7" compare equal
            // and "000" becomes "0". After that, a shorter run is the smaller number, and runs of
            // the same length compare digit by digit.
            while (numberA.size() > 1 && numberA.front() == u'0')
                numberA = numberA.mid(1);
            while (numberB.size() > 1 && numberB.front() == u'0')
                numberB = numberB.mid(1);
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size() ? -1 : 1;
            if (const int order = numberA.compare(numberB))
                return order;
            i = endA;
            j = endB;
            continue;
        }
        if (const int order = a.mid(i, 1).compare(b.mid(j, 1), Qt::CaseInsensitive))
            return order;
        ++i;
        ++j;
    }
    // When one name runs out first, the longer remainder sorts later, so "tape" comes before "tape
    // b"; equal names that differ only in leading zeros leave both remainders empty and give 0.
    return int(a.size() - i) - int(b.size() - j);
}

// Several files picked at once are added in the order of their names, as a side digitised
// into several files is named.
void SortByName(QStringList& paths) {
    // stable_sort keeps files whose names compare equal in the order the dialog returned them.
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return CompareNames(FileNameOf(a), FileNameOf(b)) < 0;
    });
}

QString StartFolder(const QString& stored) {
    // An empty setting gives an empty folder, which leaves the start folder to the file dialog.
    return stored.isEmpty() ? QString() : NativePath(stored);
}

} // namespace

CCreateCassette::CCreateCassette(CassetteRecord& cassette, LockedFile& file,
                                 const QString& cassettePath, bool isNew, Settings& settings,
                                 const QString& cassetteVisualFolder, QWidget* parent)
    : QDialog(parent), cassette_(cassette), file_(file), settings_(settings),
      cassetteFolder_(cassettePath.left(cassettePath.lastIndexOf('\\') + 1)),
      cassetteVisualFolder_(cassetteVisualFolder) {
    setObjectName(QStringLiteral("CCreateCassette"));
    // The controls must exist before fillFromRecord writes into them.
    createControls();
    setWindowTitle(isNew ? kNewTitle : kEditTitle);
    if (!isNew)
        fillFromRecord();
}

void CCreateCassette::createControls() {
    CreateCassetteControls& c = controls_;
    auto* layout = new QVBoxLayout(this);

    auto* cassette = new QGridLayout;
    cassette->addWidget(new QLabel(QStringLiteral("CASSETTE TITLE"), this), 0, 0);
    c.title = new QLineEdit(this);
    cassette->addWidget(c.title, 0, 1, 1, 2);
    c.image = new QPushButton(QStringLiteral("CASSETTE IMAGE"), this);
    c.document = new QPushButton(QStringLiteral("CASSETTE DOCUMENT"), this);
    cassette->addWidget(c.image, 1, 1);
    cassette->addWidget(c.document, 1, 2);
    layout->addLayout(cassette);
    connect(c.image, &QPushButton::clicked, this, &CCreateCassette::PickCassetteImage);
    connect(c.document, &QPushButton::clicked, this, &CCreateCassette::PickCassetteDocument);

    auto* sides = new QHBoxLayout;
    sides->addWidget(createSide(0));
    sides->addWidget(createSide(1));
    layout->addLayout(sides);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    c.ok = new QPushButton(QStringLiteral("OK"), this);
    c.ok->setDefault(true);
    c.cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addWidget(c.ok);
    buttons->addWidget(c.cancel);
    layout->addLayout(buttons);
    connect(c.ok, &QPushButton::clicked, this, &CCreateCassette::accept);
    connect(c.cancel, &QPushButton::clicked, this, &CCreateCassette::reject);
}

QWidget* CCreateCassette::createSide(int side) {
    CassetteSideControls& s = controls_.sides[side];
    auto* box =
        new QGroupBox(side == 0 ? QStringLiteral("SIDE A") : QStringLiteral("SIDE B"), this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("TITLE"), box), 0, 0);
    s.title = new QLineEdit(box);
    grid->addWidget(s.title, 0, 1, 1, 2);
    // Rows stay in the order they were added (never sorted); dragging a row moves it.
    s.audioFiles = new QListWidget(box);
    // Single selection matches RemoveAudioFile, which removes only the current row.
    s.audioFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    s.audioFiles->setDragDropMode(QAbstractItemView::InternalMove);
    s.audioFiles->setDefaultDropAction(Qt::MoveAction);
    grid->addWidget(s.audioFiles, 1, 0, 1, 3);
    s.addAudioFile = new QPushButton(QStringLiteral("ADD AUDIOFILE"), box);
    s.removeAudioFile = new QPushButton(QStringLiteral("REMOVE AUDIOFILE"), box);
    // Disabled until the side has a row; AddAudioFiles, fillFromRecord and RemoveAudioFile keep it
    // in step with the count.
    s.removeAudioFile->setEnabled(false);
    grid->addWidget(s.addAudioFile, 2, 1);
    grid->addWidget(s.removeAudioFile, 2, 2);
    s.image = new QPushButton(QStringLiteral("IMAGE"), box);
    s.document = new QPushButton(QStringLiteral("DOCUMENT"), box);
    grid->addWidget(s.image, 3, 1);
    grid->addWidget(s.document, 3, 2);
    // Each lambda captures the side index, so one set of methods serves both group boxes.
    connect(s.addAudioFile, &QPushButton::clicked, this, [this, side] { AddAudioFiles(side); });
    connect(s.removeAudioFile, &QPushButton::clicked, this,
            [this, side] { RemoveAudioFile(side); });
    connect(s.image, &QPushButton::clicked, this, [this, side] { PickSideImage(side); });
    connect(s.document, &QPushButton::clicked, this, [this, side] { PickSideDocument(side); });
    return box;
}

void CCreateCassette::fillFromRecord() {
    controls_.title->setText(cassette_.title);
    image_ = cassette_.image;
    document_ = cassette_.document;
    for (int side = 0; side < 2; ++side) {
        const CassetteSide& record = cassette_.sides[side];
        CassetteSideControls& s = controls_.sides[side];
        s.title->setText(record.title);
        // Pictures and documents go to members, not controls; fillRecord writes them back
        // unchanged unless a pick method replaced them.
        sideImages_[side] = record.image;
        sideDocuments_[side] = record.document;
        for (const QString& stored : record.audioFiles)
            appendAudioFile(side, stored);
        // When rows are present, the first becomes current so that REMOVE AUDIOFILE has a row to
        // act on.
        if (s.audioFiles->count() > 0) {
            s.audioFiles->setCurrentRow(0);
            s.removeAudioFile->setEnabled(true);
        }
    }
}

void CCreateCassette::appendAudioFile(int side, const QString& stored) {
    auto* row = new QListWidgetItem(DisplayPath(stored));
    // The shown text comes from DisplayPath, but audioFiles reads this stored value, so what is
    // saved never depends on the display form.
    row->setData(kStoredRole, stored);
    // A row is moved by dragging, never dropped onto another.
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    controls_.sides[side].audioFiles->addItem(row);
}

QStringList CCreateCassette::audioFiles(int side) const {
    const QListWidget& list = *controls_.sides[side].audioFiles;
    QStringList files;
    // Rows are read in their current order, so a drag changes the side's playing order in the
    // record.
    for (int row = 0; row < list.count(); ++row)
        files << list.item(row)->data(kStoredRole).toString();
    return files;
}

std::optional<QString> CCreateCassette::pickFile(const QString& title, const QString& filter,
                                                 QString* folderSetting,
                                                 const QString& startFolder) {
    const std::optional<QString> chosen =
        Dialogs().openFile(title, StartFolder(startFolder), filter);
    if (!chosen)
        return std::nullopt;
    const QString stored = StoredPath(*chosen);
    // A null folderSetting leaves every setting as it was, which the Shift case of PickSideImage
    // relies on.
    if (folderSetting)
        *folderSetting = FolderOf(stored);
    return stored;
}

void CCreateCassette::AddAudioFiles(int side) {
    std::optional<QStringList> chosen =
        Dialogs().openFiles(kAudioTitle, StartFolder(settings_.openWav), kAudioFilter);
    // A cancelled dialog and an empty selection both leave the list untouched.
    if (!chosen || chosen->isEmpty())
        return;
    SortByName(*chosen);
    // The remembered folder comes from the first file after sorting.
    settings_.openWav = FolderOf(StoredPath(chosen->first()));
    for (const QString& path : std::as_const(*chosen))
        appendAudioFile(side, PickedPathForm(cassetteFolder_, StoredPath(path)));
    CassetteSideControls& s = controls_.sides[side];
    // The last added row becomes current, and the remove button is enabled for it.
    s.audioFiles->setCurrentRow(s.audioFiles->count() - 1);
    s.removeAudioFile->setEnabled(true);
}

void CCreateCassette::RemoveAudioFile(int side) {
    CassetteSideControls& s = controls_.sides[side];
    const int row = s.audioFiles->currentRow();
    // Nothing is removed unless the current row is also selected.
    if (row < 0 || !s.audioFiles->currentItem()->isSelected())
        return;
    delete s.audioFiles->takeItem(row);
    const int count = s.audioFiles->count();
    // After removal the same position stays current, or the new last row when the last one was
    // removed; removing row 2 of rows 0-2 leaves count 2 and makes row 1 current.
    if (count > 0)
        s.audioFiles->setCurrentRow(std::min(row, count - 1));
    else
        s.removeAudioFile->setEnabled(false);
}

void CCreateCassette::PickCassetteImage() {
    if (auto stored =
            pickFile(kImageTitle, kImageFilter, &settings_.openImage, settings_.openImage))
        image_ = PickedPathForm(cassetteFolder_, *stored);
}

void CCreateCassette::PickCassetteDocument() {
    if (auto stored = pickFile(kDocumentTitle, kDocumentFilter, &settings_.openDocument,
                               settings_.openDocument))
        document_ = PickedPathForm(cassetteFolder_, *stored);
}

void CCreateCassette::PickSideImage(int side) {
    // With Shift the choice starts among the cassette visual data, and the folder the image
    // dialogs remember stays as it was.
    const bool visual = Keys().shiftHeld();
    // Both branches end in PickedSideImageForm, which, unlike the other picks, also gets the
    // visual folder and the defaultCassette setting to form the stored path.
    const auto stored =
        visual ? pickFile(kImageTitle, kImageFilter, nullptr, cassetteVisualFolder_)
               : pickFile(kImageTitle, kImageFilter, &settings_.openImage, settings_.openImage);
    if (stored)
        sideImages_[side] = PickedSideImageForm(cassetteFolder_, *stored, cassetteVisualFolder_,
                                                settings_.defaultCassette);
}

void CCreateCassette::PickSideDocument(int side) {
    if (auto stored = pickFile(kDocumentTitle, kDocumentFilter, &settings_.openDocument,
                               settings_.openDocument))
        sideDocuments_[side] = PickedPathForm(cassetteFolder_, *stored);
}

void CCreateCassette::fillRecord() {
    cassette_.title = controls_.title->text();
    cassette_.image = image_;
    cassette_.document = document_;
    for (int side = 0; side < 2; ++side) {
        CassetteSide& record = cassette_.sides[side];
        record.audioFiles = audioFiles(side);
        record.title = controls_.sides[side].title->text();
        record.image = sideImages_[side];
        record.document = sideDocuments_[side];
    }
}

void CCreateCassette::accept() {
    // Neither side may be empty; after the warning the dialog stays open and nothing is written.
    if (controls_.sides[0].audioFiles->count() == 0 ||
        controls_.sides[1].audioFiles->count() == 0) {
        ShowMessage(kEmptySideWarning);
        return;
    }
    // The record is filled before saving, so the caller's record holds the edits even when the
    // write fails, and after that message the dialog still closes with OK.
    fillRecord();
    // The whole file is replaced: a crash while writing leaves the old content or the new one.
    const CassetteRecord& cassette = cassette_;
    if (!file_.save([&](QIODevice& out) { return WriteCassetteFile(out, cassette); }))
        ShowMessage(kWriteFailureMessage);
    QDialog::accept();
}

} // namespace reelhouse

/*
 * Builds every control of the phase view's form at fixed pixel places in one pass.
 * CreatePhaseViewControls runs one creator per part: the always-visible top, then the commands,
 * cassette, index and editor-keys groups. Each creator stores its widgets in PhaseViewControls
 * and, for a group, lists them in that group's vector. The small helpers give each widget an
 * object name and geometry, and every widget is a child of the view or of a group box, so Qt
 * deletes them with it. createEditorKeys reuses buttons made by createIndexGroup, so the index
 * group must be created first.
 */
#include "PhaseViewControls.h"

#include "phaseview/PhaseViewLayout.h"

#include <QGroupBox>
#include <QStyle>

namespace reelhouse {
namespace {

// Rows of the lower half of the form.
constexpr int kLeft = 12;
// Right edge of the form. Full-width controls take kRight - kLeft = 861 pixels.
constexpr int kRight = 873;
constexpr int kMiddle = 297;
constexpr int kTimeRow = 368;
constexpr int kButtonRow = 430;
// The slider rows and the editor rows both start at y 482, so the commands group and the index
// group overlap in the same band of the form.
constexpr int kFirstSliderRow = 482;
// Slider rows sit at y 482, 522 and 562.
constexpr int kSliderRowStep = 40;
constexpr int kEditorRow = 482;
// Editor rows sit at y 482, 514, 546 and 578.
constexpr int kEditorRowStep = 32;
constexpr int kCommonPathRow = 630;
constexpr int kLinksLeft = 631;

// Returns the same concrete type it was given, so callers keep a QLabel*, a QSlider* and so on
// without casting.
template <typename Widget> Widget* place(Widget* widget, const QString& name, QRect rect) {
    widget->setObjectName(name);
    widget->setGeometry(rect);
    return widget;
}

QLabel* caption(QWidget& view, const QString& text, const QString& name, QRect rect) {
    auto* label = place(new QLabel(text, &view), name, rect);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLabel* valueText(QWidget& view, const QString& name, QRect rect,
                  Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = place(new QLabel(&view), name, rect);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // The sunken panel frame sets a shown value apart from the plain captions beside it.
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return label;
}

QLineEdit* readOnlyField(QWidget& view, const QString& name, QRect rect) {
    auto* field = place(new QLineEdit(&view), name, rect);
    field->setReadOnly(true);
    return field;
}

QPushButton* button(QWidget& view, const QString& text, const QString& name, QRect rect) {
    auto* pushButton = place(new QPushButton(text, &view), name, rect);
    // Turning off auto-default keeps the button from becoming the default button that Enter
    // presses.
    pushButton->setAutoDefault(false);
    return pushButton;
}

QSlider* slider(QWidget& view, const QString& name, QRect rect, int minimum, int maximum) {
    auto* horizontal = place(new QSlider(Qt::Horizontal, &view), name, rect);
    horizontal->setRange(minimum, maximum);
    return horizontal;
}

QButtonGroup* radioGroup(QWidget& owner, const std::vector<QRadioButton*>& buttons) {
    auto* group = new QButtonGroup(&owner);
    // Ids follow the vector's order. For example, the side group gets A = 0 and B = 1, and the
    // channel group gets STEREO = 0, MONO = 1 and CHANGE = 2.
    for (int id = 0; id < int(buttons.size()); ++id)
        group->addButton(buttons[id], id);
    return group;
}

void createAlwaysVisible(QWidget& view, PhaseViewControls& c) {
    c.cassetteTitleCaption =
        caption(view, "CASSETTE TITLE", "cassetteTitleCaption", {kLeft, 6, 275, 19});
    c.cassetteTitle = readOnlyField(view, "cassetteTitle", {kLeft, 27, 275, 23});
    c.selectSideCaption = caption(view, "SELECT SIDE", "selectSideCaption", {kLeft, 60, 100, 22});
    c.sideA = place(new QRadioButton("A", &view), "sideA", {120, 60, 60, 22});
    c.sideB = place(new QRadioButton("B", &view), "sideB", {185, 60, 60, 22});
    c.sides = radioGroup(view, {c.sideA, c.sideB});
    c.sideTitleCaption = caption(view, "SIDE TITLE", "sideTitleCaption", {kLeft, 88, 275, 19});
    c.sideTitle = readOnlyField(view, "sideTitle", {kLeft, 107, 275, 23});
    c.audioFilesCaption = caption(view, "AUDIO FILES", "audioFilesCaption", {kLeft, 138, 275, 19});
    c.audioFiles = place(new QListWidget(&view), "audioFiles", {kLeft, 157, 275, 195});
    c.audioFiles->setSelectionMode(QAbstractItemView::SingleSelection);

    c.timeCaption = caption(view, "TIME", "timeCaption", {kLeft, kTimeRow, 44, 22});
    c.timeLabel = valueText(view, "timeLabel", {58, kTimeRow, 100, 22});
    // Spans the full form width just below the TIME row, from y 390 to 422. The range of 0 to 100
    // is set right after creation.
    c.timeSlider =
        place(new CTimeSlider(&view), "timeSlider", {kLeft, kTimeRow + 22, kRight - kLeft, 32});
    c.timeSlider->setRange(0, 100);

    const int width = 90;
    const int gap = 6;
    // Each slot is 96 pixels wide (a 90-pixel button plus a 6-pixel gap). Slot 0 starts at x 12
    // and slot 8 at x 780, ending at 870, inside kRight.
    auto rowButton = [&](int slot, const QString& text, const char* name) {
        return button(view, text, name, {kLeft + slot * (width + gap), kButtonRow, width, 32});
    };
    c.skipBack = {rowButton(0, "<< 3 min", "skipBack3min"),
                  rowButton(1, "< 30 sec", "skipBack30sec"),
                  rowButton(2, "< 5 sec", "skipBack5sec")};
    c.rewind = rowButton(3, "REWIND", "rewind");
    c.stop = rowButton(4, "STOP", "stop");
    c.play = rowButton(5, "PLAY", "play");
    c.skipForward = {rowButton(6, "5 sec >", "skipForward5sec"),
                     rowButton(7, "30 sec >", "skipForward30sec"),
                     rowButton(8, "3 min >>", "skipForward3min")};
}

// One row of VOLUME, PITCH or BALANCE: caption, slider, value, reset and write buttons.
struct SliderRow {
    QLabel* caption;
    QSlider* slider;
    QLabel* value;
    QPushButton* reset;
    QPushButton* write;
};

SliderRow sliderRow(QWidget& view, int row, const QString& name, const QString& resetText,
                    int minimum, int maximum) {
    // Rows are counted from 0; for example, BALANCE as row 2 lands at y 482 + 2 × 40 = 562.
    const int y = kFirstSliderRow + row * kSliderRowStep;
    // Object names are the lowercased row name plus a suffix, for example "volumeSlider" or
    // "pitchWrite".
    auto named = [&](const char* suffix) { return name.toLower() + QLatin1String(suffix); };
    SliderRow result;
    result.caption = caption(view, name, named("Caption"), {kLeft, y, 80, 30});
    result.slider = slider(view, named("Slider"), {96, y, 470, 30}, minimum, maximum);
    result.value = valueText(view, named("Value"), {574, y + 3, 60, 24}, Qt::AlignRight);
    // A CENTER button gets the suffix "Center" (for example "balanceCenter"); every other reset
    // button gets "Reset".
    result.reset = button(view, resetText, named(resetText == "CENTER" ? "Center" : "Reset"),
                          {642, y, 112, 30});
    result.write = button(view, "WRITE", named("Write"), {761, y, 112, 30});
    return result;
}

void createCommandsGroup(QWidget& view, PhaseViewControls& c) {
    c.commandsList = place(new QTreeWidget(&view), "commandsList", layout::kIndexListTesting);
    SetUpReportList(*c.commandsList, kCommandColumns, {75, 75, 60});
    // Right-aligns the TIME and VALUE headers (columns 0 and 2), leaving FUNCTION left-aligned.
    c.commandsList->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    c.commandsList->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);

    c.writeBeginning = button(view, "WRITE BEGINNING", "writeBeginning", {kMiddle, 190, 120, 28});
    c.resetBeginning = button(view, "RESET BEGINNING", "resetBeginning", {421, 190, 120, 28});
    c.beginningLabel = valueText(view, "beginningLabel", {545, 192, 72, 24}, Qt::AlignRight);
    c.writeEnd = button(view, "WRITE END", "writeEnd", {kMiddle, 224, 120, 28});
    c.resetEnd = button(view, "RESET END", "resetEnd", {421, 224, 120, 28});
    c.endLabel = valueText(view, "endLabel", {545, 226, 72, 24}, Qt::AlignRight);

    // Volume runs from -3000 to 0, pitch from -400 to 400, and balance from -6000 to 6000. The
    // reset text also picks the button's object name.
    const SliderRow volume = sliderRow(view, 0, "VOLUME", "RESET", -3000, 0);
    const SliderRow pitch = sliderRow(view, 1, "PITCH", "RESET", -400, 400);
    const SliderRow balance = sliderRow(view, 2, "BALANCE", "CENTER", -6000, 6000);
    c.volumeCaption = volume.caption;
    c.volumeSlider = volume.slider;
    c.volumeValue = volume.value;
    c.volumeReset = volume.reset;
    c.volumeWrite = volume.write;
    c.pitchCaption = pitch.caption;
    c.pitchSlider = pitch.slider;
    c.pitchValue = pitch.value;
    c.pitchReset = pitch.reset;
    c.pitchWrite = pitch.write;
    c.balanceCaption = balance.caption;
    c.balanceSlider = balance.slider;
    c.balanceValue = balance.value;
    c.balanceCenter = balance.reset;
    c.balanceWrite = balance.write;
    // With these steps, volume takes 30 single steps across its range and balance takes 20. Pitch
    // keeps the slider's default step.
    c.volumeSlider->setSingleStep(100);
    c.balanceSlider->setSingleStep(600);

    // The box has no title, so its radio buttons sit at y 10 inside it. Their coordinates are
    // relative to the box because the box is their parent.
    auto* box = place(new QGroupBox(&view), "channelBox", {kMiddle, 262, 320, 44});
    c.channelBox = box;
    c.stereo = place(new QRadioButton("STEREO", box), "stereo", {14, 10, 96, 26});
    c.mono = place(new QRadioButton("MONO", box), "mono", {116, 10, 90, 26});
    c.change = place(new QRadioButton("CHANGE", box), "change", {212, 10, 100, 26});
    c.channels = radioGroup(*box, {c.stereo, c.mono, c.change});

    // The channel radio buttons are not listed because they are children of channelBox and show
    // and hide with it.
    c.commandsGroup = {c.commandsList,  c.writeBeginning, c.resetBeginning, c.beginningLabel,
                       c.writeEnd,      c.resetEnd,       c.endLabel,       c.volumeCaption,
                       c.volumeSlider,  c.volumeValue,    c.volumeReset,    c.volumeWrite,
                       c.pitchCaption,  c.pitchSlider,    c.pitchValue,     c.pitchReset,
                       c.pitchWrite,    c.balanceCaption, c.balanceSlider,  c.balanceValue,
                       c.balanceCenter, c.balanceWrite,   c.channelBox};
}

void createCassetteGroup(QWidget& view, PhaseViewControls& c) {
    c.cassetteFileNameCaption =
        caption(view, "CASSETTEFILE NAME", "cassetteFileNameCaption", {kMiddle, 6, 320, 19});
    c.cassetteFileName = readOnlyField(view, "cassetteFileName", {kMiddle, 27, 320, 23});
    c.cassetteImage = button(view, "CASSETTE IMAGE", "cassetteImage", {kMiddle, 58, 156, 28});
    c.cassetteDocument = button(view, "CASSETTE DOCUMENT", "cassetteDocument", {461, 58, 156, 28});
    c.sideImage = button(view, "SIDE IMAGE", "sideImage", {kMiddle, 92, 156, 28});
    c.sideDocument = button(view, "SIDE DOCUMENT", "sideDocument", {461, 92, 156, 28});
    // This box has a title, so its buttons sit lower, at y 24, below the title.
    auto* box = place(new QGroupBox("REVERSE MODE", &view), "reverseBox", {kMiddle, 126, 320, 56});
    c.reverseBox = box;
    c.reverseAB = place(new QRadioButton("A / B", box), "reverseAB", {14, 24, 90, 24});
    c.reverseAtoB = place(new QRadioButton("A to B", box), "reverseAtoB", {116, 24, 90, 24});
    c.reverseCont = place(new QRadioButton("CONT", box), "reverseCont", {218, 24, 90, 24});
    c.reverse = radioGroup(*box, {c.reverseAB, c.reverseAtoB, c.reverseCont});

    c.cassetteGroup = {c.cassetteFileNameCaption,
                       c.cassetteFileName,
                       c.cassetteImage,
                       c.cassetteDocument,
                       c.reverseBox,
                       c.sideImage,
                       c.sideDocument};
}

void createIndexGroup(QWidget& view, PhaseViewControls& c) {
    c.indexList = place(new CTTNReportList(400, &view), "indexList", layout::kIndexListIndexing);
    // The model is a child of the list, so it is deleted along with the list. It starts with no
    // items until SetItems is called.
    c.indexModel = new IndexListModel(c.indexList);
    c.indexList->setModel(c.indexModel);
    // Seven widths, one for each of the seven index columns.
    SetUpReportList(*c.indexList, {60, 100, 100, 70, 70, 100, 50});

    auto editorRow = [](int row) { return kEditorRow + row * kEditorRowStep; };
    c.artistCaption = caption(view, "ARTIST", "artistCaption", {kLeft, editorRow(0), 60, 23});
    c.artist = place(new QLineEdit(&view), "artist",
                     {76, editorRow(0), layout::kNoteWidthEditing, layout::kFieldHeight});
    c.titleCaption = caption(view, "TITLE", "titleCaption", {kLeft, editorRow(1), 60, 23});
    c.title = place(new QLineEdit(&view), "title",
                    {76, editorRow(1), layout::kNoteWidthEditing, layout::kFieldHeight});
    c.noteCaption = caption(view, "NOTE", "noteCaption", {kLeft, editorRow(2), 60, 23});
    c.note = place(new QLineEdit(&view), "note",
                   {76, editorRow(2), layout::kNoteWidthEditing, layout::kFieldHeight});
    // The choice row is editorRow(3) + 2 = 580, two pixels lower so the 24-pixel combo boxes line
    // up with the 23-pixel fields above.
    const int choiceRow = editorRow(3) + 2;
    c.channelsCaption = caption(view, "CHANNELS", "channelsCaption", {kLeft, choiceRow, 72, 24});
    c.channelsChoice = place(new QComboBox(&view), "channelsChoice", {86, choiceRow, 104, 24});
    c.channelsChoice->addItems({"STEREO", "MONO", ""});
    c.stateCaption = caption(view, "STATE", "stateCaption", {200, choiceRow, 52, 24});
    c.stateChoice = place(new QComboBox(&view), "stateChoice", {254, choiceRow, 115, 24});
    c.stateChoice->addItems(
        {"GOOD", "HI-FI", "NORMAL", "AVERAGE", "PARTIAL", "BAD", "INFERIOR", ""});

    c.linksCaption = caption(view, "LINKS", "linksCaption", {kLinksLeft, kEditorRow, 242, 19});
    // The links list starts 21 pixels below its caption and is kRight - kLinksLeft = 242 pixels
    // wide, the same width as the locator buttons to its left.
    c.linksList = place(new CTTNItemList(750, &view), "linksList",
                        {kLinksLeft, kEditorRow + 21, kRight - kLinksLeft, 104});
    SetUpReportList(*c.linksList, {QString()}, {});
    c.linksList->setHeaderHidden(true);
    c.linksList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The column fills the list's inner width: the widget width minus both frames minus the scroll
    // bar's width. Because the vertical scroll bar is always on, this width does not change when
    // rows are added.
    c.linksList->setColumnWidth(0,
                                c.linksList->width() - 2 * c.linksList->frameWidth() -
                                    c.linksList->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    // The locator buttons sit on editor rows 1 and 2, at y 514 and 546.
    c.writeLocator = button(view, ">> WRITE LOCATOR", "writeLocator", {379, editorRow(1), 242, 25});
    c.cancelLocator =
        button(view, ">> CANCEL LOCATOR", "cancelLocator", {379, editorRow(2), 242, 25});
    c.commonPathCaption =
        caption(view, "COMMON PATH", "commonPathCaption", {kLeft, kCommonPathRow, 100, 23});
    c.commonPath = readOnlyField(view, "commonPath", {116, kCommonPathRow, 713, 23});
    // Starts one pixel above the field and is two pixels taller. It ends at 835 + 38 = 873, which
    // is kRight.
    c.chooseCommonPath = button(view, "...", "chooseCommonPath", {835, kCommonPathRow - 1, 38, 25});

    c.indexGroup = {c.indexList,      c.artistCaption,   c.artist,        c.titleCaption,
                    c.title,          c.noteCaption,     c.note,          c.channelsCaption,
                    c.channelsChoice, c.stateCaption,    c.stateChoice,   c.linksCaption,
                    c.linksList,      c.writeLocator,    c.cancelLocator, c.commonPathCaption,
                    c.commonPath,     c.chooseCommonPath};
}

void createEditorKeys(QWidget& view, PhaseViewControls& c) {
    c.newLocator = button(view, "NEW LOCATOR >>", "newLocator", {379, kEditorRow - 1, 130, 25});
    c.locatorTime = valueText(view, "locatorTime", {515, kEditorRow, 106, 23}, Qt::AlignRight);
    // writeLocator and cancelLocator also belong to indexGroup, so both groups' layouts act on
    // these two buttons.
    c.editorKeysGroup = {c.newLocator, c.locatorTime, c.writeLocator, c.cancelLocator};
}

} // namespace

PhaseViewControls CreatePhaseViewControls(QWidget& view) {
    PhaseViewControls controls;
    createAlwaysVisible(view, controls);
    createCommandsGroup(view, controls);
    createCassetteGroup(view, controls);
    createIndexGroup(view, controls);
    // Must run after createIndexGroup, because createEditorKeys reads writeLocator and
    // cancelLocator, which that function creates.
    createEditorKeys(view, controls);
    return controls;
}

} // namespace reelhouse

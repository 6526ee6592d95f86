// The controls of the phase view's form, created with their captions and places, grouped as
// the work phases show and hide them. Plain widgets; what they do is CMainFrameView's business.
#pragma once

#include "phaseview/CTTNListCtrl.h"
#include "phaseview/CTimeSlider.h"
#include "phaseview/IndexListModel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <vector>

namespace reelhouse {

struct PhaseViewControls {
    // Always visible.
    QLabel* cassetteTitleCaption;
    QLineEdit* cassetteTitle;
    QLabel* selectSideCaption;
    QRadioButton* sideA;
    QRadioButton* sideB;
    QButtonGroup* sides;
    QLabel* sideTitleCaption;
    QLineEdit* sideTitle;
    QLabel* audioFilesCaption;
    QListWidget* audioFiles; // each row keeps its stored path in Qt::UserRole
    QLabel* timeCaption;
    QLabel* timeLabel;
    CTimeSlider* timeSlider;
    // "<< 3 min", "< 30 sec", "< 5 sec", then "5 sec >", "30 sec >", "3 min >>".
    std::array<QPushButton*, 3> skipBack;
    std::array<QPushButton*, 3> skipForward;
    QPushButton* rewind;
    QPushButton* stop;
    QPushButton* play;

    // Commands group (PitchAdjust).
    QTreeWidget* commandsList;
    QPushButton* writeBeginning;
    QPushButton* resetBeginning;
    QLabel* beginningLabel;
    QPushButton* writeEnd;
    QPushButton* resetEnd;
    QLabel* endLabel;
    QLabel* volumeCaption;
    QSlider* volumeSlider;
    QLabel* volumeValue;
    QPushButton* volumeReset;
    QPushButton* volumeWrite;
    QLabel* pitchCaption;
    QSlider* pitchSlider;
    QLabel* pitchValue;
    QPushButton* pitchReset;
    QPushButton* pitchWrite;
    QLabel* balanceCaption;
    QSlider* balanceSlider;
    QLabel* balanceValue;
    QPushButton* balanceCenter;
    QPushButton* balanceWrite;
    QWidget* channelBox;
    QRadioButton* stereo;
    QRadioButton* mono;
    QRadioButton* change;
    QButtonGroup* channels;

    // Cassette group.
    QLabel* cassetteFileNameCaption;
    QLineEdit* cassetteFileName;
    QPushButton* cassetteImage;
    QPushButton* cassetteDocument;
    QWidget* reverseBox;
    QRadioButton* reverseAB;
    QRadioButton* reverseAtoB;
    QRadioButton* reverseCont;
    QButtonGroup* reverse;
    QPushButton* sideImage;
    QPushButton* sideDocument;

    // Index group.
    CTTNReportList* indexList;
    IndexListModel* indexModel; // the index list's rows, over the loaded index
    QLabel* artistCaption;
    QLineEdit* artist;
    QLabel* titleCaption;
    QLineEdit* title;
    QLabel* noteCaption;
    QLineEdit* note;
    QLabel* channelsCaption;
    QComboBox* channelsChoice;
    QLabel* stateCaption;
    QComboBox* stateChoice;
    QLabel* linksCaption;
    CTTNItemList* linksList;
    QPushButton* writeLocator;
    QPushButton* cancelLocator;
    QLabel* commonPathCaption;
    QLineEdit* commonPath;
    QPushButton* chooseCommonPath;

    // Editor keys group (IndexCreation).
    QPushButton* newLocator;
    QLabel* locatorTime;

    // The groups in the order a phase layout applies them.
    std::vector<QWidget*> commandsGroup;
    std::vector<QWidget*> cassetteGroup;
    std::vector<QWidget*> indexGroup;
    std::vector<QWidget*> editorKeysGroup;
};

// Creates every control as a child of view, with its caption, object name and place.
PhaseViewControls CreatePhaseViewControls(QWidget& view);

// Commands list columns.
inline const QStringList kCommandColumns{"TIME", "FUNCTION", "VALUE"};

} // namespace reelhouse

// Sound correction: the dialog that moves the equaliser's centre frequency, gain and bandwidth
// while the current file plays, and the menu command that opens it for the files it suits.
#pragma once

#include "audio/PlaybackGraph.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace reelhouse {

class CReelhouseApp;
class Transport;

// The slider ranges of the three settings.
inline constexpr int kCenterMinimum = 632193;  // 2^(x / 100000) = 80 Hz
inline constexpr int kCenterMaximum = 1396570; // about 16 kHz
inline constexpr int kGainLimit = 15;          // -15 ... 15 dB
inline constexpr int kBandwidthMinimum = 1;    // semitones
inline constexpr int kBandwidthMaximum = 36;   // three octaves

// What the status label shows for an ApplyEqualizer result: 0 "×", 1 "FALSE", 2 "OK".
QString EqualizerResultText(int result);

class CEqualization : public QDialog {
    Q_OBJECT
public:
    // settings: the program's equaliser settings, changed live and kept on OK.
    CEqualization(EqualizerSettings& settings, PlaybackGraph& graph, Transport& transport,
                  QWidget* parent = nullptr);

    QSlider* centerSlider() const { return center_; }
    QSlider* gainSlider() const { return gain_; }
    QSlider* bandwidthSlider() const { return bandwidth_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // A slider's notification: its position becomes its setting, and the graph hears it.
    void OnSliderMoved(QSlider* slider);

    // キャンセル and Escape: the settings and the sound as they were when the dialog opened.
    void reject() override;

private:
    QSlider* addSlider(int minimum, int maximum, int value);

    EqualizerSettings& settings_;
    const EqualizerSettings opened_;
    PlaybackGraph& graph_;
    QSlider* center_ = nullptr;
    QSlider* gain_ = nullptr;
    QSlider* bandwidth_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The menu 初期値 > 音質補正...: refuses without a readable graph, for AC3 and for files played
// by automatic rendering; otherwise runs the dialog.
void OpenSoundCorrection(CReelhouseApp& app, QWidget* parent);

extern const QString kSoundCorrectionNoCassette;
extern const QString kSoundCorrectionAc3;
extern const QString kSoundCorrectionOther;

} // namespace reelhouse

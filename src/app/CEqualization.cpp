/*
 * Runs the sound-correction dialog, in which three sliders edit the equaliser settings live. The
 * settings are held by reference, and a copy taken when the dialog opens is kept for restoring.
 * Each slider notification writes its value into the settings, applies them to the playback graph
 * and shows the result code as text. OK keeps the live values. Cancel and Escape copy back the
 * opening values and apply them again. OpenSoundCorrection opens the dialog only when a graph is
 * readable and the file kind is neither AC3 nor other.
 */
#include "CEqualization.h"

#include "app/CReelhouseApp.h"
#include "platform/Seams.h"
#include "session/Transport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace reelhouse {

// Shown by OpenSoundCorrection when no graph is readable, before any check of the file kind.
const QString kSoundCorrectionNoCassette = QStringLiteral(
    "カセットファイルが読み込まれていません．音質補正に使うオーディオファイルが登録さ"
    "れたカセットファイルを読み込んでください．");
// Shown for AC3 files, which this program plays without sound correction.
const QString kSoundCorrectionAc3 =
    QStringLiteral("現在読み込まれている音声ファイルの種類（ac3）は、このソフトでは音質補正なしで扱"
                   "います．音質補正はwavファイル等にたいして行います．");
const QString kSoundCorrectionOther = QStringLiteral(
    "現在読み込まれている音声（または動画）ファイルの種類は、このソフトでは単純な再生"
    "だけを試みます．音質補正はwavファイル等にたいして行います．");

namespace {

const QString kExplanation = QStringLiteral(
    "カセットデッキからのアナログ出力の音と、それをデジタル化したWAVファイルを再生した"
    "時の音の差異を補正します．\nスライダーつまみを動かしてから微妙に時間をおいて結果"
    "が出るのでご注意ください．");

// Vertical centring is always added to the horizontal alignment given, so captions line up with
// the sliders in each row.
QLabel* Caption(const QString& text, QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

// Any value other than 1 or 2, including 0 and negative codes, shows "×".
QString EqualizerResultText(int result) {
    switch (result) {
    case 1:
        return QStringLiteral("FALSE");
    case 2:
        return QStringLiteral("OK");
    default:
        return QStringLiteral("×");
    }
}

CEqualization::CEqualization(EqualizerSettings& settings, PlaybackGraph& graph,
                             Transport& transport, QWidget* parent)
    : QDialog(parent), settings_(settings), opened_(settings), graph_(graph) {
    setObjectName(QStringLiteral("CEqualization"));
    setWindowTitle(QStringLiteral("音質補正"));
    auto* explanation = new QLabel(kExplanation, this);
    explanation->setWordWrap(true);

    center_ = addSlider(kCenterMinimum, kCenterMaximum, settings.center);
    center_->setObjectName(QStringLiteral("center"));
    gain_ = addSlider(-kGainLimit, kGainLimit, settings.gain);
    gain_->setObjectName(QStringLiteral("gain"));
    gain_->setTickPosition(QSlider::TicksBelow);
    // With a range of -15 to 15, ticks every 15 fall at both ends and at 0, under the "0" caption
    // placed in the slider column of row 2.
    gain_->setTickInterval(kGainLimit);
    bandwidth_ = addSlider(kBandwidthMinimum, kBandwidthMaximum, settings.bandwidth);
    bandwidth_->setObjectName(QStringLiteral("bandwidth"));

    auto* sliders = new QGridLayout;
    auto addRow = [&](int row, const QString& caption, const QString& low, QSlider* slider,
                      const QString& high) {
        sliders->addWidget(Caption(caption, this), row, 0);
        sliders->addWidget(Caption(low, this, Qt::AlignRight), row, 1);
        sliders->addWidget(slider, row, 2);
        sliders->addWidget(Caption(high, this), row, 3);
    };
    addRow(0, QStringLiteral("中心周波数"), QStringLiteral("80Hz"), center_,
           QStringLiteral("16kHz"));
    addRow(1, QStringLiteral("ゲイン"), QStringLiteral("-"), gain_, QStringLiteral("+"));
    // The gain's middle mark "0" under the slider's centre tick.
    sliders->addWidget(Caption(QStringLiteral("0"), this, Qt::AlignHCenter), 2, 2);
    addRow(3, QStringLiteral("帯域幅"), QStringLiteral("min"), bandwidth_, QStringLiteral("3oct"));

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setMinimumWidth(60);
    stop_ = new QPushButton(QStringLiteral("STOP"), this);
    play_ = new QPushButton(QStringLiteral("PLAY"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    // Only OK is the default button, so Enter accepts and keeps the current settings.
    for (QPushButton* button : {stop_, play_, cancel_})
        button->setAutoDefault(false);
    ok_->setDefault(true);
    // The transport is captured by reference and must outlive the dialog.
    connect(play_, &QPushButton::clicked, this, [&transport] { transport.Play(); });
    connect(stop_, &QPushButton::clicked, this, [&transport] { transport.Stop(); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &CEqualization::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_);
    buttons->addStretch();
    buttons->addWidget(stop_);
    buttons->addWidget(play_);
    buttons->addSpacing(24);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(sliders);
    layout->addLayout(buttons);
    setMinimumWidth(520);
}

QSlider* CEqualization::addSlider(int minimum, int maximum, int value) {
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(minimum, maximum);
    // The value is set before the signals are connected, so building the dialog does not apply the
    // equaliser.
    slider->setValue(value);
    slider->setMinimumWidth(300);
    // Every notification counts, the end of a drag included.
    connect(slider, &QSlider::valueChanged, this, [this, slider] { OnSliderMoved(slider); });
    // A release after a drag applies the same value a second time, which the graph must accept.
    connect(slider, &QSlider::sliderReleased, this, [this, slider] { OnSliderMoved(slider); });
    return slider;
}

void CEqualization::OnSliderMoved(QSlider* slider) {
    // A slider other than the three changes no setting, but the current settings are still applied
    // and the status updated.
    if (slider == center_)
        settings_.center = slider->value();
    else if (slider == gain_)
        settings_.gain = slider->value();
    else if (slider == bandwidth_)
        settings_.bandwidth = slider->value();
    status_->setText(EqualizerResultText(graph_.ApplyEqualizer(settings_)));
}

void CEqualization::reject() {
    settings_ = opened_;
    // Reapplies the restored values so the sound matches the settings again; the result code is
    // ignored.
    graph_.ApplyEqualizer(settings_);
    QDialog::reject();
}

void OpenSoundCorrection(CReelhouseApp& app, QWidget* parent) {
    LoadedState& state = app.state();
    if (!state.graphReadable()) {
        ShowMessage(kSoundCorrectionNoCassette, MessageIcon::Information);
        return;
    }
    // Any kind other than AC3 or other falls through to the dialog.
    switch (AudioFileKind(state.graph.fileKind())) {
    case AudioFileKind::Ac3:
        ShowMessage(kSoundCorrectionAc3, MessageIcon::Information);
        return;
    case AudioFileKind::Other:
        ShowMessage(kSoundCorrectionOther, MessageIcon::Information);
        return;
    default:
        break;
    }
    // Runs modally on the stack, so the graph and transport references stay valid for the dialog's
    // whole life.
    CEqualization dialog(state.settings.equalizer, state.graph, app.transport(), parent);
    Dialogs().exec(dialog);
}

} // namespace reelhouse

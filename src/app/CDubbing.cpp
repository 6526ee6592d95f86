/*
 * Runs the dubbing dialog, which records playback into a WAV file chosen by the user. StartDubbing
 * builds the recording graph, runs it, registers the dialog with the app and starts the transport,
 * either at once or after a lead silence. FinishDubbing waits a tail time and then closes. Cancel,
 * Escape, the destructor and StopForCloseDown all go through endRecording, which stops the shared
 * timer, detaches the playback tap, stops the graph and unregisters the dialog. The one
 * single-shot timer wait_ is reconnected for each use, so a pending lead or tail callback never
 * runs twice.
 */
#include "CDubbing.h"

#include "app/CMainFrame.h"
#include "app/CReelhouseApp.h"
#include "platform/Seams.h"
#include "session/Transport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace reelhouse {

const QString kDubbingExplanation = QStringLiteral(
    "再生したままをファイル化します．再生中にPCで他の音が鳴るとそれも録音します．再生が終了すると"
    "自動的にダビングも終了します．\n\nコントロールパネルの「サウンド」のオーディオ録音デバイスにス"
    "テレオミキサー（別名称のことも有）が存在し、それが既定のデバイスになっている必要があります．\n"
    "\n同梱のWavDest.dllがレジストリに登録されている必要があります．");

namespace {

const QString kWavFilter = QStringLiteral("wavファイル (*.wav)");

} // namespace

// Returns an empty string for DubbingBuildError::None.
QString DubbingBuildMessage(DubbingBuildError error) {
    switch (error) {
    case DubbingBuildError::Graph:
        return QStringLiteral("ダビングの準備に失敗しました．\n（DirectShow Graph構築の失敗）");
    case DubbingBuildError::CaptureDevice:
        return QStringLiteral(
            "ダビングの準備に失敗しました．\n（オーディオキャプチャデバイス取得の失敗）");
    case DubbingBuildError::Writer:
        return QStringLiteral("ダビングの準備に失敗しました．\n（WavDestなどのfilter追加の失敗）");
    case DubbingBuildError::Connection:
        return QStringLiteral("ダビングの準備に失敗しました．\n（filter接続の失敗）");
    case DubbingBuildError::None:
        break;
    }
    return QString();
}

// The shutdown box is not part of DubbingSettings, so it always opens unchecked.
CDubbing::CDubbing(CReelhouseApp& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName(QStringLiteral("CDubbing"));
    setWindowTitle(QStringLiteral("注文の多いダビング屋さん"));
    auto* explanation = new QLabel(kDubbingExplanation, this);
    explanation->setWordWrap(true);
    levelMax_ = new QCheckBox(QStringLiteral("録音レベルを最大にする"), this);
    interval_ = new QCheckBox(QStringLiteral("再生の前後に1秒の余白を設ける"), this);
    direct_ =
        new QCheckBox(QStringLiteral("再生音を直接録音する（サウンドサーバーを経由しない）"), this);
    shutdown_ =
        new QCheckBox(QStringLiteral("ダビング終了後にコンピュータをシャットダウンする"), this);
    start_ = new QPushButton(
        QStringLiteral("書き出すファイルの場所と名前を\n指定してからダビング開始"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    // Cancel is the default button and start is not, so Enter cancels rather than opening the file
    // chooser.
    start_->setAutoDefault(false);
    cancel_->setDefault(true);
    connect(start_, &QPushButton::clicked, this, &CDubbing::StartDubbing);
    connect(cancel_, &QPushButton::clicked, this, &CDubbing::CancelDubbing);

    const DubbingSettings settings = ReadDubbingSettings(app_.settingsFile());
    levelMax_->setChecked(settings.levelMax != 0);
    interval_->setChecked(settings.interval != 0);
    direct_->setChecked(settings.direct != 0);

    wait_.setSingleShot(true);
    wait_.setTimerType(Qt::PreciseTimer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{levelMax_, interval_, direct_, shutdown_, start_, cancel_})
        layout->addWidget(widget);
    setMinimumWidth(480);
}

CDubbing::~CDubbing() {
    // However the dialog goes, a recording still running ends with a complete file.
    StopForCloseDown();
}

// Maps each checked box to 1 and each unchecked box to 0, in the order levelMax, interval, direct.
DubbingSettings CDubbing::readBoxes() const {
    return {levelMax_->isChecked() ? 1 : 0, interval_->isChecked() ? 1 : 0,
            direct_->isChecked() ? 1 : 0};
}

void CDubbing::storeSettings() {
    WriteDubbingSettings(app_.settingsFile(), readBoxes());
}

void CDubbing::StartDubbing() {
    // A second click while recording is ignored; start is disabled by then, but the method is also
    // public.
    if (graph_.running())
        return;
    const DubbingSettings settings = readBoxes();
    std::optional<QString> chosen = Dialogs().saveFile(QString(), QString(), kWavFilter);
    if (chosen && !chosen->isEmpty()) {
        QString path = *chosen;
        // Only an empty suffix gets one: "take" becomes "take.wav", while "take.mp3" is kept as it
        // is.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".wav");
        if (QFileInfo::exists(path))
            QFile::remove(path);
        const DubbingBuildError error =
            settings.direct ? graph_.BuildDirect(path) : graph_.Build(path, settings.levelMax);
        if (error != DubbingBuildError::None) {
            ShowMessage(DubbingBuildMessage(error));
        } else {
            // Shutdown and cancel stay enabled, so the user can still change the shutdown choice
            // or cancel during a recording.
            for (QWidget* widget :
                 std::initializer_list<QWidget*>{levelMax_, interval_, direct_, start_})
                widget->setEnabled(false);
            // Repaints now so the disabled controls show before the graph starts.
            repaint();
            margins_ = settings.interval != 0;
            graph_.Run();
            app_.SetDubbingDialog(this);
            if (graph_.direct())
                TapPlayback();
            if (margins_) {
                graph_.AddSilence(kLeadMarginMs);
                // Drops any earlier timeout connection so only beginPlayback runs when the lead
                // wait ends.
                wait_.disconnect();
                connect(&wait_, &QTimer::timeout, this, &CDubbing::beginPlayback);
                wait_.start(kLeadMarginMs);
            } else {
                beginPlayback();
            }
        }
    }
    // Reached on every path, including a cancelled or failed file choice, so the boxes' states are
    // always saved.
    WriteDubbingSettings(app_.settingsFile(), settings);
}

void CDubbing::beginPlayback() {
    app_.transport().Play();
}

void CDubbing::FinishDubbing() {
    // Ignores the notice while the lead wait is pending or a tail is already scheduled; in both
    // cases the timer is active.
    if (!graph_.running() || wait_.isActive())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    wait_.disconnect();
    connect(&wait_, &QTimer::timeout, this, [this] {
        graph_.AddSilence(margins_ ? kTailWithMarginsMs : kTailWithoutMarginsMs);
        endRecording();
        if (shutdown_->isChecked()) {
            CMainFrame* frame = &app_.mainFrame();
            // Posted with a queued connection, so the shutdown request runs from the event loop
            // after this handler and done() return.
            QMetaObject::invokeMethod(frame, &CMainFrame::OnShutdownRequest, Qt::QueuedConnection);
        }
        done(QDialog::Rejected);
    });
    wait_.start(margins_ ? kTailWithMarginsMs : kTailWithoutMarginsMs);
}

// The playback graph hands what it plays to the recording, from the place it stands.
void CDubbing::TapPlayback() {
    PlaybackGraph& playback = app_.state().graph;
    playback.SetPlayedSamplesTap(&graph_);
    app_.transport().SyncToPosition(playback.CurrentPosition());
}

void CDubbing::endRecording() {
    // Stopping the timer first keeps a pending lead or tail callback from firing after the
    // recording has ended.
    wait_.stop();
    // The tap is detached before the graph stops, so playback no longer hands samples to a stopped
    // graph.
    app_.state().graph.SetPlayedSamplesTap(nullptr);
    graph_.Stop();
    if (waitCursor_) {
        QApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
    unregister();
}

void CDubbing::unregister() {
    // Clears the registration only if it points at this dialog, leaving any other registered
    // dialog as it is.
    if (app_.dubbingDialog() == this)
        app_.SetDubbingDialog(nullptr);
}

void CDubbing::CancelDubbing() {
    if (graph_.running()) {
        // Stops the transport before ending the recording.
        app_.transport().Stop();
        endRecording();
    }
    storeSettings();
    done(QDialog::Rejected);
}

void CDubbing::reject() {
    // Routes Escape and the window's close through CancelDubbing, so a running recording ends and
    // the settings are saved.
    CancelDubbing();
}

void CDubbing::StopForCloseDown() {
    if (graph_.running())
        endRecording();
    // Also covers a dialog that is not recording, because endRecording already unregisters when it
    // runs.
    unregister();
}

void RunDubbing(CReelhouseApp& app, QWidget* parent) {
    if (!app.state().graphReadable())
        return;
    app.transport().Stop();
    {
        // The inner scope destroys the dialog, and so runs StopForCloseDown, before the app's
        // registration is cleared.
        CDubbing dialog(app, parent);
        Dialogs().exec(dialog);
    }
    app.SetDubbingDialog(nullptr);
}

} // namespace reelhouse

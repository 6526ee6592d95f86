// Dubbing: the dialog that records a cassette side, as it plays, into a WAV file, and ends the
// recording by itself when the transport reports the end of playback.
#pragma once

#include "app/Settings.h"
#include "audio/DubbingGraph.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QPushButton;

namespace reelhouse {

class CReelhouseApp;

extern const QString kDubbingExplanation;
// The build failures' messages, for DubbingBuildError 1 ... 4.
QString DubbingBuildMessage(DubbingBuildError error);

// The waits around the recording, in ms: before playback with margins, and after the end
// notice with and without them.
inline constexpr int kLeadMarginMs = 1000;
inline constexpr int kTailWithMarginsMs = 1500;
inline constexpr int kTailWithoutMarginsMs = 500;

class CDubbing : public QDialog {
    Q_OBJECT
public:
    explicit CDubbing(CReelhouseApp& app, QWidget* parent = nullptr);
    ~CDubbing() override;

    QCheckBox* levelMaxBox() const { return levelMax_; }
    QCheckBox* intervalBox() const { return interval_; }
    QCheckBox* shutdownBox() const { return shutdown_; }
    QCheckBox* directBox() const { return direct_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    const DubbingGraph& graph() const { return graph_; }
    bool recording() const { return graph_.running(); }

    // 書き出すファイルの場所と名前を指定してからダビング開始.
    void StartDubbing();
    // The transport's end-of-playback notice (posted).
    Q_INVOKABLE void FinishDubbing();
    // キャンセル and Escape.
    void CancelDubbing();
    // The program closes while the dialog is open: the recording ends with a complete file.
    void StopForCloseDown();

    void reject() override;

private:
    DubbingSettings readBoxes() const;
    void storeSettings();
    void beginPlayback();
    void TapPlayback();
    void endRecording();
    void unregister();

    CReelhouseApp& app_;
    DubbingGraph graph_;
    QCheckBox* levelMax_ = nullptr;
    QCheckBox* interval_ = nullptr;
    QCheckBox* shutdown_ = nullptr;
    QCheckBox* direct_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer wait_; // the lead margin before playback, then the tail after the end notice
    bool margins_ = false;
    bool waitCursor_ = false;
};

// The menu ファイル > ダビング(&D): stops the transport, runs the dialog, then forgets it.
void RunDubbing(CReelhouseApp& app, QWidget* parent);

} // namespace reelhouse

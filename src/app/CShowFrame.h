// The video window: a top-level window whose 640 x 480 client area shows the picture of video
// files. The playback graph draws into its native window; a click plays or stops.
#pragma once

#include "audio/PlaybackGraph.h"

#include <QWidget>

namespace reelhouse {

class CShowFrame : public QWidget, public VideoWindow {
    Q_OBJECT
public:
    static constexpr QSize kClientSize{640, 480};

    explicit CShowFrame(QWidget* parent = nullptr);

    // The graph whose video is shown here (fitted on every resize); null when none.
    void SetGraph(PlaybackGraph* graph) { graph_ = graph; }

    WId videoWindowId() override;
    QSize videoClientSize() override;
    void setVideoShown(bool shown) override;

signals:
    // A click into the picture: the main frame plays when stopped or paused, stops when playing.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The sink draws the picture; the window paints black around it (all of it without video).
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PlaybackGraph* graph_ = nullptr;
};

} // namespace reelhouse

// The deck window of the visual phase: a picture of a cassette deck on which the loaded cassette
// plays. Its switches drive the transport, its VU meters follow the peaks, its reels turn and
// its tape packs move over the side; it changes side, reverse mode and VU source, follows links,
// opens the racks and leaves the phase.
//
// Everything is drawn into the window's own picture of itself (the face with what lies on it);
// a switch, a meter or the tape window changes only its own rectangle of that picture, and only
// that rectangle is put on the screen.
#pragma once

#include "audio/CaptureMonitorGraph.h"
#include "visual/CassetteVisualData.h"
#include "visual/DeckHost.h"
#include "visual/DeckVisualData.h"
#include "visual/ReelAnimation.h"

#include <QBasicTimer>
#include <QImage>
#include <QWidget>
#include <array>
#include <memory>

namespace reelhouse {

class CSubclassSlider;
class DeckIndexList;

enum DeckExit { kExitPitch, kExitIndex, kExitTest, kExitPower };

class CFace : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 50;
    static constexpr int kMinirackCommand = 33300;
    static constexpr int kLinkCommand = 33400;
    static constexpr int kMenuCommands = 100;

    explicit CFace(DeckHost& host);
    ~CFace() override;

    // Loads the deck visual data and sets the window up. False after the failure message; the
    // playback-test phase has then been requested, whose phase change closes the window.
    bool Open();

    // Operations for the main frame and the transport.
    void DrawSwitch(int which, bool down);
    void RefreshSide(bool reload);
    void ComputeSideDurations();
    void PlaybackEnded();
    void PlaybackStarted();
    void FollowPosition();
    void FillIndexList();
    bool indexListShown() const;

    // The 50 ms tick, also called by tests and the benchmark (which stops the window's own
    // timer to time each tick alone).
    void Tick();
    void SetTicking(bool on);

    // State the tests and the index list read.
    const DeckVisualData& deck() const { return deck_; }
    const CassetteVisual& cassette() const { return cassette_; }
    const ReelAnimation& animation() const { return animation_; }
    const std::array<SideDurations, 2>& durations() const { return durations_; }
    const QImage& surface() const { return surface_; }
    DeckIndexList* indexList() { return indexList_.get(); }
    CSubclassSlider* slider() { return slider_; }
    bool powerOff() const { return powerOff_; }
    bool sleepOn() const { return sleepOn_; }
    int sensitivity() const { return sensitivity_; }
    std::array<int, 2> shownVu() const { return shownVu_; }
    bool linksAvailable() const;
    // The switch's rectangle on the face (its up picture's), empty when it does not exist.
    QRect SwitchRect(int which) const;
    QRect ExitRect(int which) const;

    // The index list's requests.
    void RedrawLinksSwitch();
    void ShowFaceCaption(int caption);
    void RepaintFace();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Drawing into the window's picture.
    void DrawImage(const MapPoint& at, const VisualImage& image);
    void DrawFaceUnder(const MapPoint& at, const QSize& size);
    void Replace(const MapPoint& at, const VisualImage& before, const VisualImage& after);
    void Flush(const QRect& rect);
    void PaintWhole();
    void DrawSideButtons(bool applyLight);
    void DrawExit(int which, bool down);
    void DrawThreePosition(const std::array<MapPoint, 3>& at,
                           const std::array<VisualImage, 3>& pictures, int from, int to);
    void DrawSleepSwitch();
    void DrawVu();
    void DrawTapeWindow();
    void DrawDarkLamp();
    void DrawCassetteWindow();
    void LoadCassetteVisual();
    void SyncPlaySwitch();
    void UpdatePacks();

    // The switches.
    TransportState State() const;
    bool SwitchActive(int which, TransportState state) const;
    bool OverActiveArea(const QPoint& at) const;
    bool PressSwitch(const QPoint& at);
    bool PressThreePosition(const QPoint& at);
    bool PressSide(const QPoint& at);
    bool PressExit(const QPoint& at);
    void PressSleep(const QPoint& at);
    void ActOnSwitch(int which);
    void ReleaseSwitch(int which);
    void ReleaseExit(int which);
    void ReleaseSleep(const QPoint& at);
    void OpenRack();
    void OpenMinirackMenu();
    void DrawPlayUp();
    void SetUpSlider();
    void SwitchVu(VuSource source);
    QRect SleepRect() const;
    QRect LinksRect() const;

    DeckHost& host_;
    CassetteSession& session_;
    DeckVisualData deck_;
    CassetteVisual cassette_;
    ReelAnimation animation_;
    std::array<SideDurations, 2> durations_;
    QImage surface_;
    bool opened_ = false;

    int pressedSwitch_ = -1;
    int pressedExit_ = -1;
    bool powerOff_ = false;
    bool sleepOn_ = false;
    bool sleepJustToggled_ = false;
    int sensitivity_ = 10;
    bool playDrawnDown_ = false;
    std::array<int, 2> shownVu_{-1, -1};

    CSubclassSlider* slider_ = nullptr;
    std::unique_ptr<CaptureMonitorGraph> capture_;
    std::unique_ptr<DeckIndexList> indexList_;
    QBasicTimer timer_;
};

} // namespace reelhouse

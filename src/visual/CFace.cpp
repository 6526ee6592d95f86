/*
 * Opens, draws and ticks the visual phase's deck window. Open loads the deck pictures and layout,
 * sizes the window and its off-screen surface, builds the capture graph for the VU source, paints
 * the whole face and then starts the tick. Every Draw routine paints into surface_ and flushes
 * only the rectangle it touched, and paintEvent copies just those rectangles to the screen. The
 * tick follows the index list, moves the meters, keeps PLAY in step with the transport, updates
 * the tape packs and reel animation and redraws the tape window. opened_ gates nearly all of it,
 * so nothing draws before Open succeeds.
 */
#include "CFace.h"

#include "audio/LevelMeter.h"
#include "platform/Seams.h"
#include "visual/CSubclassSlider.h"
#include "visual/DeckIndexList.h"
#include "visual/SideDurations.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QPaintEvent>
#include <QPainter>

namespace reelhouse {
namespace {

const QString kDeckCaption = QStringLiteral("リールハウス [ヴィジュアルフェーズ]");

QPoint PointOf(const MapPoint& at) {
    return QPoint(at.x, at.y);
}

// The 32-bit millisecond counter the frame animation measures with.
std::int64_t MillisecondCounter() {
    // Keeps only the low 32 bits of the epoch milliseconds, so the value runs from 0 to 4294967295
    // and wraps to 0 after about 49.7 days.
    return QDateTime::currentMSecsSinceEpoch() & 0xFFFFFFFF;
}

} // namespace

// The window starts hidden-sliderless and empty; Open sets up the deck pictures, slider and tick
// later, and session_ is taken from the host once for the window's lifetime.
CFace::CFace(DeckHost& host)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      host_(host), session_(host.session()) {
    setObjectName(QStringLiteral("CFace"));
    setWindowTitle(kDeckCaption);
    // The face covers the whole client area: nothing is erased before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // The slider is a child widget, so Qt deletes it with the window; it stays hidden until
    // SetUpSlider decides its visibility.
    slider_ = new CSubclassSlider(this);
    slider_->hide();
}

CFace::~CFace() {
    // The tick is stopped first so no Tick runs while members are torn down. The deck level,
    // column widths and last state are stored only when Open succeeded, so a failed open writes
    // nothing back.
    timer_.stop();
    if (capture_)
        capture_->Release();
    ThePeakLevels().clear();
    if (!opened_)
        return;
    host_.storeDeckLevel(sensitivity_);
    if (indexList_)
        host_.storeDeckColumns(indexList_->ColumnWidths());
    host_.storeDeckLast();
}

// --- Opening -----------------------------------------------------------------------------------

bool CFace::Open() {
    // Every return path below restores this wait cursor, the failure path included.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DeckOptions options = host_.deckOptions();
    DeckVisualLoad load = LoadDeckVisualData(options.deckFolder);
    if (!load.ok()) {
        QApplication::restoreOverrideCursor();
        ShowMessage(DeckVisualFailureMessage(load.failedFile));
        // On failure the playback-test phase is requested and false returned; deck_ and opened_
        // stay untouched.
        host_.requestWorkPhase(WorkPhase::PlaybackTest);
        return false;
    }
    deck_ = std::move(load.data);
    const DeckMap& map = deck_.map;
    // The index list exists only when the map's extensions include kIndexList; every later use
    // checks for null.
    if (map.extensions & kIndexList)
        indexList_ = std::make_unique<DeckIndexList>(*this, host_, map);
    const QSize size = deck_.images.face.size();
    // Window and surface both take the face image's size; the surface starts black until
    // PaintWhole covers it with the face.
    setFixedSize(size);
    surface_ = QImage(size, kVisualImageFormat);
    surface_.fill(Qt::black);
    if (indexList_)
        indexList_->list().setGeometry(rect());
    SetUpSlider();
    capture_ = std::make_unique<CaptureMonitorGraph>();
    // The graph is run only when Build succeeds, but capture_ is kept either way so the destructor
    // releases it.
    if (capture_->Build(session_.state().settings.vuSource))
        capture_->Run();
    ThePeakLevels().clear();
    // Set before PaintWhole and RefreshSide, which return at once while opened_ is false.
    opened_ = true;
    PaintWhole();
    if (session_.state().cassetteLoaded()) {
        RefreshSide(true);
        ComputeSideDurations();
    }
    if (map.extensions & kWindowCaptions)
        ShowFaceCaption(0);
    SwitchVu(session_.state().settings.vuSource);
    // The tick starts last, after every member it reads has been set up.
    timer_.start(kTickMs, Qt::PreciseTimer, this);
    QApplication::restoreOverrideCursor();
    return true;
}

void CFace::SetUpSlider() {
    const DeckMap& map = deck_.map;
    const MapRect& at = map.slider;
    const MapRect& leave = map.sliderLeave;
    // The leave rectangle is passed in slider coordinates: with the slider at (100,50) and leave
    // from (90,40) to (210,70), Configure gets (-10,-10) to (110,20).
    slider_->Configure(map.showVu == 1, map.sliderVisible != 0,
                       QRect(QPoint(leave.x1 - at.x1, leave.y1 - at.y1),
                             QPoint(leave.x2 - at.x1, leave.y2 - at.y1)));
    // Orientation 0 is horizontal; any other value gives a vertical slider.
    slider_->setOrientation(map.sliderOrientation == 0 ? Qt::Horizontal : Qt::Vertical);
    // A vertical trackbar has its minimum at the top.
    slider_->setInvertedAppearance(map.sliderOrientation != 0);
    // sliderPoint 0 puts ticks on both sides, 1 above, any other value below.
    if (map.sliderPoint == 0)
        slider_->setTickPosition(QSlider::TicksBothSides);
    else if (map.sliderPoint == 1)
        slider_->setTickPosition(QSlider::TicksAbove); // above, or left of a vertical slider
    else
        slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setGeometry(at.x1, at.y1, at.x2 - at.x1, at.y2 - at.y1);
    // The stored deck level is clamped into the slider's 1..300 range: 0 becomes 1, 500 becomes
    // 300.
    slider_->setRange(1, 300);
    sensitivity_ = std::clamp(host_.deckLevel(), 1, 300);
    slider_->setValue(sensitivity_);
    // sensitivity_ follows each change, so DrawVu reads the new value on the next tick and the
    // destructor stores it.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { sensitivity_ = value; });
    // Shown only when the map makes it visible and VU meters are shown; a hidden slider can still
    // be revealed by the pointer over its enter area.
    slider_->setVisible(map.sliderVisible != 0 && map.showVu != 0);
}

void CFace::ComputeSideDurations() {
    const LoadedState& state = session_.state();
    // Both sides are computed at once, so UpdatePacks and Tick can index durations_ by whichever
    // side is current.
    for (int side = 0; side < 2; ++side)
        durations_[size_t(side)] =
            reelhouse::ComputeSideDurations(state.cassettePath, state.cassette.sides[side]);
}

// --- Drawing -----------------------------------------------------------------------------------

void CFace::Flush(const QRect& rect) {
    update(rect);
}

void CFace::DrawImage(const MapPoint& at, const VisualImage& image) {
    // A null picture draws nothing and flushes nothing.
    if (image.isNull())
        return;
    QPainter painter(&surface_);
    // The default SourceOver mode keeps what lies under the picture's transparent pixels.
    painter.drawImage(PointOf(at), image);
    painter.end();
    Flush(QRect(PointOf(at), image.size()));
}

void CFace::DrawFaceUnder(const MapPoint& at, const QSize& size) {
    const QRect area(PointOf(at), size);
    QPainter painter(&surface_);
    // Source mode replaces the surface's pixels with the face's, alpha included, erasing whatever
    // was drawn there before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), deck_.images.face, area);
    painter.end();
    Flush(area);
}

void CFace::Replace(const MapPoint& at, const VisualImage& before, const VisualImage& after) {
    // The area erased is the old picture's size, so a larger old picture leaves no remnant around
    // a smaller new one.
    DrawFaceUnder(at, before.size());
    DrawImage(at, after);
}

void CFace::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Before Open the surface is null and the window is simply filled black.
    if (surface_.isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    // Only the rectangles of the damaged region are copied, which are the areas Flush marked.
    for (const QRect& area : event->region())
        painter.drawImage(area.topLeft(), surface_, area);
}

void CFace::RepaintFace() {
    PaintWhole();
}

void CFace::PaintWhole() {
    // Skipped while the index list covers the window; DrawSwitch and the tick skip drawing then
    // too, and the face is repainted through RepaintFace.
    if (!opened_ || indexListShown())
        return;
    const DeckMap& map = deck_.map;
    const DeckImages& images = deck_.images;
    {
        QPainter painter(&surface_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The whole face is laid down first in Source mode; every later picture is drawn on top of
        // it in order.
        painter.drawImage(0, 0, images.face);
    }
    const TransportState state = State();
    // PLAY is drawn down only while playing with swButton 0, the mode in which PLAY stays held.
    playDrawnDown_ = state == TransportState::Playing && map.swButton == 0;
    for (int i = 0; i < kDeckSwitchCount; ++i)
        if (SwitchExists(map, DeckSwitch(i)))
            DrawImage(map.switches[size_t(i)],
                      images.switches[size_t(i)][i == kPlay && playDrawnDown_ ? 1 : 0]);
    const LoadedState& loaded = session_.state();
    if (map.showPbmode == 1) {
        const int mode = int(loaded.settings.reverse);
        DrawImage(map.pbmode[size_t(mode)], images.pbmode[size_t(mode)]);
    }
    if (map.showVusrc == 1) {
        const int source = int(loaded.settings.vuSource);
        DrawImage(map.vusrc[size_t(source)], images.vusrc[size_t(source)]);
    }
    DrawSideButtons(false);
    for (int i = 0; i < 4; ++i)
        DrawImage(map.exits[size_t(i)], images.exits[size_t(i)][0]);
    if (map.showCassette == 1) {
        if (loaded.cassetteLoaded()) {
            DrawCassetteWindow();
        } else {
            DrawImage(map.leftShaft, images.shaft);
            DrawImage(map.rightShaft, images.shaft);
            // Without a cassette, power off shows the dark lamp over the empty shafts.
            if (powerOff_)
                DrawDarkLamp();
        }
    }
    if (map.extensions & kSleepSwitch)
        DrawImage(map.sleep, images.sleep[sleepOn_ ? 1 : 0]);
    RedrawLinksSwitch();
    // The meters keep the pictures they showed last until the next tick.
    if (map.showVu == 1) {
        // shownVu_ is -1 until DrawVu has drawn a meter, so no meter picture is drawn before the
        // first tick.
        if (shownVu_[0] >= 0)
            DrawImage(map.vuLeft, images.vu[size_t(shownVu_[0])]);
        if (shownVu_[1] >= 0)
            DrawImage(map.vuRight, images.vu[size_t(shownVu_[1])]);
    }
    // The face itself was never flushed, so the whole window is updated here.
    update();
}

void CFace::DrawSwitch(int which, bool down) {
    if (!opened_ || which < 0 || which >= kDeckSwitchCount ||
        !SwitchExists(deck_.map, DeckSwitch(which)))
        return;
    // playDrawnDown_ is kept even while the index list hides the face, so SyncPlaySwitch stays in
    // step with what PaintWhole will draw.
    if (which == kPlay)
        playDrawnDown_ = down;
    if (indexListShown())
        return;
    const auto& pictures = deck_.images.switches[size_t(which)];
    // Pictures [0] up and [1] down: pressing erases the up picture and draws the down one,
    // releasing does the reverse.
    Replace(deck_.map.switches[size_t(which)], pictures[down ? 0 : 1], pictures[down ? 1 : 0]);
}

void CFace::DrawPlayUp() {
    // Only with swButton 0 can PLAY be left drawn down, so only then is it raised.
    if (deck_.map.swButton == 0)
        DrawSwitch(kPlay, false);
}

void CFace::DrawExit(int which, bool down) {
    const auto& pictures = deck_.images.exits[size_t(which)];
    Replace(deck_.map.exits[size_t(which)], pictures[down ? 0 : 1], pictures[down ? 1 : 0]);
}

void CFace::DrawThreePosition(const std::array<MapPoint, 3>& at,
                              const std::array<VisualImage, 3>& pictures, int from, int to) {
    // Each position has its own point, so the old picture is erased at the old point and the new
    // one drawn at the new point.
    DrawFaceUnder(at[size_t(from)], pictures[size_t(from)].size());
    DrawImage(at[size_t(to)], pictures[size_t(to)]);
}

void CFace::DrawSideButtons(bool applyLight) {
    const DeckMap& map = deck_.map;
    if (map.showSide != 1)
        return;
    const LoadedState& state = session_.state();
    const bool graph = State() != TransportState::None;
    const bool unlit = applyLight && map.sideButtonLight == 1 && powerOff_;
    for (int side = 0; side < 2; ++side) {
        // Picture 0 for the other side or when unlit, else 2 with a graph and 1 without. With
        // applyLight, sideButtonLight 1 and power off, both sides get 0; PaintWhole passes false
        // so the light rule is ignored there.
        const int picture = unlit || side != state.currentSide ? 0 : graph ? 2 : 1;
        const VisualImage& image = deck_.images.side[size_t(picture)];
        DrawFaceUnder(map.side[size_t(side)], image.size());
        DrawImage(map.side[size_t(side)], image);
    }
}

void CFace::DrawSleepSwitch() {
    const auto& pictures = deck_.images.sleep;
    Replace(deck_.map.sleep, pictures[sleepOn_ ? 0 : 1], pictures[sleepOn_ ? 1 : 0]);
}

QRect CFace::SleepRect() const {
    return QRect(PointOf(deck_.map.sleep), deck_.images.sleep[sleepOn_ ? 1 : 0].size());
}

QRect CFace::LinksRect() const {
    return QRect(PointOf(deck_.map.links), deck_.images.links[1].size());
}

void CFace::RedrawLinksSwitch() {
    if (!opened_ || !(deck_.map.extensions & kLinksSwitch) || indexListShown())
        return;
    const auto& pictures = deck_.images.links;
    // The larger of the two pictures is erased, so switching from the bigger picture leaves
    // nothing behind.
    const QSize larger = pictures[0].size().expandedTo(pictures[1].size());
    DrawFaceUnder(deck_.map.links, larger);
    DrawImage(deck_.map.links, pictures[linksAvailable() ? 1 : 0]);
}

void CFace::DrawDarkLamp() {
    DrawImage(deck_.map.seeThroughLamp, deck_.images.lampOff);
}

void CFace::DrawVu() {
    const DeckMap& map = deck_.map;
    const LoadedState& state = session_.state();
    LevelIndexInput input;
    input.powerOn = !powerOff_;
    input.source = state.settings.vuSource;
    input.transport = State();
    input.sensitivity = sensitivity_;
    input.reversedSlider = map.sliderOrientation != 0;
    const PeakLevels& peaks = ThePeakLevels();
    // The peaks are read as relaxed atomic loads from the shared peak levels.
    const std::array<int, 2> levels{peaks.left.load(std::memory_order_relaxed),
                                    peaks.right.load(std::memory_order_relaxed)};
    const std::array<MapPoint, 2> at{map.vuLeft, map.vuRight};
    for (size_t i = 0; i < 2; ++i) {
        input.peak = levels[i];
        // The index is clamped to 0..20 before it chooses a meter picture.
        const int index = std::clamp(LevelIndex(input), 0, 20);
        // An unchanged index is skipped, so a steady meter costs no drawing on a tick.
        if (index == shownVu_[i])
            continue;
        shownVu_[i] = index;
        const VisualImage& picture = deck_.images.vu[size_t(index)];
        DrawFaceUnder(at[i], picture.size());
        DrawImage(at[i], picture);
    }
}

void CFace::DrawTapeWindow() {
    if (deck_.map.showCassette == 0)
        return;
    TapeWindowState state;
    state.packRadius = animation_.packRadius;
    state.frame = animation_.frame;
    state.angle = animation_.angle;
    state.powerOff = powerOff_;
    const TapeWindowPicture picture = ComposeTapeWindow(deck_, cassette_, state);
    // A null composition draws nothing.
    if (picture.image.isNull())
        return;
    QPainter painter(&surface_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(picture.at, picture.image);
    painter.end();
    Flush(QRect(picture.at, picture.image.size()));
}

void CFace::DrawCassetteWindow() {
    if (!cassette_.loaded())
        return;
    const DeckMap& map = deck_.map;
    const MapRect& w = map.cassetteWindow;
    const QRect window(QPoint(w.x1, w.y1), QPoint(w.x2, w.y2));
    QPainter painter(&surface_);
    // The source rectangle is the window moved into cassette-picture coordinates: with the
    // cassette at (40,30) and the window at (100,80), copying starts at (60,50) of the cassette
    // picture.
    painter.drawImage(window.topLeft(), cassette_.cassette,
                      window.translated(-map.cassette.x, -map.cassette.y));
    painter.end();
    Flush(window);
    // The pack radii are updated before the tape window is composed, so it shows the current
    // position.
    UpdatePacks();
    DrawTapeWindow();
}

void CFace::LoadCassetteVisual() {
    const DeckMap& map = deck_.map;
    if (map.showCassette == 0)
        return;
    const MapRect& w = map.cassetteWindow;
    // Layout corners are inclusive, hence +1: x1 100 and x2 199 give a width of 100.
    DrawFaceUnder({w.x1, w.y1}, QSize(w.x2 - w.x1 + 1, w.y2 - w.y1 + 1));
    const DeckOptions options = host_.deckOptions();
    const LoadedState& state = session_.state();
    const CassetteSide& side = state.cassette.sides[state.currentSide];
    const CassetteVisualResult result = ReadCassetteVisual(
        cassette_, options.cassetteFolder, ChooseCassetteSet(side.image, options.defaultCassette),
        map, options.cassetteColor, {state.cassette.title, side.title});
    const QString message = CassetteVisualMessage(result);
    if (!message.isEmpty())
        ShowMessage(message);
    // The window is drawn only when the pictures loaded; any other result leaves the erased face
    // showing.
    if (result == CassetteVisualResult::Loaded)
        DrawCassetteWindow();
}

// --- Operations --------------------------------------------------------------------------------

TransportState CFace::State() const {
    // The graph is queried on each call; nothing is cached.
    return session_.state().graph.QueryTransportState();
}

bool CFace::indexListShown() const {
    return indexList_ && indexList_->shown();
}

bool CFace::linksAvailable() const {
    return indexList_ && indexList_->linksAvailable();
}

void CFace::RefreshSide(bool reload) {
    if (!opened_)
        return;
    DrawSideButtons(true);
    if (!reload)
        return;
    // A reload restarts the reel animation before the new side's cassette pictures are read.
    animation_.Reset();
    if (session_.state().cassetteLoaded())
        LoadCassetteVisual();
}

void CFace::PlaybackEnded() {
    if (indexListShown())
        indexList_->Hide();
    DrawPlayUp();
    // With the sleep switch on, the end of playback requests shutdown.
    if (sleepOn_)
        host_.requestShutdown();
}

void CFace::PlaybackStarted() {
    if (deck_.map.swButton == 0)
        DrawSwitch(kPlay, true);
    animation_.StartTurning();
}

void CFace::FollowPosition() {
    if (indexList_)
        indexList_->FollowPosition();
}

void CFace::FillIndexList() {
    if (indexList_)
        indexList_->Fill();
}

void CFace::ShowFaceCaption(int caption) {
    if (deck_.map.extensions & kWindowCaptions)
        setWindowTitle(deck_.map.windowCaption[size_t(caption)]);
}

// PLAY stays down while the deck plays with `sw button` 0, whoever started or stopped it.
void CFace::SyncPlaySwitch() {
    // Nothing is done while the user holds PLAY down; the mouse release draws it then.
    if (deck_.map.swButton != 0 || pressedSwitch_ == kPlay)
        return;
    const bool playing = State() == TransportState::Playing;
    if (playing != playDrawnDown_)
        DrawSwitch(kPlay, playing);
}

void CFace::UpdatePacks() {
    const LoadedState& state = session_.state();
    const SideDurations& side = durations_[size_t(state.currentSide)];
    const CassetteLayout& layout = cassette_.layout;
    // Layout method 0 takes the hub radius from the deck map, any other method from the cassette
    // layout.
    const float hub = layout.method != 0 ? layout.reelRadius : deck_.map.reelRadius;
    // Without a usable graph the position counts as 0; a negative beginning counts as 0 too.
    const MediaTime position = state.graph.usable() ? state.graph.CurrentPosition() : 0;
    animation_.packRadius = PackRadii(
        layout.tapeRadius, hub,
        ElapsedOnSide(side, state.currentAudioFile, position, std::max(0, state.beginning)),
        side.total);
}

void CFace::Tick() {
    if (!opened_)
        return;
    // The index list follows its step even while shown; the rest of the tick is skipped then.
    if (indexList_)
        indexList_->FollowStep();
    if (indexListShown())
        return;
    // The meters move before the state check, so they run without a loaded graph too.
    if (deck_.map.showVu == 1)
        DrawVu();
    const TransportState state = State();
    if (state == TransportState::None)
        return;
    SyncPlaySwitch();
    UpdatePacks();
    if (state == TransportState::Playing) {
        const LoadedState& loaded = session_.state();
        const SideDurations& side = durations_[size_t(loaded.currentSide)];
        const MediaTime position = loaded.graph.CurrentPosition();
        // Method 0 steps picture frames against the millisecond counter and the elapsed side time;
        // other methods turn the reels by the position.
        if (cassette_.layout.method == 0)
            AdvanceFrames(animation_, MillisecondCounter(),
                          ElapsedOnSide(side, loaded.currentAudioFile, position,
                                        std::max(0, loaded.beginning)),
                          side.total);
        else
            AdvanceRotation(animation_, cassette_.layout.reelRotation, position, side.total);
    }
    DrawTapeWindow();
}

void CFace::SetTicking(bool on) {
    if (!on)
        timer_.stop();
    else if (opened_ && !timer_.isActive())
        timer_.start(kTickMs, Qt::PreciseTimer, this);
}

void CFace::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_.timerId())
        Tick();
    else
        QWidget::timerEvent(event);
}

void CFace::SwitchVu(VuSource source) {
    LoadedState& state = session_.state();
    // The source is stored in the settings before the graph and capture monitor are switched over.
    state.settings.vuSource = source;
    SwitchVuSource(source, &state.graph, capture_.get());
}

// --- Closing -----------------------------------------------------------------------------------

void CFace::closeEvent(QCloseEvent* event) {
    // The deck is the program's window: closing it closes the program.
    event->ignore();
    // The close event is ignored and closing is left to the host.
    host_.requestClose();
}

void CFace::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        // Return, Enter and Escape are accepted here and do nothing; other keys go to QWidget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace reelhouse

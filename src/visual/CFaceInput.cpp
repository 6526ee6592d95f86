// The deck window's pointer: the hand over active areas, the switches' press and release
// actions, the racks from EJECT and the links and minirack menus.
#include "CFace.h"
#include "cassette/CassetteReference.h"
#include "platform/Seams.h"
#include "session/Transport.h"
#include "visual/CSubclassSlider.h"
#include "visual/DeckIndexList.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

namespace reelhouse {
namespace {

const QString kNoMiniracks = QStringLiteral(
    "まだミニラックがひとつもありません．他のフェーズへ行きメニューの[ミニラックの新規作成]でミ"
    "ニラックを作ってください．");

// A layout rectangle (x1,y1)-(x2,y2) with both corners inside.
bool Inside(const MapRect& r, const QPoint& at) {
    // Both corners count as inside: with x1 10 and x2 20, x 20 is inside, unlike a QRect built
    // from a picture's size.
    return at.x() >= r.x1 && at.x() <= r.x2 && at.y() >= r.y1 && at.y() <= r.y2;
}

QRect PictureRect(const MapPoint& at, const VisualImage& picture) {
    return QRect(QPoint(at.x, at.y), picture.size());
}

} // namespace

// An empty rectangle contains no point, so a missing or out-of-range switch can never be hit; the
// up picture's size is used.
QRect CFace::SwitchRect(int which) const {
    if (which < 0 || which >= kDeckSwitchCount || !SwitchExists(deck_.map, DeckSwitch(which)))
        return {};
    return PictureRect(deck_.map.switches[size_t(which)], deck_.images.switches[size_t(which)][0]);
}

QRect CFace::ExitRect(int which) const {
    return PictureRect(deck_.map.exits[size_t(which)], deck_.images.exits[size_t(which)][0]);
}

// Rules: a missing switch is never active; with no graph only EJECT and SEARCH are; STOP is
// inactive when stopped and PLAY while playing.
bool CFace::SwitchActive(int which, TransportState state) const {
    if (!SwitchExists(deck_.map, DeckSwitch(which)))
        return false;
    if (state == TransportState::None && which != kEject && which != kSearch)
        return false;
    if (which == kStop && state == TransportState::Stopped)
        return false;
    return !(which == kPlay && state == TransportState::Playing);
}

bool CFace::OverActiveArea(const QPoint& at) const {
    const DeckMap& map = deck_.map;
    const TransportState state = State();
    for (int i = 0; i < kDeckSwitchCount; ++i)
        if (SwitchActive(i, state) && SwitchRect(i).contains(at))
            return true;
    for (int i = 0; i < 3; ++i) {
        if (map.showPbmode == 1 && Inside(map.pbmodeEnter[size_t(i)], at))
            return true;
        if (map.showVusrc == 1 && Inside(map.vusrcEnter[size_t(i)], at))
            return true;
    }
    // Only the other side's button shows the hand, and only when a graph exists.
    const int otherSide = 1 - session_.state().currentSide;
    if (map.showSide == 1 && state != TransportState::None &&
        Inside(map.sideEnter[size_t(otherSide)], at))
        return true;
    for (int i = 0; i < 4; ++i)
        if (ExitRect(i).contains(at))
            return true;
    if ((map.extensions & kSleepSwitch) && SleepRect().contains(at))
        return true;
    return (map.extensions & kLinksSwitch) && linksAvailable() && LinksRect().contains(at);
}

void CFace::mouseMoveEvent(QMouseEvent* event) {
    if (!opened_)
        return;
    const QPoint at = event->position().toPoint();
    const DeckMap& map = deck_.map;
    // A slider the map keeps invisible is revealed when the pointer enters its enter area; the
    // return keeps the hand cursor set there.
    if (map.showVu == 1 && map.sliderVisible == 0 && Inside(map.sliderEnter, at) &&
        slider_->isHidden()) {
        slider_->Reveal();
        setCursor(Qt::PointingHandCursor);
        return;
    }
    setCursor(OverActiveArea(at) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// --- Press -------------------------------------------------------------------------------------

void CFace::mousePressEvent(QMouseEvent* event) {
    if (!opened_)
        return;
    const QPoint at = event->position().toPoint();
    // The right button opens the index list when one exists; no switch is pressed.
    if (event->button() == Qt::RightButton) {
        if (indexList_)
            indexList_->Show();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Each handler checks its own area, so one click can hit more than one kind of control.
    PressSwitch(at);
    PressThreePosition(at);
    PressSide(at);
    PressExit(at);
    PressSleep(at);
}

bool CFace::PressSwitch(const QPoint& at) {
    const bool playing = State() == TransportState::Playing;
    for (int i = 0; i < kDeckSwitchCount; ++i) {
        if (!SwitchExists(deck_.map, DeckSwitch(i)))
            continue;
        // PLAY is skipped while it is held down by playback with swButton 0, so clicking it does
        // nothing.
        if (i == kPlay && playing && deck_.map.swButton == 0)
            continue;
        if (!SwitchRect(i).contains(at))
            continue;
        // The first switch whose rectangle holds the point wins; pressedSwitch_ tells the release
        // which switch to raise.
        pressedSwitch_ = i;
        DrawSwitch(i, true);
        ActOnSwitch(i);
        return true;
    }
    return false;
}

void CFace::ActOnSwitch(int which) {
    Transport& transport = session_.transport();
    switch (which) {
    case kEject:
    case kStop:
    case kSearch:
        // EJECT and SEARCH only stop here; the rack and the search are requested on release.
        transport.Stop();
        DrawPlayUp();
        break;
    case kRewind:
        transport.Rewind();
        // Rewinding resets the frames and angles, so the reels restart from their first position.
        animation_.frame = {0, 0};
        animation_.angle = {0.0f, 0.0f};
        DrawPlayUp();
        break;
    case kPlay:
        transport.Play();
        animation_.StartTurning();
        break;
    case kRew3Min:
        transport.SkipBack(kSkip3Minutes);
        break;
    case kRew30Sec:
        transport.SkipBack(kSkip30Seconds);
        break;
    case kRew5Sec:
        transport.SkipBack(kSkip5Seconds);
        break;
    case kFfwd5Sec:
        transport.SkipForward(kSkip5Seconds);
        break;
    case kFfwd30Sec:
        transport.SkipForward(kSkip30Seconds);
        break;
    case kFfwd3Min:
        transport.SkipForward(kSkip3Minutes);
        break;
    default:
        break;
    }
}

bool CFace::PressThreePosition(const QPoint& at) {
    const DeckMap& map = deck_.map;
    LoadedState& state = session_.state();
    // The position whose enter area holds the point, -1 for none.
    auto hit = [&at](const std::array<MapRect, 3>& areas) {
        for (int i = 0; i < 3; ++i)
            if (Inside(areas[size_t(i)], at))
                return i;
        return -1;
    };
    const int mode = map.showPbmode == 1 ? hit(map.pbmodeEnter) : -1;
    const int currentMode = int(state.settings.reverse);
    if (mode >= 0 && mode != currentMode) {
        // The picture is moved using the mode read before the change, then the host sets the new
        // mode.
        DrawThreePosition(map.pbmode, deck_.images.pbmode, currentMode, mode);
        host_.setReverseMode(ReverseMode(mode));
    }
    const int source = map.showVusrc == 1 ? hit(map.vusrcEnter) : -1;
    const int currentSource = int(state.settings.vuSource);
    if (source >= 0 && source != currentSource) {
        DrawThreePosition(map.vusrc, deck_.images.vusrc, currentSource, source);
        SwitchVu(VuSource(source));
    }
    // True whenever a position area is hit, even the one already set.
    return mode >= 0 || source >= 0;
}

bool CFace::PressSide(const QPoint& at) {
    const DeckMap& map = deck_.map;
    if (map.showSide != 1)
        return false;
    for (int side = 0; side < 2; ++side) {
        if (!Inside(map.sideEnter[size_t(side)], at))
            continue;
        // The host is told of every side-button hit, the current side included; only the other
        // side changes the side and reloads its cassette pictures.
        host_.markSideButton(side);
        if (side != session_.state().currentSide) {
            session_.transport().SelectSide(side);
            RefreshSide(true);
            DrawPlayUp();
        }
        return true;
    }
    return false;
}

bool CFace::PressExit(const QPoint& at) {
    for (int i = 0; i < 4; ++i) {
        // The PITCH exit cannot be pressed when the session has noPitch.
        if (i == kExitPitch && session_.state().noPitch)
            continue;
        if (!ExitRect(i).contains(at))
            continue;
        pressedExit_ = i;
        DrawExit(i, true);
        if (i == kExitPower) {
            // POWER stops the transport, marks power off and redraws the side buttons unlit, then
            // darkens the tape window or, without a cassette, the lamp.
            session_.transport().Stop();
            powerOff_ = true;
            RefreshSide(false);
            if (deck_.map.showCassette == 1) {
                if (session_.state().cassetteLoaded())
                    DrawTapeWindow();
                else
                    DrawDarkLamp();
            }
        }
        DrawPlayUp();
        return true;
    }
    return false;
}

void CFace::PressSleep(const QPoint& at) {
    const DeckMap& map = deck_.map;
    if (!(map.extensions & kSleepSwitch))
        return;
    // A locked sleep switch, once on, ignores presses; only a release over it turns it off.
    if (sleepOn_ && map.sleepLock == 1)
        return;
    if (!SleepRect().contains(at))
        return;
    sleepOn_ = !sleepOn_;
    // Marks this click so its own release does not turn the sleep switch straight off.
    sleepJustToggled_ = true;
    DrawSleepSwitch();
}

// --- Release -----------------------------------------------------------------------------------

void CFace::mouseReleaseEvent(QMouseEvent* event) {
    if (!opened_ || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // The pressed state is copied and cleared before any release action, so menus or phase changes
    // started below already see no switch held.
    const int pressedSwitch = pressedSwitch_;
    const int pressedExit = pressedExit_;
    const bool justToggled = sleepJustToggled_;
    pressedSwitch_ = -1;
    pressedExit_ = -1;
    sleepJustToggled_ = false;
    if (pressedSwitch >= 0)
        ReleaseSwitch(pressedSwitch);
    if (pressedExit >= 0)
        ReleaseExit(pressedExit);
    if (!justToggled)
        ReleaseSleep(at);
    // The links menu opens on release over the links switch, at the pointer's screen position.
    if ((deck_.map.extensions & kLinksSwitch) && linksAvailable() && LinksRect().contains(at) &&
        indexList_)
        indexList_->OpenLinksMenu(mapToGlobal(at));
}

void CFace::ReleaseSwitch(int which) {
    // PLAY stays drawn down on release while playing with swButton 0.
    const bool heldDown =
        which == kPlay && deck_.map.swButton == 0 && State() == TransportState::Playing;
    if (!heldDown)
        DrawSwitch(which, false);
    if (which == kSearch)
        host_.requestSearch();
    else if (which == kEject)
        OpenRack();
}

void CFace::ReleaseExit(int which) {
    switch (which) {
    case kExitPitch:
        host_.requestWorkPhase(WorkPhase::PitchAdjust);
        break;
    case kExitIndex:
        host_.requestWorkPhase(WorkPhase::IndexCreation);
        break;
    case kExitTest:
        host_.requestWorkPhase(WorkPhase::PlaybackTest);
        break;
    default:
        // Any other exit, POWER included, requests closing.
        host_.requestClose();
        break;
    }
}

void CFace::ReleaseSleep(const QPoint& at) {
    if (!(deck_.map.extensions & kSleepSwitch) || !sleepOn_ || deck_.map.sleepLock != 1)
        return;
    if (!SleepRect().contains(at))
        return;
    sleepOn_ = false;
    DrawSleepSwitch();
}

void CFace::OpenRack() {
    // The eject option and Shift flip each other: eject 1 without Shift or eject 0 with Shift
    // opens the minirack menu, the other two cases the main rack.
    const bool minirack = (host_.deckOptions().eject == 1) != Keys().shiftHeld();
    if (minirack)
        OpenMinirackMenu();
    else
        host_.requestMainRackChoice();
}

void CFace::OpenMinirackMenu() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("visual_minirack"));
    const QStringList names = host_.minirackNames();
    // The no-minirack entry has no data, so choosing it does nothing.
    if (names.isEmpty())
        menu.addAction(kNoMiniracks);
    for (int n = 0; n < names.size() && n < kMenuCommands; ++n)
        menu.addAction(names[n])->setData(kMinirackCommand + n);
    // The entry chosen, however it was triggered (a click, the keyboard, an accessibility tool).
    QAction* chosen = nullptr;
    connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* action) { chosen = action; });
    menu.exec(QCursor::pos());
    if (!chosen || !chosen->data().isValid())
        return;
    // Subtracting the base turns the entry's data back into its index in names.
    const QString name = names[chosen->data().toInt() - kMinirackCommand];
    // The deck takes no input while the host handles the chosen minirack.
    setEnabled(false);
    host_.chooseFromMinirack(name);
    setEnabled(true);
}

} // namespace reelhouse

/*
 * Fits the common track to the adder's column-by-column run. The input track picks an entry and a
 * volume per column, the result track an exit per ball, and the final-carry track waits for
 * PassEnd. All three set moveNow when a ball enters, so InfoToBall passes it straight to MoveBall
 * and the start gate plays no part.
 */
#include "sim/PlusTrakes.h"

#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/reflect.h"
#include "sim/ControlGame.h"

namespace rb {

// ---- TrakePlusOut
// Replaces the track set-up: no single volume, no level event, no other track, no scene flow.
void TrakePlusOut::start() {
    colli4.clear();
    // colli4 takes the order of the object's colliders, and inPoint4 has to match it, since one
    // column index picks from both.
    for (auto* c : gameObject().getComponents<eng::Collider>()) colli4.emplace_back(c);
    ResetTheLot();
    pointAmount = std::int32_t(turnPoint.size()) + 2;
}

// An int argument picks this overload, a bool the inherited gate. Column 2 opens colli4[2] and
// makes inPoint4[2] the place where InfoToBall puts the ball and where its path starts.
void TrakePlusOut::OnClickStart(int column) {
    if (isDestroyed()) {
        eng::Log::thisIsNull();
        return;
    }
    if (column < 0 || std::size_t(column) >= colli4.size() || std::size_t(column) >= inPoint4.size()) {
        eng::Log::error(displayString() + ": no column " + std::to_string(column));
        return;
    }
    if (colli4[std::size_t(column)]) colli4[std::size_t(column)]->setEnabled(true);
    inPoint = inPoint4[std::size_t(column)];
    lot = column;
}

void TrakePlusOut::OnClickBallIn(eng::GameObject& other) {
    // Shut at once, so that one opening takes one ball.
    if (lot >= 0 && std::size_t(lot) < colli4.size() && colli4[std::size_t(lot)])
        colli4[std::size_t(lot)]->setEnabled(false);
    moveNow = true;
    if (setCopyBall) {
        CopyBall(other);
    } else {
        InputBall(other);
    }
}

void TrakePlusOut::ResetTheLot() {
    for (auto& c : colli4)
        if (c) c->setEnabled(false);
}

void TrakePlusOut::reflect(eng::Reflector& r) {
    TrakeMove::reflect(r);
    RB_LIST(r, inPoint4);
    RB_LIST(r, colli4);
}

// ---- TrakePlusIn
void TrakePlusIn::OnClickBallIn(eng::GameObject& other) {
    if (colli) colli->setEnabled(false);
    moveNow = true;
    InputBall(other);
}

// Does the work of StartRun itself, because the path has to end at the exit of this ball's number.
void TrakePlusIn::MoveBall(eng::GameObject& ball) {
    b = ball.getComponent<IBall>();
    if (!b || !inPoint || outPoint4.empty()) {
        eng::Log::error(displayString() + ": cannot park " + ball.name() +
                        (b ? " (no entry or no exit set)" : " (not a ball)"));
        return;
    }
    ball.transform().setPosition(inPoint->transform().position());
    b->ActionEndBall().subscribe(this, &TrakeMove::OnClickMoveEnd);
    ballOld = b;
    // A ball beyond the last exit has no place of its own: it shares the last one.
    std::size_t exit = std::size_t(lot < 0 ? 0 : lot);
    // With four exits the fifth ball comes with lot 4: the error names ball 5, it parks at index
    // 3, and lot goes on to 5.
    if (exit >= outPoint4.size()) {
        eng::Log::error(displayString() + ": no exit for ball " + std::to_string(lot + 1) +
                        " of the pass; it parks at the last exit");
        exit = outPoint4.size() - 1;
    }
    // An unset exit gives a path that starts and ends at the entry.
    const eng::GameObject* to = outPoint4[exit].get();
    PointPath path{inPoint->transform().position(),
                   to ? to->transform().position() : inPoint->transform().position()};
    b->BallMoveStart(path, turboSpeed, false);
    ++lot;
    if (lot > 4) eng::Log::error(displayString() + " " + std::to_string(lot));
}

// Leaves lot alone, so the next column's ball takes the next exit. A ball still on its way is
// detached, and its arrival no longer raises ActionEndTrake.
void TrakePlusIn::ResetTheLot() {
    TrakeMove::ResetTheLot();
    if (ballOld) ballOld->ActionEndBall().unsubscribe(this, &TrakeMove::OnClickMoveEnd);
}

void TrakePlusIn::ResetThePass() {
    TrakeMove::ResetThePass();
    lot = 0;
}

void TrakePlusIn::reflect(eng::Reflector& r) {
    TrakeMove::reflect(r);
    RB_LIST(r, outPoint4);
}

// ---- TrakeMoveToScore
void TrakeMoveToScore::start() {
    SetUpTrake();
    if (colli) colli->setEnabled(false);
    ControlGame::PassEnd.subscribe(this, &TrakeMoveToScore::PassEndAction);
}

void TrakeMoveToScore::OnClickBallIn(eng::GameObject& other) {
    if (colli) colli->setEnabled(false);
    moveNow = true;
    InputBall(other);
}

// SetUpTrake ties this override to ResetLot; the base version would reopen the entry at every
// column.
void TrakeMoveToScore::ResetTheLot() {
    if (colli) colli->setEnabled(false);
}

void TrakeMoveToScore::PassEndAction() {
    if (isDestroyed()) {
        eng::Log::thisIsNull();
        return;
    }
    if (colli) colli->setEnabled(true);
}

}  // namespace rb

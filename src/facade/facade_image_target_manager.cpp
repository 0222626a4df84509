/*
 * Runs a list of timeline players as a carousel driven by tracking events. The found handler
 * starts the current player, Update moves on when that player reports its end, and the lost
 * handler hides and stops them all. _currentIndex survives a loss, while the players' own flags
 * decide whether it advances.
 */
#include "facade/facade_image_target_manager.h"

#include "ar/extend_tracking_manager.h"

void FacadeImageTargetManager::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("_players", _players);
}

void FacadeImageTargetManager::DescribeHandlers(engine::HandlerList& h) {
    h.push_back({"handleTrackerFound", false, [this](int) { handleTrackerFound(); }});
    h.push_back({"handleTrackerLost", false, [this](int) { handleTrackerLost(); }});
}

void FacadeImageTargetManager::Awake() {
    for (auto& player : _players) player->hide();
}

// play() clears the flags of the player it starts, so one finish causes one step forward.
void FacadeImageTargetManager::Update() {
    if (_players[_currentIndex]->isFinished()) showNextFacadeVombel();
}

void FacadeImageTargetManager::handleTrackerFound() {
    engine::Debug::Log("FacadeImageTargetManager: target found");
    // Must be set before the next call, which returns at once while the flag is false.
    _isTracked = true;
    showNextFacadeVombel();
    ExtendTrackingManager::instance.get()->off();
}

// Stopping clears isPlayed(), so the next find restarts the animation that was interrupted instead
// of moving to the following one.
void FacadeImageTargetManager::handleTrackerLost() {
    _isTracked = false;
    hideAllFacadeVombel();
    engine::Debug::Log("FacadeImageTargetManager: target lost, every animation hidden and rewound");
}

void FacadeImageTargetManager::showNextFacadeVombel() {
    if (!_isTracked) return;
    for (auto& player : _players) player->hide();
    // Advances only past a player whose clock was seen at 2 s or more; the first find therefore
    // starts index 0. With three players, index 2 becomes 3, equals the count and wraps to 0.
    if (_players[_currentIndex]->isPlayed()) {
        _currentIndex = _currentIndex + 1;
        if (_currentIndex == _players.Count()) _currentIndex = 0;
    }
    TimelineAnimationPlayer& player = *_players[_currentIndex];
    player.show();
    player.play();
    // Which animation runs when: the one record of the series in a run's log.
    engine::Debug::Log("FacadeImageTargetManager: plays animation " +
                       std::to_string(_currentIndex) + " '" + player.node()->name + "' from 0 s");
}

void FacadeImageTargetManager::hideAllFacadeVombel() {
    for (auto& player : _players) {
        player->hide();
        player->stop();
    }
}

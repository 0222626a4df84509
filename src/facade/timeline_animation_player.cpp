/*
 * Wraps a timeline director with two progress flags and the switching of its content nodes. Update
 * watches the director and sets the flags; play and stop clear them.
 */
#include "facade/timeline_animation_player.h"

// The flag is set before the lookups, so they run once, and a node missing then is not searched
// for again.
void TimelineAnimationPlayer::_findNodes() {
    if (_found) return;
    _found = true;
    _container = node()->Find("Container");
    _camContainer = node()->Find("CamContainer");
    _playableDirector = GetComponent<engine::PlayableDirector>();
}

void TimelineAnimationPlayer::Awake() {
    _findNodes();
}

// A pause counts as the end only after the clock was seen playing at 2 s or later; a director
// paused before it ever ran is thus not taken as finished.
void TimelineAnimationPlayer::Update() {
    engine::PlayableDirector& director = *_playableDirector;
    if (director.state() == engine::PlayState::Playing && director.time >= PLAYED_DETECT_SEC)
        _isPlayed = true;
    if (_isPlayed && director.state() == engine::PlayState::Paused) _isFinished = true;
}

void TimelineAnimationPlayer::play() {
    _findNodes();
    _isPlayed = false;
    _isFinished = false;
    _playableDirector->time = 0;
    _playableDirector->Play();
}

void TimelineAnimationPlayer::stop() {
    _findNodes();
    _isPlayed = false;
    _isFinished = false;
    _playableDirector->time = 0;
    _playableDirector->Stop();
}

void TimelineAnimationPlayer::show() {
    _findNodes();
    if (engine::Node* n = _camContainer.get()) n->SetActive(true);
    if (engine::Node* n = _container.get()) n->SetActive(true);
}

void TimelineAnimationPlayer::hide() {
    _findNodes();
    if (engine::Node* n = _camContainer.get()) n->SetActive(false);
    if (engine::Node* n = _container.get()) n->SetActive(false);
}

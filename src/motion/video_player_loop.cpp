#include "motion/video_player_loop.h"

#include "platform/media/video_player.h"

namespace {
constexpr int64_t SEGMENT_FRAMES =
    int64_t{VideoPlayerLoop::EACH_VIDEO_SEC} * VideoPlayerLoop::VIDEO_FPS;
// The window ends this many frames before the segment's end, and starts this
// many before its start.
constexpr int64_t END_MARGIN = 2;
constexpr int64_t START_MARGIN = 2;
}  // namespace

void VideoPlayerLoop::Start() {
    _FindPlayer();
}

void VideoPlayerLoop::_FindPlayer() {
    if (_lookedUp) return;
    _videoPlayer = GetComponent<engine::VideoPlayer>();
    _lookedUp = true;
}

engine::VideoPlayer* VideoPlayerLoop::_Player() {
    _FindPlayer();
    return _videoPlayer.Checked();
}

int64_t VideoPlayerLoop::_SegmentStart() const {
    return int64_t{_videoIndex} * SEGMENT_FRAMES;
}

bool VideoPlayerLoop::_InsideWindow(int64_t frame) const {
    const int64_t start = _SegmentStart();
    return frame < start + SEGMENT_FRAMES - END_MARGIN && frame > start - START_MARGIN;
}

void VideoPlayerLoop::setVideoIndex(int index) {
    _videoIndex = index;
    seekVideoIndexBegen();
    _Player()->Play();
    _isSeeking = false;
}

void VideoPlayerLoop::seekVideoIndexBegen() {
    _Player()->SetFrame(_SegmentStart());
}

void VideoPlayerLoop::Update() {
    engine::VideoPlayer* player = _Player();
    if (!_isSeeking) {
        if (_InsideWindow(player->frame())) return;
        seekVideoIndexBegen();
        _isSeeking = true;
    }
    // A player that shows the sought frame at once ends the seek in this frame.
    if (_InsideWindow(player->frame())) _isSeeking = false;
}

#pragma once
// Loops one segment of the video player on its own node. The clip holds
// consecutive segments of EACH_VIDEO_SEC seconds at VIDEO_FPS frames a second;
// segment i is frames i × 300 to i × 300 + 299. Every frame, when the player
// shows a frame at or past the segment's last two frames (S + 298) or at or
// before S − 2, the loop asks for a jump back to the segment start S, once:
// it then waits, seeking, until the player reports a frame inside the window
// S − 1 to S + 297, and asks for no other jump meanwhile. A clip too short
// for its segment therefore stays seeking.
//
// Segment 2 is looped until setVideoIndex chooses another. The player is
// looked up before the first frame, or on the first setVideoIndex if that
// comes earlier (a target found in the very first frame). The loop never
// stops the player.
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/media/fwd.h"

class VideoPlayerLoop : public engine::Behaviour {
    VZ_BEHAVIOUR(VideoPlayerLoop)
  public:
    static constexpr int EACH_VIDEO_SEC = 10;
    static constexpr int VIDEO_FPS = 30;

    // Selects segment `index`, sends the player to its start and plays it. The
    // loop is left looping, so a player that still shows the old segment on the
    // next frame is sent once more.
    void setVideoIndex(int index);

    void Start() override;
    void Update() override;

    // For tests and diagnostics.
    int videoIndex() const { return _videoIndex; }
    bool isSeeking() const { return _isSeeking; }

  private:
    void seekVideoIndexBegen();
    void _FindPlayer();
    // The player; MissingReferenceError when the node has none.
    engine::VideoPlayer* _Player();
    // The segment's first frame; in 64 bits, so that no index overflows.
    int64_t _SegmentStart() const;
    bool _InsideWindow(int64_t frame) const;

    engine::Ref<engine::VideoPlayer> _videoPlayer;
    bool _lookedUp = false;
    int _videoIndex = 2;
    bool _isSeeking = false;
};

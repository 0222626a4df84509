#pragma once
// VideoPlayer: plays a VideoClip, drawing its frames into a render texture or
// a material's texture property.
//  - frame() is the number of the frame shown, -1 before the first one. While
//    playing, the player shows frame floor(t × frameRate) of its own playback
//    time t (scaled time, advanced once a frame in the animation phase), and
//    waits for the decoder when it is behind: the same run shows the same
//    frames every time. Play shows frame 0 (or the paused frame) in the frame
//    it is called, and the next frame comes one engine frame of time later.
//  - SetFrame(n) is a seek request: the player shows exactly frame n in the
//    animation phase of the frame it is asked in, so readers see it from the
//    next frame on; playing goes on from there. Past the clip's end it shows
//    the last frame, and says so once in the log.
//  - At the end a looping player wraps to frame 0; another stops on its last
//    frame. Pause holds the frame; Stop goes back before the first frame.
//  - Decoding runs on a worker thread a few frames ahead (video_decode_worker.h).
//    A clip whose data breaks ends its playback with one logged error.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/media/fwd.h"
#include "platform/render/image.h"

namespace engine {

class Material;
class RenderTexture;
class Texture;
template <class Picture>
class VideoDecodeWorkerOf;
using VideoDecodeWorker = VideoDecodeWorkerOf<Image>;

class VideoPlayer : public Behaviour {
    VZ_BEHAVIOUR(VideoPlayer)
  public:
    Ref<VideoClip> clip;
    bool isLooping = false;  // authored as "isLooping" or "loop"
    bool playOnAwake = true;
    // Where the frames go; either, both or neither.
    Ref<RenderTexture> targetTexture;
    Ref<Material> targetMaterial;
    std::string targetMaterialProperty = "_MainTex";

    void Play();
    void Pause();
    void Stop();
    bool isPlaying() const { return _playing; }
    bool isPaused() const { return _paused; }
    int64_t frame() const { return _frame; }
    void SetFrame(int64_t frame);
    // Seconds into the clip.
    double time() const { return _time; }
    // Of the clip; 0 without one.
    int64_t frameCount() const;
    double frameRate() const;
    double length() const;
    // The frame shown, RGBA; empty before the first.
    const Image& picture() const { return _picture; }

    void Describe(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // One engine frame of `dt` seconds (the frame's animation phase calls it).
    void Advance(double dt);
    VideoPlayer();
    ~VideoPlayer() override;

  private:
    void Register();
    void Show(int64_t number);
    void Draw();
    void Break(const std::string& reason);
    void Release();

    bool _registered = false;
    bool _playing = false, _paused = false;
    bool _fresh = false;  // Play was called: show the current time before advancing
    bool _broken = false;
    bool _toldPastEnd = false;
    double _time = 0;
    int64_t _frame = -1;
    int64_t _seek = -1;  // the frame asked for by SetFrame, -1: none
    Image _picture;
    const VideoClip* _openClip = nullptr;  // the clip the worker decodes
    std::unique_ptr<VideoDecodeWorker> _worker;
    Ref<Texture> _texture;  // the player's picture on the device, when it draws
};

}  // namespace engine

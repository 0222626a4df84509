/*
 * Turns engine time into a frame number and shows that frame. Play, Pause, Stop and SetFrame set
 * state that the next Advance reads; Advance picks the number from a pending seek or the playback
 * time, Show takes the picture from the decode worker, and Draw passes it to the targets. Failures
 * in opening or decoding end in Break, and from then on Advance returns at once.
 */
#include "platform/media/video_player.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/media/media_error.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_decode_worker.h"
#include "platform/media/video_runner.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"

namespace engine {

namespace {
// Playback time and frame numbers compare with this slack, like the engine's
// waits: after 30 steps of 1/30 s a 30 fps player shows frame 30.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("clip", clip);
    v.Field("isLooping", isLooping);
    v.Field("loop", isLooping);
    v.Field("playOnAwake", playOnAwake);
    v.Field("targetTexture", targetTexture);
    v.Field("targetMaterial", targetMaterial);
    v.Field("targetMaterialProperty", targetMaterialProperty);
}

void VideoPlayer::Register() {
    // Awake, Play and SetFrame all come here; a second entry in the runner would advance the
    // player twice per frame.
    if (_registered) return;
    _registered = true;
    VideoRunner::Of(*world()).Add(this);
}

void VideoPlayer::Awake() {
    Register();
}

void VideoPlayer::OnEnable() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::OnDestroy() {
    Release();
}

// Joins the decoding thread through the worker's destructor and destroys the texture Draw created.
// The target texture and material are left alone.
void VideoPlayer::Release() {
    _worker.reset();
    _openClip = nullptr;
    if (Texture* t = _texture.get()) world()->Destroy(t);
    _texture = nullptr;
}

int64_t VideoPlayer::frameCount() const {
    const VideoClip* c = clip.get();
    return c ? c->frameCount : 0;
}

double VideoPlayer::frameRate() const {
    const VideoClip* c = clip.get();
    return c ? c->frameRate : 0;
}

double VideoPlayer::length() const {
    const VideoClip* c = clip.get();
    return c ? c->length : 0;
}

void VideoPlayer::Play() {
    if (_playing || !clip) return;
    Register();
    // After Pause the time is kept and playback resumes there; after Stop or a finished clip it
    // starts at 0.
    if (!_paused) _time = 0;
    _playing = true;
    _paused = false;
    _fresh = true;
}

void VideoPlayer::Pause() {
    if (!_playing) return;
    _playing = false;
    _paused = true;
}

// The picture and the worker stay, so picture() still returns the last frame, and a later Play
// reuses the worker, which seeks back if needed.
void VideoPlayer::Stop() {
    _playing = _paused = _fresh = false;
    _time = 0;
    _frame = -1;
    _seek = -1;
}

void VideoPlayer::SetFrame(int64_t number) {
    Register();
    // Negative numbers become 0, because -1 in _seek means that no request is pending.
    _seek = std::max<int64_t>(0, number);
}

void VideoPlayer::Advance(double dt) {
    const VideoClip* c = clip.get();
    if (!c || _broken || c->frameCount <= 0 || c->frameRate <= 0) return;
    const int64_t count = c->frameCount;
    int64_t wanted;
    // A seek is served even while paused or stopped, and takes the place of this frame's time
    // step.
    if (_seek >= 0) {
        wanted = _seek;
        _seek = -1;
        if (wanted >= count) {
            if (!_toldPastEnd)
                world()->Log(LogLevel::Warning,
                             "VideoPlayer on '" + node()->Path() + "': frame " +
                                 std::to_string(wanted) + " is past the end of '" + c->name +
                                 "' (" + std::to_string(count) + " frames): showing frame " +
                                 std::to_string(count - 1));
            _toldPastEnd = true;
            wanted = count - 1;
        }
        // Playback goes on from the sought frame: frame 45 at 30 frames per second sets 1.5 s.
        // With _fresh cleared, the next Advance adds its dt.
        _time = double(wanted) / c->frameRate;
        _fresh = false;
    } else if (_playing) {
        if (_fresh)
            _fresh = false;
        else
            _time += dt;
        wanted = int64_t(std::floor(_time * c->frameRate + TIME_EPSILON));
        if (wanted >= count) {
            if (isLooping) {
                // Whole passes are taken off, however many a long step covers: with 100 frames at
                // 25 per second, 9 s gives frame 225, so two passes of 4 s go and 1 s, frame 25,
                // remains.
                _time -= double(wanted / count) * (double(count) / c->frameRate);
                wanted %= count;
            } else {
                wanted = count - 1;
                _time = c->length;
                _playing = false;
            }
        }
    } else {
        return;
    }
    // When the engine runs faster than the clip, the number often repeats and nothing is decoded
    // or drawn again.
    if (wanted != _frame) Show(wanted);
}

void VideoPlayer::Show(int64_t number) {
    const VideoClip* c = clip.get();
    // The worker is made on first use and again when `clip` points to another object. _openClip is
    // set only after opening succeeded, so it never names a clip without a worker.
    if (_openClip != c) {
        _worker.reset();
        _openClip = nullptr;
        try {
            _worker = std::make_unique<VideoDecodeWorker>(c->OpenDecoder(), c->frameRate);
        } catch (const MediaError& e) {
            Break(e.what());
            return;
        }
        _openClip = c;
    }
    // Blocks until the worker has the frame or the clip ends, which ties the frames shown to
    // playback time and not to decoding speed.
    const VideoDecodeWorker::Taken taken = _worker->Take(number, _picture);
    if (taken.got) {
        _frame = taken.number;
        Draw();
    }
    if (!taken.error.empty())
        Break(taken.error);
    else if (taken.ended && (!taken.got || taken.number < number))
        Break(c->path + ": the video ends at frame " +
              std::to_string(taken.got ? taken.number : -1) + " of the " +
              std::to_string(c->frameCount) + " it declares");
}

void VideoPlayer::Draw() {
    RenderTexture* target = targetTexture.get();
    Material* material = targetMaterial.get();
    // Without a target nothing is uploaded, but picture() still has the frame.
    if (!target && !material) return;
    if (Texture* t = _texture.get())
        t->Upload(_picture);
    else
        _texture = Texture::Create(_picture, clip ? clip->name : "video");
    if (target) Graphics::Blit(_texture.get(), target);
    // Compared at every draw, so a changed targetMaterial or a replaced property gets the player's
    // texture with the next frame.
    if (material && material->GetTexture(targetMaterialProperty) != _texture.get())
        material->SetTexture(targetMaterialProperty, _texture.get());
}

// _frame and _picture are kept, so the last frame shown can still be read.
void VideoPlayer::Break(const std::string& reason) {
    _broken = true;
    _playing = _paused = false;
    world()->Log(LogLevel::Error,
                 "VideoPlayer on '" + node()->Path() + "': " + reason + "; its playback ends");
    _worker.reset();
    _openClip = nullptr;
}

}  // namespace engine

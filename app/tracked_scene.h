#pragma once
// A scene loaded for its image targets alone, as `vuruz track` and `vuruz
// evaluate` watch a video with the tracker: on a recording device, with its
// AR session and the camera frame the video is decoded into, never stepped.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content_location.h"
#include "offline_world.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/media/video_decoder.h"
#include "platform/render/camera_frame.h"
#include "platform/render/recording/recording_device.h"
#include "scene_targets.h"

namespace vuruz {

// A video for the tracker to watch, its frames large enough to look in; a
// fault of it is a problem of what named it (MediaFault: `owner`, `what`).
std::unique_ptr<engine::VideoDecoder> OpenVideoToTrack(const std::string& file,
                                                       const std::string& owner,
                                                       const std::string& what);

class TrackedScene {
  public:
    // Throws engine::content::ContentError when the scene cannot be loaded,
    // or a target it names cannot be tracked.
    // `database`: the compiled target database the tracker will load, if any
    // (SceneTargetCheck).
    explicit TrackedScene(const ContentLocation& where, const std::filesystem::path& database = {});

    engine::World& world() { return _offline.world; }
    engine::CameraFrame& frame() { return *_frame; }
    // The scene's image targets, as the tracker wants them.
    std::vector<engine::ar::TrackerTarget> Targets();
    // The same, for a command that needs one at least: with none, throws
    // engine::ProblemError "ROOT/SCENE: the scene declares no image target,
    // there is nothing to VERB".
    std::vector<engine::ar::TrackerTarget> TargetsTo(const std::string& verb);

  private:
    std::filesystem::path _root;
    std::string _scene;  // as the problems show it
    engine::render::RecordingDevice _device;
    OfflineWorld _offline{_device};
    // The targets are checked as the scene loads, as `check` checks them.
    SceneTargetCheck _targetCheck;
    engine::CameraFrame* _frame = nullptr;
};

}  // namespace vuruz

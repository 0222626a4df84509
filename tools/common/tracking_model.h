#pragma once
// What an image-target tracker would report while the walk's camera moves: a
// picture is tracked while it is in view and facing the camera, with its pose
// in the AR camera's frame (camera at the origin, looking along +z, y up)
// every frame; when it leaves the view it is extended-tracked while the
// device tracker runs, else it has no pose. It is acquired by the image
// tracker's own find rule (find_rule.h: its centre and half of it in view,
// the part in view a good share of the frame across; a picture partly out of
// view is found) and kept, as the tracker follows it, while its centre is in
// view: acquiring asks for more than keeping (and for a view nearer
// square-on), so a picture at the edge of the view does not flicker.
#include <optional>
#include <string>
#include <vector>

#include "common/slope_scene_facts.h"
#include "common/walk_path.h"
#include "platform/ar/tracking_status.h"

namespace slopetools {

struct CameraIntrinsics {
    int width = 540, height = 960;
    float verticalFov = 60;  // degrees
    float FocalPixels() const;
    // Pixels from the top-left of a point in camera space (z forward); false
    // behind the camera.
    bool Project(const glm::vec3& cameraSpace, glm::vec2& pixel) const;
};

struct TrackingReport {
    std::string target;
    engine::ar::TrackingStatus status;
    std::optional<engine::ar::Pose> pose;  // camera frame
};

class TrackingModel {
  public:
    // `pictureSize`: the printed width and height in metres.
    TrackingModel(const SlopeSceneFacts& facts, CameraIntrinsics camera, glm::vec2 pictureSize);

    // The reports of one frame. The device tracker is running or not; the
    // model remembers each picture's status and reports changes, and poses
    // every frame while a picture has one.
    std::vector<TrackingReport> Frame(const CameraPose& camera, bool deviceTrackerRunning);

    // The picture's pose in the camera's frame.
    static engine::ar::Pose InCameraFrame(const CameraPose& camera, const SlopePicture& picture);
    // Whether the picture counts as seen: `keeping` uses the looser test of a
    // picture that is already tracked.
    bool Sees(const engine::ar::Pose& pose, bool keeping) const;

    static constexpr float ACQUIRE_FACING = 0.4f,
                           KEEP_FACING = 0.3f;  // cosine of the viewing angle

  private:
    enum class State { None, Tracked, Extended };
    const SlopeSceneFacts& _facts;
    CameraIntrinsics _camera;
    glm::vec2 _half;
    std::vector<State> _states;
};

}  // namespace slopetools

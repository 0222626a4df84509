/*
 * Turns camera poses into tracking reports for each picture. Frame moves a picture into the
 * camera's frame, Sees tests that pose, and the picture's remembered state picks the strict or the
 * looser test and the status to report. States carry over between calls, so frames must come in
 * time order. The facts are held by reference and must outlive the model.
 */
#include "common/tracking_model.h"

#include <algorithm>
#include <cmath>

#include "platform/ar/opencv/find_rule.h"

namespace slopetools {

float CameraIntrinsics::FocalPixels() const {
    // Half the height over the tangent of half the angle: 960 pixels at 60 degrees give 480 /
    // 0.577, about 831.
    return float(height) * 0.5f / std::tan(glm::radians(verticalFov) * 0.5f);
}

bool CameraIntrinsics::Project(const glm::vec3& p, glm::vec2& pixel) const {
    if (p.z <= 0.01f) return false;
    const float f = FocalPixels();
    // The y term is subtracted because pixel rows grow downwards while camera space has y up.
    pixel = {width * 0.5f + f * p.x / p.z, height * 0.5f - f * p.y / p.z};
    return true;
}

TrackingModel::TrackingModel(const SlopeSceneFacts& facts, CameraIntrinsics camera,
                             glm::vec2 pictureSize)
    : _facts(facts),
      _camera(camera),
      _half(pictureSize * 0.5f),
      _states(facts.pictures.size(), State::None) {}

engine::ar::Pose TrackingModel::InCameraFrame(const CameraPose& camera,
                                              const SlopePicture& picture) {
    const glm::quat inv = glm::inverse(camera.rotation);
    engine::ar::Pose pose;
    pose.position = inv * (picture.position - camera.position);
    pose.rotation = glm::normalize(inv * picture.rotation);
    return pose;
}

bool TrackingModel::Sees(const engine::ar::Pose& pose, bool keeping) const {
    const float distance = glm::length(pose.position);
    // The picture's front is -z of its frame; the camera must lie in front.
    const glm::vec3 front = pose.rotation * glm::vec3(0, 0, -1);
    // Both vectors have unit length, so the dot product is the cosine of the viewing angle: 0.4
    // allows about 66 degrees, 0.3 about 73.
    if (glm::dot(front, -pose.position / distance) < (keeping ? KEEP_FACING : ACQUIRE_FACING))
        return false;
    // Kept while its centre is in view, as the image tracker follows it.
    glm::vec2 px;
    if (!_camera.Project(pose.position, px)) return false;
    if (px.x < 0 || px.x >= float(_camera.width) || px.y < 0 || px.y >= float(_camera.height))
        return false;
    if (keeping) return true;
    // Acquiring: the image tracker's own rule (find_rule.h) on the outline.
    engine::ar::Corners outline;
    const glm::vec2 corners[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};  // around the outline
    for (size_t k = 0; k < 4; ++k) {
        const glm::vec3 corner = pose.position + pose.rotation * glm::vec3(corners[k] * _half, 0);
        // One corner too near or behind the camera stops a find, since the outline would be
        // incomplete.
        if (!_camera.Project(corner, px)) return false;
        outline[k] = {px.x, px.y};
    }
    return engine::ar::Findable(outline, {_camera.width, _camera.height});
}

std::vector<TrackingReport> TrackingModel::Frame(const CameraPose& camera,
                                                 bool deviceTrackerRunning) {
    using engine::ar::TrackingStatus;
    std::vector<TrackingReport> out;
    for (size_t i = 0; i < _facts.pictures.size(); ++i) {
        const SlopePicture& p = _facts.pictures[i];
        const engine::ar::Pose pose = InCameraFrame(camera, p);
        State& s = _states[i];
        // Only a Tracked picture gets the looser test; an Extended one must be acquired again.
        const bool seen = Sees(pose, s == State::Tracked);
        if (seen) {
            // A fresh find is reported as detected first, a return from extended
            // tracking as tracked at once.
            out.push_back({p.targetName,
                           s == State::None ? TrackingStatus::Detected : TrackingStatus::Tracked,
                           pose});
            s = State::Tracked;
        } else if (s != State::None && deviceTrackerRunning) {
            out.push_back({p.targetName, TrackingStatus::ExtendedTracked, pose});
            s = State::Extended;
        } else if (s != State::None) {
            // The loss is reported once: the state becomes None, and an unseen picture in that
            // state reports nothing.
            out.push_back({p.targetName, TrackingStatus::NoPose, std::nullopt});
            s = State::None;
        }
    }
    return out;
}

}  // namespace slopetools

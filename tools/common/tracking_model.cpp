/*
 * Simulates tracker reports from known geometry instead of images. For each picture, Frame
 * computes the pose in the camera's frame, lets Sees judge it by distance, angle and projection,
 * and moves that picture's entry in _states. The state feeds back into the next frame's test, so
 * frames must be given in walking order. The facts are held by reference: they must outlive the
 * model, and their picture list must keep its size and order.
 */
#include "common/tracking_model.h"

#include <algorithm>
#include <cmath>

namespace slopetools {

float CameraIntrinsics::FocalPixels() const {
    // Half the height over the tangent of half the angle: 960 pixels at 60 degrees give about 831.
    // Project uses it for both axes, so pixels are square.
    return float(height) * 0.5f / std::tan(glm::radians(verticalFov) * 0.5f);
}

bool CameraIntrinsics::Project(const glm::vec3& p, glm::vec2& pixel) const {
    // Keeps the division below away from zero; `pixel` is then left untouched.
    if (p.z <= 0.01f) return false;
    const float f = FocalPixels();
    // y is subtracted because rows count downwards. The result may lie outside the image, so
    // callers test the bounds.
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
    if (distance > (keeping ? KEEP_DISTANCE : ACQUIRE_DISTANCE)) return false;
    // The picture's front is -z of its frame; the camera must lie in front.
    const glm::vec3 front = pose.rotation * glm::vec3(0, 0, -1);
    // Both vectors have length one, so the dot product is the cosine: 0.4 allows about 66 degrees
    // off the front, 0.3 about 73.
    if (glm::dot(front, -pose.position / distance) < (keeping ? KEEP_FACING : ACQUIRE_FACING))
        return false;
    glm::vec2 px;
    if (keeping) {
        // The centre in view, away from the edge by a tenth of the picture's size.
        if (!_camera.Project(pose.position, px)) return false;
        // Half the size as projected, times 0.2, is a tenth of the whole. A 0.6 m picture 1.75 m
        // ahead with f = 831 gives about 28 pixels.
        const float margin =
            _camera.FocalPixels() * std::min(_half.x, _half.y) / pose.position.z * 0.2f;
        return px.x > margin && px.x < _camera.width - margin && px.y > margin &&
               px.y < _camera.height - margin;
    }
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            const glm::vec3 corner =
                pose.position + pose.rotation * glm::vec3(sx * _half.x, sy * _half.y, 0);
            if (!_camera.Project(corner, px)) return false;
            if (px.x < 2 || px.x > _camera.width - 2 || px.y < 2 || px.y > _camera.height - 2)
                return false;
        }
    return true;
}

std::vector<TrackingReport> TrackingModel::Frame(const CameraPose& camera,
                                                 bool deviceTrackerRunning) {
    using engine::ar::TrackingStatus;
    std::vector<TrackingReport> out;
    for (size_t i = 0; i < _facts.pictures.size(); ++i) {
        const SlopePicture& p = _facts.pictures[i];
        const engine::ar::Pose pose = InCameraFrame(camera, p);
        State& s = _states[i];
        // Only a tracked picture gets the looser test; an extended one must pass the strict one to
        // return.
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
            // Sent once: with the state back at None, later frames say nothing until the picture
            // is found again.
            out.push_back({p.targetName, TrackingStatus::NoPose, std::nullopt});
            s = State::None;
        }
    }
    return out;
}

}  // namespace slopetools

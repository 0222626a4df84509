/*
 * Smooths a pose with seven scalar filters, then brings the quaternion back to unit length. The
 * last output decides the sign of the next rotation, so poses must come in time order, with a
 * reset between separate finds.
 */
#include "platform/ar/opencv/pose_smoother.h"

namespace engine::ar {

PoseSmoother::PoseSmoother(double minCutoff, double positionBeta, double rotationBeta) {
    for (OneEuroFilter& f : _position) f = OneEuroFilter(minCutoff, positionBeta);
    for (OneEuroFilter& f : _rotation) f = OneEuroFilter(minCutoff, rotationBeta);
}

void PoseSmoother::Reset() {
    for (OneEuroFilter& f : _position) f.Reset();
    for (OneEuroFilter& f : _rotation) f.Reset();
    _primed = false;
}

Pose PoseSmoother::Filter(const Pose& pose, double dt) {
    Pose out;
    for (int i = 0; i < 3; ++i) out.position[i] = float(_position[i].Filter(pose.position[i], dt));
    // q and -q are one rotation: filter the one nearer the last.
    glm::quat q = pose.rotation;
    // Without the flip a mere change of sign would look like a large jump in the components.
    if (_primed && glm::dot(q, _last) < 0) q = -q;
    glm::quat f;
    f.x = float(_rotation[0].Filter(q.x, dt));
    f.y = float(_rotation[1].Filter(q.y, dt));
    f.z = float(_rotation[2].Filter(q.z, dt));
    f.w = float(_rotation[3].Filter(q.w, dt));
    out.rotation = glm::normalize(f);
    _last = out.rotation;
    _primed = true;
    return out;
}

}  // namespace engine::ar

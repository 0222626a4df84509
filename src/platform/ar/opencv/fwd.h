#pragma once
// The OpenCV image tracker: finds printed pictures in camera frames and follows
// them. A back end: behaviours never see it; programs add its tracking source.
namespace engine::ar {
class CornerSmoother;
class ImageTracker;
class OpenCvTrackingSource;
class OneEuroFilter;
class TrackerError;
struct TrackerTarget;
struct TargetObservation;
}  // namespace engine::ar

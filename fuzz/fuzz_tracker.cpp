// The image tracker's pictures, read as a tracked run reads them: the input
// is a target's picture file, checked as `vuruz check` and the tracker check
// a target (the bounded reader, the smallest size, the rating), and, when it
// decodes, a camera frame shown to a tracker of one fixed picture.
#include <memory>
#include <opencv2/imgproc.hpp>

#include "fuzz_root.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/content/image_file.h"

namespace {

// A tracker of one picture of random shapes (seeded), made once.
engine::ar::ImageTracker& Tracker() {
    static const std::unique_ptr<engine::ar::ImageTracker> tracker = [] {
        cv::RNG rng(7);
        cv::Mat bgr(256, 256, CV_8UC3, cv::Scalar(200, 190, 180));
        for (int i = 0; i < 60; ++i)
            cv::circle(bgr, {rng.uniform(0, 256), rng.uniform(0, 256)}, rng.uniform(4, 30),
                       cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)),
                       cv::FILLED);
        engine::ar::TrackerTarget t;
        t.name = "shapes";
        t.physicalWidth = 0.5f;
        t.image = engine::Image(bgr.cols, bgr.rows);
        cv::Mat rgba(bgr.rows, bgr.cols, CV_8UC4, t.image.rgba.data());
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        return std::make_unique<engine::ar::ImageTracker>(std::vector{t},
                                                          engine::ar::CameraIntrinsics{});
    }();
    return *tracker;
}

double time = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzzing::WriteInput("fuzz.png", data, size);
    engine::ar::TrackerTarget target;
    target.name = "fuzz";
    target.picture = path.string();
    target.physicalWidth = 0.5f;
    engine::ar::TargetFault(target);
    engine::Image frame;
    std::string error;
    if (engine::content::ReadImageFile(path, frame, error)) {
        Tracker().Process(frame, time, false);
        time += 1.0 / 30;
    }
    return 0;
}

// The image tracker's pictures, read as a tracked run reads them: the input
// is a target's picture file, checked as `vuruz check` and the tracker check
// a target (the bounded reader, the smallest size, the rating), and, when it
// decodes, a camera frame shown to a tracker of one fixed picture.
#include <algorithm>
#include <memory>
#include <random>

#include "fuzz_root.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/content/image_file.h"

namespace {

// A tracker of one picture of random rectangles (seeded), made once.
engine::ar::ImageTracker& Tracker() {
    static const std::unique_ptr<engine::ar::ImageTracker> tracker = [] {
        std::mt19937 random(7);
        auto below = [&](int n) { return int(random() % uint32_t(n)); };
        engine::ar::TrackerTarget t;
        t.name = "shapes";
        t.physicalWidth = 0.5f;
        t.image = engine::Image(256, 256);
        std::fill(t.image.rgba.begin(), t.image.rgba.end(), uint8_t(200));
        for (int i = 0; i < 120; ++i) {
            const int x0 = below(240), y0 = below(240), w = 4 + below(40), h = 4 + below(40);
            const uint8_t colour[3] = {uint8_t(below(256)), uint8_t(below(256)),
                                       uint8_t(below(256))};
            for (int y = y0; y < std::min(256, y0 + h); ++y)
                for (int x = x0; x < std::min(256, x0 + w); ++x)
                    std::copy(colour, colour + 3, t.image.at(x, y));
        }
        return std::make_unique<engine::ar::ImageTracker>(std::vector{t},
                                                          engine::ar::CameraIntrinsics{});
    }();
    return *tracker;
}

double frameTime = 0;  // seconds, one frame later each input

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
        Tracker().Process(frame, frameTime, false);
        frameTime += 1.0 / 30;
    }
    return 0;
}

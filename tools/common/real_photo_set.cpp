/*
 * Loads two lists of packaged photos as grey images, makes numbered test frames from them, and
 * reduces a finder's outcomes to counts and medians. LoadPhotoSet has to fill the set first,
 * because MakePair draws its picture indices from the set's sizes. MakePair takes its randomness
 * from one generator seeded by seed and index, so a frame does not depend on earlier calls.
 * Summarise matches pairs and outcomes by position.
 */
#include "common/real_photo_set.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "common/packaged_photos.h"

namespace photoset {

namespace {

namespace fs = std::filesystem;

const fs::path OPENCV_DATA = packaged::OPENCV_EXAMPLES / "data";
const fs::path& SKIMAGE_DATA = packaged::SKIMAGE_DATA;

// Pictures one would print: photographs and paintings with detail across
// them, of many kinds (a graffiti wall, a painting, faces, fruit, a building,
// a box, street scenes, an animal, a still life).
const std::vector<std::pair<fs::path, const char*>> TARGETS{
    {OPENCV_DATA, "graf1.png"},    {OPENCV_DATA, "starry_night.jpg"},
    {OPENCV_DATA, "baboon.jpg"},   {OPENCV_DATA, "fruits.jpg"},
    {OPENCV_DATA, "building.jpg"}, {OPENCV_DATA, "leuvenA.jpg"},
    {OPENCV_DATA, "box.png"},      {SKIMAGE_DATA, "astronaut.png"},
    {SKIMAGE_DATA, "coffee.png"},  {SKIMAGE_DATA, "chelsea.png"},
    {SKIMAGE_DATA, "camera.png"},  {SKIMAGE_DATA, "motorcycle_left.png"},
};
// Walls: other photos, none of the same scene as a target.
const std::vector<std::pair<fs::path, const char*>> BACKGROUNDS{
    {OPENCV_DATA, "rubberwhale1.png"}, {OPENCV_DATA, "aloeL.jpg"},
    {OPENCV_DATA, "basketball1.png"},  {OPENCV_DATA, "stuff.jpg"},
    {OPENCV_DATA, "home.jpg"},         {OPENCV_DATA, "board.jpg"},
    {OPENCV_DATA, "smarties.png"},     {OPENCV_DATA, "messi5.jpg"},
    {SKIMAGE_DATA, "gravel.png"},      {SKIMAGE_DATA, "grass.png"},
    {SKIMAGE_DATA, "brick.png"},       {SKIMAGE_DATA, "hubble_deep_field.jpg"},
    {SKIMAGE_DATA, "coins.png"},       {SKIMAGE_DATA, "rocket.jpg"},
};

bool Load(const std::vector<std::pair<fs::path, const char*>>& files, std::vector<Photo>& out,
          std::string& error) {
    for (const auto& [folder, name] : files) {
        const fs::path path = folder / name;
        engine::Image image;
        if (!packaged::ReadPhoto(path, image, error)) return false;
        // This header borrows the image's pixels without copying them; cvtColor writes to a buffer
        // p.grey owns, so the photo outlives image.
        const cv::Mat rgba(image.height, image.width, CV_8UC4, image.rgba.data());
        Photo p;
        p.name = name;
        p.path = path;
        cv::cvtColor(rgba, p.grey, cv::COLOR_RGBA2GRAY);
        out.push_back(std::move(p));
    }
    return true;
}

}  // namespace

bool LoadPhotoSet(PhotoSet& out, std::string& error) {
    // Emptied first, because Load appends. After a failure the photos read before the bad file
    // remain in out.
    out = {};
    return Load(TARGETS, out.targets, error) && Load(BACKGROUNDS, out.backgrounds, error);
}

namespace {
// A well-mixed seed per pair (splitmix64): OpenCV's generator started from
// nearby seeds gives correlated first draws.
uint64_t Mix(uint64_t x) {
    // Unsigned overflow wraps, and each step can be undone, so different inputs keep different
    // results.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
}  // namespace

Pair MakePair(const PhotoSet& set, uint64_t seed, int index) {
    // Mixing the seed before adding the index separates the runs: a plain sum would give seed 1,
    // index 2 and seed 2, index 1 the same frame.
    cv::RNG rng(Mix(Mix(seed) + uint64_t(index)));
    Pair pair;
    pair.target = size_t(rng.uniform(0, int(set.targets.size())));
    // With ABSENT_EVERY at 6, indices 5, 11 and 17 are absent and 0 to 4 are present.
    pair.present = index % ABSENT_EVERY != ABSENT_EVERY - 1;
    const cv::Mat& background =
        set.backgrounds[size_t(rng.uniform(0, int(set.backgrounds.size())))].grey;
    // Drawn independently of the background, so both may be the same photo. The order of draws is
    // part of the result: moving or adding one changes the frames of a seed.
    const cv::Mat& cover =
        set.backgrounds[size_t(rng.uniform(0, int(set.backgrounds.size())))].grey;
    if (pair.present) {
        do {
            pair.view = engine::ar::RandomViewParameters(rng);
            pair.seen = engine::ar::SimulateView(set.targets[pair.target].grey, background, cover,
                                                 pair.view, FRAME_SIZE, rng);
        } while (pair.seen.inView < MIN_IN_VIEW);
        return pair;
    }
    // Two other pictures of the set over the background, degraded as one view.
    pair.view = engine::ar::RandomViewParameters(rng);
    cv::Mat wall = background;
    for (int d = 0; d < 2; ++d) {
        // Drawing from one fewer and stepping over the target excludes it evenly: with 12 targets
        // and target 4, a draw of 3 stays 3, 4 becomes 5 and 10 becomes 11.
        size_t other = size_t(rng.uniform(0, int(set.targets.size()) - 1));
        if (other >= pair.target) ++other;
        engine::ar::ViewParameters place = engine::ar::RandomViewParameters(rng);
        place.scale = rng.uniform(0.3, 0.8);
        // Neutral values here, because Degrade applies pair.view once to the finished frame.
        place.blur = place.noise = 0;
        place.brightness = 1;
        place.jpegQuality = 0;
        wall =
            engine::ar::SimulateView(set.targets[other].grey, wall, cover, place, FRAME_SIZE, rng)
                .frame;
    }
    pair.seen.frame = wall.clone();
    engine::ar::Degrade(pair.seen.frame, pair.view, rng);
    return pair;
}

}  // namespace photoset

namespace photoset {

namespace {
// Takes a copy because nth_element reorders it. An even count gives the upper middle value: 1, 2,
// 3, 4 gives 3.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}
}  // namespace

Summary Summarise(const std::vector<Pair>& pairs, const std::vector<Outcome>& outcomes,
                  const std::vector<bool>& chosen) {
    Summary s;
    std::vector<double> errors, ms;
    for (size_t i = 0; i < pairs.size() && i < outcomes.size(); ++i) {
        // A non-empty chosen needs an entry for every pair visited.
        if (!chosen.empty() && !chosen[i]) continue;
        const Outcome& o = outcomes[i];
        ms.push_back(o.ms);
        if (!pairs[i].present) {
            ++s.absent;
            s.falseFinds += o.found;
            continue;
        }
        ++s.present;
        if (!o.found) continue;
        ++s.found;
        errors.push_back(o.error);
        // A find 12 pixels off counts as found but neither within nor far; exactly 5 is within,
        // exactly 20 is not far.
        s.within += o.error <= WITHIN_PIXELS;
        s.far += o.error > FAR_PIXELS;
    }
    s.medianError = Median(errors);
    s.medianMs = Median(ms);
    return s;
}

}  // namespace photoset

/*
 * Cuts photographs into a shuffled grid of square cells, which become either pictures to track or
 * crops for the walls behind them. MakePhotoSet takes distractors from the end of the shuffled
 * cells and works through the front until it has enough targets. MakePhotoFrame renders one camera
 * frame from such a set and records the true outline, while TrackerTargets converts the same
 * pictures to the tracker's type. Random choices come from generators seeded by the caller, so
 * equal inputs and seeds repeat the result.
 */
#include "common/photo_targets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <stdexcept>

#include "common/packaged_photos.h"
#include "platform/ar/opencv/picture_rating.h"

namespace phototools {

namespace {

// Photographs only (no drawings, charts, logos, calibration boards or
// textures that repeat, nor a plant before a wallpaper whose motif repeats
// across the photograph), one of each pair of near-identical views. Nor
// photographs of many alike things (a spread of playing cards): a crop of
// one card's corner is a target that the wall's crops of the other cards
// show too, so finding "it" there would be right, not a wrong find.
const char* const OPENCV_PHOTOS[] = {
    "data/aero1.jpg",
    "data/baboon.jpg",
    "data/board.jpg",
    "data/building.jpg",
    "data/butterfly.jpg",
    "data/ela_original.jpg",
    "data/fruits.jpg",
    "data/graf1.png",
    "data/home.jpg",
    "data/leuvenA.jpg",
    "data/messi5.jpg",
    "data/orange.jpg",
    "data/apple.jpg",
    "data/squirrel_cls.jpg",
    "data/starry_night.jpg",
    "data/stuff.jpg",
    "data/box_in_scene.png",
    "data/rubberwhale1.png",
    "data/smarties.png",
    "data/basketball1.png",
    "data/chicky_512.png",
    "data/licenseplate_motion.jpg",
    "data/pca_test1.jpg",
    "ximgproc/stanford.png",
    "alphamat/input_images/plant.jpg",
    "text/scenetext01.jpg",
    "text/scenetext02.jpg",
    "text/scenetext03.jpg",
    "text/scenetext04.jpg",
    "text/scenetext05.jpg",
    "text/scenetext06.jpg",
    "hfs/data/000.jpg",
    "hfs/data/001.jpg",
    "hfs/data/002.jpg",
    "fuzzy/input.png",
    "data/text_defocus.jpg",
    "data/text_motion.jpg",
    "data/Blender_Suzanne1.jpg",
    "text/scenetext_segmented_word01.jpg",
    "text/scenetext_segmented_word02.jpg",
    "text/scenetext_segmented_word03.jpg",
    "text/scenetext_segmented_word04.jpg",
    "text/scenetext_segmented_word05.jpg",
};
const char* const SKIMAGE_PHOTOS[] = {
    "astronaut.png", "camera.png", "chelsea.png", "coffee.png", "motorcycle_left.png",
    "rocket.jpg",    "ihc.png",    "coins.png",   "retina.jpg",
};

// Cells for this many more targets than MAX_TARGETS, as some are too plain.
constexpr double CELL_SPARE = 2.8;
// The share of shuffled cells kept for the walls. It also enters the cell size, so changing it can
// alter the targets as well.
constexpr double DISTRACTOR_SHARE = 0.12;

struct Cell {
    size_t photo;
    cv::Rect rect;
};

// cv::Mat takes a non-const pointer, hence the cast; the wrapped pixels are only read. cvtColor
// writes to fresh memory, so the result outlives `image`.
cv::Mat ToBgr(const engine::Image& image) {
    const cv::Mat rgba(image.height, image.width, CV_8UC4, const_cast<uint8_t*>(image.rgba.data()));
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

double Uniform(std::mt19937_64& rng, double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(rng);
}

// The colours changed: hue turned, saturation and brightness curve scaled.
cv::Mat Recolour(const cv::Mat& bgr, std::mt19937_64& rng) {
    cv::Mat hsv;
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    const int hue = int(Uniform(rng, 0, 180));
    const double saturation = Uniform(rng, 0.6, 1.4), gamma = Uniform(rng, 0.75, 1.35);
    // A table needs one pow per level instead of one per pixel. Black and white stay fixed while
    // the middle moves: gamma 0.75 takes 64 to 90, gamma 1.25 takes it to 45.
    uint8_t valueCurve[256];
    for (int v = 0; v < 256; ++v)
        valueCurve[v] = cv::saturate_cast<uint8_t>(255.0 * std::pow(v / 255.0, gamma));
    for (int y = 0; y < hsv.rows; ++y)
        for (cv::Vec3b& p : cv::Mat_<cv::Vec3b>(hsv.row(y))) {
            // OpenCV keeps 8-bit hue as 0 to 179, so the turn wraps there: 170 turned by 30 gives
            // 20. Saturation is clamped instead.
            p[0] = uint8_t((p[0] + hue) % 180);
            p[1] = cv::saturate_cast<uint8_t>(p[1] * saturation);
            p[2] = valueCurve[p[2]];
        }
    cv::Mat out;
    cv::cvtColor(hsv, out, cv::COLOR_HSV2BGR);
    return out;
}

// Turns clockwise by `quarters`, which must not be negative; 3 becomes one turn anticlockwise.
// Zero still clones, since the crop passed in is a view of the photograph and the result must not
// share its pixels.
cv::Mat Turned(const cv::Mat& m, int quarters) {
    if (quarters % 4 == 0) return m.clone();
    cv::Mat out;
    cv::rotate(m, out,
               quarters % 4 == 1   ? cv::ROTATE_90_CLOCKWISE
               : quarters % 4 == 2 ? cv::ROTATE_180
                                   : cv::ROTATE_90_COUNTERCLOCKWISE);
    return out;
}

std::vector<Cell> Cells(const std::vector<cv::Mat>& photos) {
    double area = 0;
    for (const cv::Mat& p : photos) area += double(p.total());
    const int side =
        std::max(48, int(std::sqrt(area / (MAX_TARGETS * CELL_SPARE / (1 - DISTRACTOR_SHARE)))));
    std::vector<Cell> cells;
    for (size_t i = 0; i < photos.size(); ++i)
        for (int y = 0; y + side <= photos[i].rows; y += side)
            for (int x = 0; x + side <= photos[i].cols; x += side)
                cells.push_back({i, {x, y, side, side}});
    return cells;
}

}  // namespace

// Files that are not installed are left out without an error. The order sets the cells' order
// before the shuffle, so a changed list or a missing file can yield other targets for the same
// seed.
std::vector<std::filesystem::path> PhotoFiles() {
    std::vector<std::filesystem::path> files;
    for (const char* f : OPENCV_PHOTOS)
        if (std::filesystem::exists(packaged::OPENCV_EXAMPLES / f))
            files.push_back(packaged::OPENCV_EXAMPLES / f);
    for (const char* f : SKIMAGE_PHOTOS)
        if (std::filesystem::exists(packaged::SKIMAGE_DATA / f))
            files.push_back(packaged::SKIMAGE_DATA / f);
    return files;
}

std::vector<cv::Mat> ReadPhotos(const std::vector<std::filesystem::path>& files) {
    std::vector<cv::Mat> photos;
    for (const std::filesystem::path& f : files) {
        engine::Image image;
        std::string error;
        if (!packaged::ReadPhoto(f, image, error)) throw std::runtime_error(error);
        photos.push_back(ToBgr(image));
    }
    return photos;
}

PhotoSet MakePhotoSet(const std::vector<cv::Mat>& photos, int count, uint64_t seed) {
    if (count > MAX_TARGETS)
        throw std::runtime_error("at most " + std::to_string(MAX_TARGETS) + " targets");
    std::vector<Cell> cells = Cells(photos);
    std::mt19937_64 order(seed);
    std::shuffle(cells.begin(), cells.end(), order);
    // Rounded down: 3010 cells give 361 distractors and leave 2649 to try as targets. `count`
    // plays no part, so the split is the same for every set size.
    const size_t distractors = size_t(double(cells.size()) * DISTRACTOR_SHARE);
    PhotoSet set;
    for (size_t i = cells.size() - distractors; i < cells.size(); ++i)
        set.distractors.push_back(photos[cells[i].photo](cells[i].rect).clone());
    for (size_t i = 0; i + distractors < cells.size() && int(set.targets.size()) < count; ++i) {
        // Each cell's own generator: a target is the same in every set size.
        std::mt19937_64 rng(seed * 1000003u + i);
        const Cell& c = cells[i];
        const int w = int(c.rect.width * Uniform(rng, 0.75, 1.0));
        const int h = int(c.rect.height * Uniform(rng, 0.75, 1.0));
        // The offset is drawn from what the reduced width and height leave over, so the crop stays
        // inside its cell and targets cannot overlap.
        const cv::Rect crop(c.rect.x + int(Uniform(rng, 0, c.rect.width - w)),
                            c.rect.y + int(Uniform(rng, 0, c.rect.height - h)), w, h);
        const int quarters = int(Uniform(rng, 0, 4));
        const double longSide = Uniform(rng, 200, 400);
        cv::Mat picture = Recolour(Turned(photos[c.photo](crop), quarters), rng);
        const double scale = longSide / std::max(picture.cols, picture.rows);
        cv::resize(picture, picture, cv::Size(), scale, scale, cv::INTER_CUBIC);
        cv::Mat gray;
        cv::cvtColor(picture, gray, cv::COLOR_BGR2GRAY);
        // Rated after recolouring and scaling, as that is the picture the tracker gets. A rejected
        // cell uses up no number, so names run without gaps and match the index in `targets`.
        if (engine::ar::RatePicture(gray).score < engine::ar::MIN_TRACKABLE_SCORE + 5) continue;
        char name[32];
        std::snprintf(name, sizeof name, "photo%04zu", set.targets.size());
        set.targets.push_back({name, picture});
    }
    if (int(set.targets.size()) < count)
        throw std::runtime_error("the photographs hold " + std::to_string(set.targets.size()) +
                                 " trackable cells, not " + std::to_string(count));
    return set;
}

// The wall is drawn from `rng` before the target, so for one set, seed and size it starts out the
// same whichever target is shown. The set needs at least one distractor, and `target` must be
// below the number of targets.
PhotoFrame MakePhotoFrame(const PhotoSet& set, int target, uint64_t seed, cv::Size size) {
    std::mt19937_64 rng(seed);
    PhotoFrame frame;
    frame.target = target;
    // The wall: distractors at random scales, side by side in rows.
    frame.bgr = cv::Mat(size, CV_8UC3, cv::Scalar(120, 120, 120));
    for (int y = 0; y < size.height;) {
        const int rowHeight = int(Uniform(rng, 90, 220));
        for (int x = 0; x < size.width;) {
            const cv::Mat& d =
                set.distractors[size_t(Uniform(rng, 0, double(set.distractors.size())))];
            cv::Mat tile;
            cv::resize(d, tile, cv::Size(int(rowHeight * Uniform(rng, 0.7, 1.4)), rowHeight));
            // Tiles may overrun the right and bottom edges; only the part inside the frame is
            // copied.
            const cv::Rect into =
                cv::Rect(x, y, tile.cols, tile.rows) & cv::Rect(cv::Point(0, 0), size);
            tile(cv::Rect(0, 0, into.width, into.height)).copyTo(frame.bgr(into));
            x += tile.cols;
        }
        y += rowHeight;
    }
    if (target >= 0) {
        const cv::Mat& picture = set.targets[size_t(target)].bgr;
        const double shorter = std::min(size.width, size.height);
        const double across = shorter * Uniform(rng, 0.35, 0.75);
        const double aspect = double(picture.rows) / picture.cols;
        // `across` is the longer side whatever the shape: at 240, a picture twice as high as wide
        // gets half sizes 60 and 120.
        const double halfW = 0.5 * across / std::max(1.0, aspect),
                     halfH = 0.5 * across * std::min(1.0, aspect);
        // A rectangle in space seen through a pinhole camera of a 60 degree
        // vertical field of view (the tracker's default), so that the outline
        // is one a pose can give: turned in its plane and tilted up to 25
        // degrees about both axes.
        const double focal = 0.5 * size.height / std::tan(CV_PI / 6);
        const cv::Point2d principal(0.5 * size.width, 0.5 * size.height);
        std::array<cv::Point2f, 4> quad;
        const double sx[] = {-1, 1, 1, -1}, sy[] = {-1, -1, 1, 1};
        // Draws poses until all four corners lie more than 8 pixels inside the frame, at most 52
        // times, then goes on with the last one drawn. Without the bound, a size that no pose fits
        // would loop forever.
        for (int attempt = 0;; ++attempt) {
            const double roll = Uniform(rng, -0.6, 0.6), tiltX = Uniform(rng, -0.45, 0.45),
                         tiltY = Uniform(rng, -0.45, 0.45);
            cv::Matx33d rotation;
            cv::Rodrigues(cv::Vec3d(tiltX, tiltY, roll), rotation);
            const double depth = focal;  // the rectangle's half sizes are in pixels at depth focal
            const cv::Vec3d centre((Uniform(rng, 0.35, 0.65) * size.width - principal.x),
                                   (Uniform(rng, 0.35, 0.65) * size.height - principal.y), depth);
            bool inside = true;
            for (int k = 0; k < 4; ++k) {
                // Dividing by p[2] gives the perspective: a corner tilted nearer than `focal` is
                // pushed away from the principal point.
                const cv::Vec3d p = rotation * cv::Vec3d(sx[k] * halfW, sy[k] * halfH, 0) + centre;
                const cv::Point2f q(float(principal.x + focal * p[0] / p[2]),
                                    float(principal.y + focal * p[1] / p[2]));
                quad[size_t(k)] = q;
                inside =
                    inside && q.x > 8 && q.y > 8 && q.x < size.width - 8 && q.y < size.height - 8;
            }
            if (inside || attempt > 50) break;
        }
        // The corner order must match `quad`, or the picture would come out mirrored or twisted.
        const std::vector<cv::Point2f> from{{0, 0},
                                            {float(picture.cols), 0},
                                            {float(picture.cols), float(picture.rows)},
                                            {0, float(picture.rows)}};
        const cv::Mat h =
            cv::getPerspectiveTransform(from, std::vector<cv::Point2f>(quad.begin(), quad.end()));
        // BORDER_TRANSPARENT leaves pixels the picture does not cover untouched, so the wall stays
        // visible around it.
        cv::warpPerspective(picture, frame.bgr, h, size, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        frame.corners = quad;
    }
    cv::GaussianBlur(frame.bgr, frame.bgr, cv::Size(0, 0), Uniform(rng, 0.4, 1.0));
    // Signed, as noise goes both ways; the sum is clamped to 8 bits, so 254 plus 5 gives 255.
    // Added after the blur, which would otherwise smooth it.
    cv::Mat noise(size, CV_16SC3);
    cv::RNG(seed).fill(noise, cv::RNG::NORMAL, 0, 3);
    cv::add(frame.bgr, noise, frame.bgr, cv::noArray(), CV_8U);
    return frame;
}

std::vector<engine::ar::TrackerTarget> TrackerTargets(const PhotoSet& set, float width) {
    std::vector<engine::ar::TrackerTarget> targets;
    for (const PhotoTarget& p : set.targets) {
        engine::ar::TrackerTarget t;
        t.name = p.name;
        t.physicalWidth = width;
        cv::Mat rgba;
        cv::cvtColor(p.bgr, rgba, cv::COLOR_BGR2RGBA);
        t.image = engine::Image(rgba.cols, rgba.rows);
        // cvtColor allocated `rgba` itself, so its rows have no padding and one copy takes the
        // whole picture.
        std::memcpy(t.image.rgba.data(), rgba.data, t.image.rgba.size());
        targets.push_back(std::move(t));
    }
    return targets;
}

}  // namespace phototools

/*
 * Detects more corners than the budget, then shares the budget out over a grid of cells before ORB
 * computes descriptors, so that the points, angles and descriptors returned describe one thinned
 * list in one order.
 */
#include "platform/ar/opencv/spread_features.h"

#include <algorithm>

namespace engine::ar {

OrbFeatures SpreadFrameFeatures(const cv::Mat& gray, int maxFeatures) {
    OrbFeatures out;
    if (gray.empty() || maxFeatures <= 0) return out;
    const cv::Ptr<cv::ORB> orb = FeatureDetector(maxFeatures * SPREAD_OVERSHOOT);
    std::vector<cv::KeyPoint> found;
    orb->detect(gray, found);
    if (int(found.size()) > maxFeatures) {
        // Strongest first, so that a cell filled first come, first served holds its strongest.
        std::stable_sort(
            found.begin(), found.end(),
            [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
        const int across = (gray.cols + SPREAD_CELL - 1) / SPREAD_CELL,
                  down = (gray.rows + SPREAD_CELL - 1) / SPREAD_CELL;
        // A 640 x 480 frame has 11 x 8 = 88 cells, so 2,000 features give 22 a cell. With more
        // cells than features the division gives 0, and the floor of 1 still lets cells take one
        // until the budget is spent.
        const int share = std::max(1, maxFeatures / (across * down));
        std::vector<int> inCell(size_t(across * down), 0);
        std::vector<cv::KeyPoint> kept, rest;
        kept.reserve(size_t(maxFeatures));
        for (const cv::KeyPoint& k : found) {
            const int cell = std::clamp(int(k.pt.y) / SPREAD_CELL, 0, down - 1) * across +
                             std::clamp(int(k.pt.x) / SPREAD_CELL, 0, across - 1);
            if (inCell[size_t(cell)] < share && int(kept.size()) < maxFeatures) {
                ++inCell[size_t(cell)];
                kept.push_back(k);
            } else {
                rest.push_back(k);
            }
        }
        for (size_t i = 0; i < rest.size() && int(kept.size()) < maxFeatures; ++i)
            kept.push_back(rest[i]);
        found = std::move(kept);
    }
    // ORB describes the points it was given (dropping any too near an edge).
    orb->compute(gray, found, out.descriptors);
    // Read after compute, which may have shortened `found`: row i of the descriptors belongs to
    // point i.
    for (const cv::KeyPoint& k : found) {
        out.points.push_back(PixelCentre(k));
        out.angles.push_back(k.angle);
    }
    return out;
}

}  // namespace engine::ar

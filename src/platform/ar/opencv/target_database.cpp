#include "platform/ar/opencv/target_database.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace engine::ar {

namespace {
// At each plain scale; each tilted view takes two thirds of it. A picture
// partly covered or out of view shows a share of them only.
constexpr int FEATURES_PER_SCALE = 1000;
constexpr float RATIO = 0.8f;
constexpr int MAX_DISTANCE = 64;  // of 256 bits
}  // namespace

void TargetDatabase::Add(const std::string& name, const cv::Mat& gray, float widthMetres) {
    TargetPicture t;
    t.name = name;
    t.pixels = gray.size();
    t.widthMetres = widthMetres;
    t.heightMetres = widthMetres * float(gray.rows) / float(gray.cols);
    t.features = TargetFeatures(gray, FEATURES_PER_SCALE);
    const double reduce = double(REDUCED_SIDE) / std::max(gray.cols, gray.rows);
    cv::resize(gray, t.reduced, cv::Size(), reduce, reduce, cv::INTER_AREA);
    _targets.push_back(std::move(t));
}

void TargetDatabase::Build() {
    _all.release();
    _owner.clear();
    _row.clear();
    for (size_t i = 0; i < _targets.size(); ++i) {
        const cv::Mat& d = _targets[i].features.descriptors;
        _all.push_back(d);
        for (int r = 0; r < d.rows; ++r) {
            _owner.push_back(int(i));
            _row.push_back(r);
        }
    }
    _index.Build(_all);
}

std::vector<std::vector<FeatureMatch>> TargetDatabase::Match(const cv::Mat& frame) const {
    std::vector<std::vector<FeatureMatch>> out(_targets.size());
    if (_index.empty() || frame.empty()) return out;
    const std::vector<VocabularyIndex::Neighbours> found = _index.Search(frame);
    for (int q = 0; q < frame.rows; ++q) {
        const int best = found[size_t(q)].best;
        if (best < 0 || best >= int(_owner.size())) continue;
        const float d0 = float(found[size_t(q)].bestDistance);
        if (d0 > MAX_DISTANCE) continue;
        const int second = found[size_t(q)].second;
        if (second >= 0 && second < int(_owner.size())) {
            // The same corner found at two scales of one picture is no rival.
            const bool samePlace =
                _owner[size_t(second)] == _owner[size_t(best)] &&
                cv::norm(_targets[size_t(_owner[size_t(best)])]
                             .features.points[size_t(_row[size_t(best)])] -
                         _targets[size_t(_owner[size_t(second)])]
                             .features.points[size_t(_row[size_t(second)])]) < 12;
            if (!samePlace && d0 > RATIO * float(found[size_t(q)].secondDistance)) continue;
        }
        out[size_t(_owner[size_t(best)])].push_back({q, _row[size_t(best)]});
    }
    return out;
}

}  // namespace engine::ar

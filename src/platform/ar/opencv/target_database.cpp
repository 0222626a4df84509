#include "platform/ar/opencv/target_database.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <opencv2/imgproc.hpp>

namespace engine::ar {

namespace {
// At each plain scale; each tilted view takes two thirds of it. A picture
// partly covered or out of view shows a share of them only.
constexpr int FEATURES_PER_SCALE = 1000;
constexpr float RATIO = 0.8f;
constexpr int MAX_DISTANCE = 64;  // of 256 bits
constexpr float SAME_PLACE_PIXELS = 12;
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

void TargetDatabase::Stack() {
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
}

void TargetDatabase::Weigh() {
    _norm.assign(_targets.size(), 0.0f);
    for (size_t r = 0; r < _owner.size(); ++r)
        _norm[size_t(_owner[r])] += _index.Weight(int(r)) * _index.Weight(int(r));
    for (float& n : _norm) n = std::sqrt(std::max(n, 1e-6f));
    _built = true;
}

void TargetDatabase::Build() {
    if (_built) return;
    Stack();
    _index.Build(_all, _owner);
    Weigh();
}

std::string TargetDatabase::EncodeIndex() const {
    return _built && !_index.empty() ? _index.Encode() : std::string();
}

bool TargetDatabase::RestoreIndex(std::string_view bytes, std::string& error) {
    Stack();
    if (!_index.Decode(_all, _owner, bytes, error)) return false;
    Weigh();
    return true;
}

bool TargetDatabase::SamePlace(int a, int b) const {
    return _owner[size_t(a)] == _owner[size_t(b)] &&
           cv::norm(_targets[size_t(_owner[size_t(a)])].features.points[size_t(_row[size_t(a)])] -
                    _targets[size_t(_owner[size_t(b)])].features.points[size_t(_row[size_t(b)])]) <
               SAME_PLACE_PIXELS;
}

std::vector<std::vector<FeatureMatch>> TargetDatabase::Match(const cv::Mat& frame) const {
    std::vector<std::vector<FeatureMatch>> out(_targets.size());
    if (_index.empty() || frame.empty()) return out;
    const std::vector<VocabularyIndex::Neighbours> found = _index.Search(frame);
    // The votes: the features that pass the ratio test against every other place.
    std::vector<float> score(_targets.size(), 0.0f);
    std::vector<std::vector<FeatureMatch>> votes(_targets.size());
    for (int q = 0; q < frame.rows; ++q) {
        const VocabularyIndex::Neighbours& n = found[size_t(q)];
        if (n.best < 0 || n.bestDistance > MAX_DISTANCE) continue;
        if (n.second >= 0 && !SamePlace(n.best, n.second) &&
            float(n.bestDistance) > RATIO * float(n.secondDistance))
            continue;
        const size_t t = size_t(_owner[size_t(n.best)]);
        score[t] += _index.Weight(n.best);
        votes[t].push_back({q, _row[size_t(n.best)]});
    }
    std::vector<size_t> ranked(_targets.size());
    std::iota(ranked.begin(), ranked.end(), size_t(0));
    const auto normalised = [&](size_t t) { return score[t] / _norm[t]; };
    const size_t kept = std::min(ranked.size(), size_t(CANDIDATES));
    std::partial_sort(ranked.begin(), ranked.begin() + long(kept), ranked.end(),
                      [&](size_t a, size_t b) { return normalised(a) > normalised(b); });
    // The candidates' votes are their matches when there are enough for a
    // sure fit. Else they are matched again within their own features: of
    // each frame feature's nearest rows, the candidate's nearest, tested
    // against its nearest of another place (none among the kept rows: it
    // lies further than all of them, and the test passes).
    for (size_t k = 0; k < kept; ++k) {
        const size_t t = ranked[k];
        if (votes[t].size() < size_t(MIN_VOTES)) continue;
        if (votes[t].size() >= size_t(ENOUGH_VOTES)) {
            out[t] = std::move(votes[t]);
            continue;
        }
        for (int q = 0; q < frame.rows; ++q) {
            const VocabularyIndex::Neighbours& n = found[size_t(q)];
            int best = -1, bestDistance = 0, rivalDistance = -1;
            for (int i = 0; i < n.count; ++i) {
                const int row = n.rows[size_t(i)];
                if (size_t(_owner[size_t(row)]) != t) continue;
                if (best < 0) {
                    best = row, bestDistance = n.distances[size_t(i)];
                } else if (!SamePlace(best, row)) {
                    rivalDistance = n.distances[size_t(i)];
                    break;
                }
            }
            if (best < 0 || bestDistance > MAX_DISTANCE) continue;
            if (rivalDistance >= 0 && float(bestDistance) > RATIO * float(rivalDistance)) continue;
            out[t].push_back({q, _row[size_t(best)]});
        }
    }
    return out;
}

}  // namespace engine::ar

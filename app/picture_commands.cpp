#include "picture_commands.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "exit_codes.h"
#include "platform/ar/opencv/picture_rating.h"
#include "platform/ar/opencv/planar_detector.h"
#include "platform/ar/opencv/planar_pose.h"
#include "platform/ar/opencv/target_picture.h"
#include "platform/ar/opencv/tracker_error.h"

namespace vuruz {

namespace {

// The picture in grey (as the tracker reads pictures), or the exit code of
// why not (printed): a name that leads nowhere is a usage error; anything
// else there that is no picture it can take is content (a TrackerError).
std::optional<cv::Mat> ReadGrey(const char* command, const std::string& file, int& code) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::cerr << "vuruz " << command << ": no such picture '" << file << "'\n";
        code = EXIT_USAGE;
        return std::nullopt;
    }
    return engine::ar::GreyPicture(file);
}

// From this score on a picture is found well enough that the corner rule's
// doubts say nothing (the slope's pictures score 87-91).
constexpr int GOOD_SCORE = 60;

}  // namespace

int RunLocate(const std::string& targetFile, const std::string& photoFile) {
    int code = EXIT_OK;
    const std::optional<cv::Mat> target = ReadGrey("locate", targetFile, code);
    if (!target) return code;
    const std::optional<cv::Mat> photo = ReadGrey("locate", photoFile, code);
    if (!photo) return code;
    const auto start = std::chrono::steady_clock::now();
    engine::ar::TargetDatabase database;
    // The target is taken as the tracker takes a scene's.
    engine::ar::RequireTrackable(*target, "target 'target'", targetFile);
    database.Add("target", *target, 1.0f);
    database.Build();
    const std::vector<engine::ar::Detection> found =
        engine::ar::PlanarDetector(database).Find(*photo);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    nlohmann::ordered_json out;
    out["found"] = !found.empty();
    if (!found.empty()) {
        const engine::ar::Detection& d = found.front();
        nlohmann::json corners = nlohmann::json::array(), h = nlohmann::json::array();
        for (const cv::Point2f& c : engine::ar::ProjectCorners(d.homography, target->size()))
            corners.push_back({c.x, c.y});
        cv::Mat hn = d.homography / d.homography.at<double>(2, 2);
        for (int i = 0; i < 9; ++i) h.push_back(hn.at<double>(i / 3, i % 3));
        out["corners"] = corners;
        out["homography"] = h;
        out["inliers"] = d.inliers;
    } else {
        out["inliers"] = 0;
    }
    out["ms"] = std::round(ms * 100) / 100;
    std::cout << out.dump(2) << "\n";
    return EXIT_OK;
}

int RunRate(const std::string& file) {
    int code = EXIT_OK;
    const std::optional<cv::Mat> picture = ReadGrey("rate", file, code);
    if (!picture) return code;
    const engine::ar::PictureRating r = engine::ar::RatePicture(*picture);
    const bool plain = r.score < engine::ar::MIN_TRACKABLE_SCORE;
    // A picture the tracker takes is scored by how it is found in simulated
    // hand-held views; one it refuses by the rule that refuses it.
    engine::ar::SimulatedRating s;
    if (!plain) s = engine::ar::RateBySimulation(*picture);
    std::cout << file << ": " << (plain ? r.score : s.score) << " of 100"
              << (plain ? " (too plain to track)" : "") << "\n";
    char line[200];
    if (!plain && s.found == 0) {
        std::snprintf(line, sizeof line, "  found in none of %d simulated views\n", s.views);
        std::cout << line;
    } else if (!plain) {
        std::snprintf(line, sizeof line,
                      "  found within 5 px in %d of %d simulated views (found in %d, median "
                      "error %.1f px); %d of them close calls, held by fewer than %d inliers\n",
                      s.within, s.views, s.found, s.medianError, s.closeCalls,
                      engine::ar::FULL_INLIERS);
        std::cout << line;
    }
    std::snprintf(
        line, sizeof line,
        "  %d corners, spread over %.0f%% of the picture, %.0f%% repeated, contrast %.0f\n",
        r.features, 100 * r.spread, 100 * r.repetition, r.contrast);
    std::cout << line;
    // The corner rule's reasons explain a score that is low; a picture the
    // simulated views find well does not need them.
    if (plain || s.score < GOOD_SCORE)
        for (const std::string& why : r.reasons) std::cout << "  - " << why << "\n";
    return EXIT_OK;
}

}  // namespace vuruz

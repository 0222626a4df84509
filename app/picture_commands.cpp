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
// why not (printed): a name that leads nowhere is a usage error, anything
// else there that is no picture it can take is content.
std::optional<cv::Mat> ReadGrey(const char* command, const std::string& file, int& code) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::cerr << "vuruz " << command << ": no such picture '" << file << "'\n";
        code = EXIT_USAGE;
        return std::nullopt;
    }
    try {
        return engine::ar::GreyPicture(file);
    } catch (const engine::ar::TrackerError& e) {
        std::cerr << e.what() << "\n";
        code = EXIT_CONTENT;
        return std::nullopt;
    }
}

}  // namespace

int RunLocate(const std::string& targetFile, const std::string& photoFile) {
    int code = EXIT_OK;
    const std::optional<cv::Mat> target = ReadGrey("locate", targetFile, code);
    if (!target) return code;
    const std::optional<cv::Mat> photo = ReadGrey("locate", photoFile, code);
    if (!photo) return code;
    const auto start = std::chrono::steady_clock::now();
    engine::ar::TargetDatabase database;
    try {
        // The target is taken as the tracker takes a scene's.
        engine::ar::RequireTrackable(*target, "target 'target'", targetFile);
    } catch (const engine::ar::TrackerError& e) {
        std::cerr << e.what() << "\n";
        return EXIT_CONTENT;
    }
    database.Add("target", *target, 1.0f);
    database.Build();
    const std::vector<engine::ar::Detection> found =
        engine::ar::PlanarDetector(database).Detect(*photo);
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
    std::cout << file << ": " << r.score << " of 100"
              << (r.score < engine::ar::MIN_TRACKABLE_SCORE ? " (too plain to track)" : "") << "\n";
    char line[200];
    std::snprintf(
        line, sizeof line,
        "  %d corners, spread over %.0f%% of the picture, %.0f%% repeated, contrast %.0f\n",
        r.features, 100 * r.spread, 100 * r.repetition, r.contrast);
    std::cout << line;
    for (const std::string& why : r.reasons) std::cout << "  - " << why << "\n";
    return EXIT_OK;
}

}  // namespace vuruz

// The motion-container example's printed pictures: rich enough in corners for
// a feature detector, and told apart from one another in a slanted, smaller
// view such as a camera gives.
#include <gtest/gtest.h>

#include <map>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/synthetic_pictures.h"

namespace {

constexpr int TARGETS = 4;

cv::Mat Picture(int target) {
    const std::string path = std::string(VUZ_SOURCE_DIR) + "/examples/containers/targets/" +
                             "ImageTarget" + std::to_string(target) + ".png";
    cv::Mat gray = vztest::ReadPicture(path, cv::COLOR_RGBA2GRAY);
    EXPECT_FALSE(gray.empty()) << path;
    cv::resize(gray, gray, {512, 512}, 0, 0, cv::INTER_AREA);
    return gray;
}

// The picture seen at an angle: its corners pulled in unevenly on a grey
// ground, at about half its size.
cv::Mat SlantedView(const cv::Mat& picture) {
    const std::vector<cv::Point2f> from = {{0, 0}, {511, 0}, {511, 511}, {0, 511}};
    const std::vector<cv::Point2f> to = {{150, 90}, {420, 140}, {400, 380}, {130, 420}};
    cv::Mat view;
    cv::warpPerspective(picture, view, cv::getPerspectiveTransform(from, to), {560, 520},
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(128));
    return view;
}

TEST(ContainersPictures, EachIsRichInFeaturesAndKnownInASlantedView) {
    cv::Ptr<cv::ORB> orb = cv::ORB::create(1500);
    std::map<int, cv::Mat> descriptors;
    for (int t = 0; t < TARGETS; ++t) {
        std::vector<cv::KeyPoint> keys;
        orb->detectAndCompute(Picture(t), cv::noArray(), keys, descriptors[t]);
        ASSERT_GT(keys.size(), 500u) << "target " << t << " is too plain for a detector";
    }
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    for (int seen = 0; seen < TARGETS; ++seen) {
        SCOPED_TRACE("target " + std::to_string(seen));
        std::vector<cv::KeyPoint> keys;
        cv::Mat d;
        orb->detectAndCompute(SlantedView(Picture(seen)), cv::noArray(), keys, d);
        int own = 0, bestOther = 0;
        for (const auto& [t, pd] : descriptors) {
            std::vector<std::vector<cv::DMatch>> knn;
            matcher.knnMatch(d, pd, knn, 2);
            int good = 0;
            for (const auto& pair : knn)
                good += pair.size() == 2 && pair[0].distance < 0.75f * pair[1].distance;
            if (t == seen)
                own = good;
            else
                bestOther = std::max(bestOther, good);
        }
        EXPECT_GE(own, 25);
        EXPECT_GT(own, 3 * bestOther) << own << " matches against " << bestOther;
    }
}

}  // namespace

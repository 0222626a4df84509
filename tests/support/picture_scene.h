#pragma once
// The slope's fifth picture as the one target of a database, shown at known
// corners of a 640x480 frame over a wall: for the tests of what is made of a
// find (its alignment, its check).
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/ar/opencv/target_database.h"
#include "support/synthetic_pictures.h"

namespace vztest {

struct PictureScene {
    engine::ar::TargetDatabase database;
    cv::Mat picture = SlopePicture(5);
    PictureScene() {
        database.Add("slope05", Grey(picture), 0.6f);
        database.Build();
    }
    const engine::ar::TargetPicture& target() const { return database[0]; }
    cv::Mat Homography(const std::vector<cv::Point2f>& corners) const {
        return cv::Mat(OntoQuad(target().pixels, corners));
    }
    // The picture on `corners` of a 640x480 frame over `wall`, something in
    // front of it (a collage of other shapes) over `covered` of its width
    // from the left.
    cv::Mat Frame(const std::vector<cv::Point2f>& corners, const cv::Mat& wall,
                  double covered = 0) const {
        cv::Mat frame = wall.clone(), shown = picture.clone();
        const cv::Rect cover(0, 0, int(covered * shown.cols), shown.rows);
        if (!cover.empty())
            CollagePicture(31, shown.cols)(cover & cv::Rect({}, shown.size())).copyTo(shown(cover));
        cv::warpPerspective(shown, frame, Homography(corners), frame.size(), cv::INTER_LINEAR,
                            cv::BORDER_TRANSPARENT);
        return Grey(frame);
    }
};

inline cv::Mat PlainWall() {
    return cv::Mat(480, 640, CV_8UC3, cv::Scalar(110, 118, 112));
}

inline cv::Mat BusyWall() {
    return CollagePicture(99, 640)(cv::Rect(0, 0, 640, 480)).clone();
}

}  // namespace vztest

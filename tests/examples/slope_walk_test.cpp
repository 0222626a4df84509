// The recorded walk against its camera video: wherever the session says a
// picture is tracked, the video shows that picture there, as the player's AR
// camera projects it; and a feature detector finds and tells the pictures
// apart in the video.
#include <gmock/gmock.h>

#include <map>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/render/camera.h"
#include "slope_example.h"
#include "support/synthetic_pictures.h"

namespace {

using vztest::SlopeExampleTest;

constexpr float PICTURE_WIDTH = 0.6f;  // metres, as printed
constexpr int SIDE = 200;              // pixels of the compared views

// Time and pose come from the same session entry, so the video frame sought by one can be compared
// with the corners projected by the other.
struct TrackedMoment {
    std::string target;
    double time = 0;
    engine::ar::Pose pose;
};

// For every target, the middle entry of its first run of entries tracked
// alone: the picture the walk stands at (the next one is found from afar,
// small at the edge of the view, while the last is still tracked).
std::vector<TrackedMoment> MiddleOfFirstRuns(const engine::ar::Session& session) {
    // Which targets are tracked at each entry time.
    std::map<double, int> trackedAt;
    for (const engine::ar::SessionEntry& e : session.entries)
        if (e.kind == engine::ar::SessionEntryKind::Target &&
            e.status == engine::ar::TrackingStatus::Tracked && e.pose)
            ++trackedAt[e.time];
    std::map<std::string, std::vector<const engine::ar::SessionEntry*>> runs;
    std::map<std::string, bool> closed;
    for (const engine::ar::SessionEntry& e : session.entries) {
        if (e.kind != engine::ar::SessionEntryKind::Target || closed[e.target]) continue;
        if (e.status == engine::ar::TrackingStatus::Tracked && e.pose && trackedAt[e.time] == 1)
            runs[e.target].push_back(&e);
        else if (!runs[e.target].empty())
            closed[e.target] = true;
    }
    std::vector<TrackedMoment> out;
    for (const auto& [name, run] : runs)
        if (!run.empty())
            out.push_back({name, run[run.size() / 2]->time, *run[run.size() / 2]->pose});
    return out;
}

// The small addend keeps a product such as 2.9999999, meant as 3, from being floored to frame 2. A
// failed read gives an empty Mat.
cv::Mat VideoFrame(cv::VideoCapture& video, double time) {
    // The player shows frame floor(t * fps) at time t.
    video.set(cv::CAP_PROP_POS_FRAMES, std::floor(time * video.get(cv::CAP_PROP_FPS) + 1e-6));
    cv::Mat frame;
    video.read(frame);
    return frame;
}

cv::Mat Gray(const cv::Mat& bgr, int side) {
    cv::Mat g;
    cv::cvtColor(bgr, g, cv::COLOR_BGR2GRAY);
    // A side of 0 keeps the size as it is. Area interpolation averages source pixels, which limits
    // aliasing when a print is reduced.
    if (side > 0) cv::resize(g, g, {side, side}, 0, 0, cv::INTER_AREA);
    return g;
}

// Both images must have the same size, so that the template fits in one place and the result is a
// single cell. The coefficient runs from -1 to 1 and ignores an even change of brightness or
// contrast.
double Similarity(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat r;
    cv::matchTemplate(a, b, r, cv::TM_CCOEFF_NORMED);
    return r.at<float>(0, 0);
}

class SlopeWalkTest : public SlopeExampleTest {
  protected:
    engine::ar::Session session;
    cv::VideoCapture video;
    std::map<std::string, cv::Mat> pictures;  // BGR, as printed

    void SetUp() override {
        SlopeExampleTest::SetUp();
        session = LoadSceneWithWalk();
        ASSERT_TRUE(video.open(session.cameraPath)) << session.cameraPath;
        for (const std::string& name : engine::ar::DeclaredTargetNames(*world))
            pictures[name] = vztest::ReadPicture(
                (vztest::SlopeExample() / "targets" / (name + ".png")).string());
    }
};

TEST_F(SlopeWalkTest, TheVideoShowsEveryTrackedPictureWhereItsPoseProjects) {
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(session.screen);
    const std::vector<TrackedMoment> moments = MiddleOfFirstRuns(session);
    // There is at most one moment per target, so a smaller count means that some picture has no
    // tracked entry with a pose.
    ASSERT_EQ(moments.size(), pictures.size())
        << "every picture is tracked at some time of the walk";
    for (const TrackedMoment& m : moments) {
        SCOPED_TRACE(m.target + " at " + std::to_string(m.time) + " s");
        const cv::Mat frame = VideoFrame(video, m.time);
        ASSERT_FALSE(frame.empty());
        // The picture's corners, top-left first, through the player's camera
        // (at the origin, looking along +z): screen pixels from the bottom-left.
        const float h = PICTURE_WIDTH / 2;
        std::vector<cv::Point2f> corners;
        for (glm::vec2 c :
             {glm::vec2(-h, h), glm::vec2(h, h), glm::vec2(h, -h), glm::vec2(-h, -h)}) {
            const glm::vec3 p =
                camera->WorldToScreenPoint(m.pose.position + m.pose.rotation * glm::vec3(c, 0));
            // Scales from the recorded screen to the video's size and flips y, as image rows count
            // from the top: p.y = 0 becomes frame.rows, the bottom edge.
            corners.emplace_back(p.x * frame.cols / session.screen->x,
                                 frame.rows - p.y * frame.rows / session.screen->y);
        }
        // The order must match the corners above, top-left first and then clockwise, or the
        // rectified view would come out turned or mirrored.
        const std::vector<cv::Point2f> square = {{0, 0}, {SIDE, 0}, {SIDE, SIDE}, {0, SIDE}};
        cv::Mat seen;
        cv::warpPerspective(frame, seen, cv::getPerspectiveTransform(corners, square),
                            {SIDE, SIDE});
        const cv::Mat seenGray = Gray(seen, 0);
        // Starts at the lowest possible coefficient, so that any other picture replaces it.
        double own = 0, bestOther = -1;
        for (const auto& [name, picture] : pictures) {
            const double s = Similarity(seenGray, Gray(picture, SIDE));
            if (name == m.target)
                own = s;
            else
                bestOther = std::max(bestOther, s);
        }
        EXPECT_GT(own, 0.6);
        // The margin rejects a view that resembles several pictures: 0.65 passes the first check,
        // but fails here once another picture reaches 0.35.
        EXPECT_GT(own, bestOther + 0.3);
    }
}

TEST_F(SlopeWalkTest, OrbFeaturesTellThePicturesApartInTheVideo) {
    cv::Ptr<cv::ORB> orb = cv::ORB::create(1500);
    std::map<std::string, cv::Mat> descriptors;
    for (const auto& [name, picture] : pictures) {
        std::vector<cv::KeyPoint> k;
        orb->detectAndCompute(Gray(picture, 512), cv::noArray(), k, descriptors[name]);
        ASSERT_GT(k.size(), 500u) << name << " is too plain for a detector";
    }
    // ORB descriptors are bit strings, so their distance is the number of differing bits.
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    for (const TrackedMoment& m : MiddleOfFirstRuns(session)) {
        SCOPED_TRACE(m.target);
        const cv::Mat frame = VideoFrame(video, m.time);
        std::vector<cv::KeyPoint> k;
        cv::Mat d;
        orb->detectAndCompute(Gray(frame, 0), cv::noArray(), k, d);
        std::map<std::string, int> good;
        for (const auto& [name, pd] : descriptors) {
            std::vector<std::vector<cv::DMatch>> knn;
            matcher.knnMatch(d, pd, knn, 2);
            // Keeps a frame feature only if its nearest match is clearly nearer than the second:
            // 30 against 50 counts, as 30 < 37.5, while 40 against 50 is ambiguous and does not.
            for (const auto& pair : knn)
                if (pair.size() == 2 && pair[0].distance < 0.75f * pair[1].distance) ++good[name];
        }
        int own = good[m.target], bestOther = 0;
        for (const auto& [name, n] : good)
            if (name != m.target) bestOther = std::max(bestOther, n);
        // With 12 matches for the best other picture, 25 are enough; with 13 they are not. If the
        // others have none, this check needs only one match, so the floor of 25 below decides.
        EXPECT_GT(own, 2 * bestOther) << own << " matches against " << bestOther;
        EXPECT_GE(own, 25);
    }
}

}  // namespace

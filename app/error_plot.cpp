/*
 * Draws tracking errors over time into one BGR image and saves it. WriteErrorPlot first fixes the
 * scales from the worst error and the duration, then paints in layers, each over the last: shaded
 * spans, grid, error lines, threshold, labels and legend. The lambdas X and Y turn seconds and
 * pixels of error into image positions, and the data is drawn through them, so a change of scale
 * is made there.
 */
#include "error_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace vuruz {

namespace {

constexpr int WIDTH = 1400, HEIGHT = 560;
constexpr int LEFT = 80, RIGHT = 190, TOP = 50, BOTTOM = 60;  // margins, pixels
// The error axis ends at least this high, and at most this: larger errors
// (a find in the wrong place is hundreds of pixels off) are drawn at the top.
constexpr double MIN_TOP_PIXELS = 10, MAX_TOP_PIXELS = 30;
constexpr int FONT = cv::FONT_HERSHEY_SIMPLEX;
const cv::Scalar INK(40, 40, 40), GRID(225, 225, 225), LIMIT(40, 40, 210);  // BGR
// Line colours of the targets, in turn (BGR): blue, orange, green, purple,
// brown, pink, olive, cyan.
const cv::Scalar COLOURS[] = {{180, 119, 31}, {14, 127, 255},  {44, 160, 44},  {189, 103, 148},
                              {75, 86, 140},  {194, 119, 227}, {34, 189, 188}, {207, 190, 23}};

// A tick step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double TickStep(double range, int count) {
    // For a range of 20 and 12 ticks, raw is 1.67 and power 1, so the step is 2; a raw of 7 passes
    // 5 and gives 10. The range must be above zero for the logarithm.
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, v == std::floor(v) ? "%.0f" : "%.1f", v);
    return text;
}

void Text(cv::Mat& m, const std::string& s, cv::Point at, double scale = 0.5,
          const cv::Scalar& colour = INK) {
    cv::putText(m, s, at, FONT, scale, colour, 1, cv::LINE_AA);
}

cv::Size TextSize(const std::string& s, double scale = 0.5) {
    int baseline = 0;
    return cv::getTextSize(s, FONT, scale, 1, &baseline);
}

}  // namespace

bool WriteErrorPlot(const std::string& file, const std::string& title, double threshold,
                    double duration, const std::vector<ErrorSeries>& series) {
    cv::Mat m(HEIGHT, WIDTH, CV_8UC3, cv::Scalar(255, 255, 255));
    const cv::Rect area(LEFT, TOP, WIDTH - LEFT - RIGHT, HEIGHT - TOP - BOTTOM);
    double worst = 0;
    for (const ErrorSeries& s : series)
        for (const ErrorSample& e : s.samples)
            if (e.found && e.error >= 0) worst = std::max(worst, e.error);
    // A worst error of 12.3 with a threshold of 5 gives 13; 400 gives 30 and 0 gives 10. The
    // threshold may be 15 at most, as clamp needs its low bound no higher than its high one.
    const double top =
        std::clamp(std::ceil(worst), std::max(MIN_TOP_PIXELS, threshold * 2), MAX_TOP_PIXELS);
    const double end = std::max(duration, 1e-3);
    auto X = [&](double t) { return area.x + int(std::lround(t / end * area.width)); };
    // Rows count downwards, so the error is taken off the bottom edge: with a top of 10, an error
    // of 5 lands on row 50 + 450 - 225 = 275.
    auto Y = [&](double e) {
        return area.y + area.height - int(std::lround(std::min(e, top) / top * area.height));
    };

    // Spans in view but not followed, shaded in the target's colour.
    const double frame = series.empty() || series[0].samples.size() < 2
                             ? 1.0 / 30
                             : series[0].samples[1].time - series[0].samples[0].time;
    cv::Mat shade = m.clone();
    for (size_t i = 0; i < series.size(); ++i) {
        const cv::Scalar c = COLOURS[i % std::size(COLOURS)];
        for (const ErrorSample& e : series[i].samples)
            if (e.inView && !e.found)
                cv::rectangle(
                    shade, cv::Point(X(e.time), area.y),
                    cv::Point(std::max(X(e.time + frame), X(e.time) + 1), area.y + area.height), c,
                    cv::FILLED);
    }
    // A quarter of the copy over three quarters of the original: a channel of 180 on white becomes
    // about 236, while untouched pixels stay white.
    cv::addWeighted(shade, 0.25, m, 0.75, 0, m);

    // Grid and ticks.
    const double yStep = TickStep(top, 6), xStep = TickStep(end, 12);
    // The small margin keeps the last tick when repeated adding overshoots it by a rounding error.
    for (double v = 0; v <= top + 1e-9; v += yStep) {
        cv::line(m, {area.x, Y(v)}, {area.x + area.width, Y(v)}, GRID, 1);
        const std::string s = Number(v);
        Text(m, s, {area.x - 8 - TextSize(s).width, Y(v) + 5});
    }
    for (double t = 0; t <= end + 1e-9; t += xStep) {
        cv::line(m, {X(t), area.y}, {X(t), area.y + area.height}, GRID, 1);
        const std::string s = Number(t);
        Text(m, s, {X(t) - TextSize(s).width / 2, area.y + area.height + 20});
    }
    cv::rectangle(m, area, INK, 1);

    // The error lines, broken where a target is not followed.
    for (size_t i = 0; i < series.size(); ++i) {
        const cv::Scalar c = COLOURS[i % std::size(COLOURS)];
        // The previous sample if it was drawn, else null. A find after a gap has nothing to join,
        // so it gets a dot and a single-frame find still shows.
        const ErrorSample* last = nullptr;
        for (const ErrorSample& e : series[i].samples) {
            const bool drawn = e.found && e.error >= 0;
            if (drawn && last)
                cv::line(m, {X(last->time), Y(last->error)}, {X(e.time), Y(e.error)}, c, 2,
                         cv::LINE_AA);
            else if (drawn)
                cv::circle(m, {X(e.time), Y(e.error)}, 2, c, cv::FILLED, cv::LINE_AA);
            last = drawn ? &e : nullptr;
        }
    }

    // The threshold, dashed.
    for (int x = area.x; x < area.x + area.width; x += 12)
        cv::line(m, {x, Y(threshold)}, {std::min(x + 7, area.x + area.width), Y(threshold)}, LIMIT,
                 2);
    Text(m, Number(threshold) + " px", {area.x + area.width + 6, Y(threshold) + 5}, 0.5, LIMIT);

    // Labels and legend.
    Text(m, title, {area.x, TOP - 18}, 0.6);
    const std::string xLabel = "frame time (s)";
    Text(m, xLabel, {area.x + area.width / 2 - TextSize(xLabel).width / 2, HEIGHT - 15});
    const std::string yLabel = "corner error (px)";
    // putText writes level text only, so the label is drawn on its own strip, turned, and copied
    // into the left margin; after the turn label.rows is its length.
    cv::Mat label(TextSize(yLabel).height + 10, TextSize(yLabel).width + 4, CV_8UC3,
                  cv::Scalar(255, 255, 255));
    Text(label, yLabel, {2, label.rows - 5});
    cv::rotate(label, label, cv::ROTATE_90_COUNTERCLOCKWISE);
    label.copyTo(
        m(cv::Rect(12, area.y + area.height / 2 - label.rows / 2, label.cols, label.rows)));
    const int legendX = area.x + area.width + 14;
    int legendY = area.y + 10;
    for (size_t i = 0; i < series.size(); ++i, legendY += 22) {
        // Rows start at 60, 22 apart, and stop past 450: of 25 targets 18 are named, then `and 7
        // more` follows. A last target keeps its own row. The space left below is for the shading
        // note.
        if (legendY > area.y + area.height - 50 && i + 1 < series.size()) {
            Text(m, "and " + std::to_string(series.size() - i) + " more", {legendX, legendY});
            legendY += 22;
            break;
        }
        const cv::Scalar c = COLOURS[i % std::size(COLOURS)];
        cv::line(m, {legendX, legendY - 5}, {legendX + 22, legendY - 5}, c, 2, cv::LINE_AA);
        Text(m, series[i].target, {legendX + 28, legendY});
    }
    legendY += 8;
    cv::rectangle(m, cv::Rect(legendX, legendY - 12, 22, 12), cv::Scalar(200, 200, 200),
                  cv::FILLED);
    Text(m, "shaded: in view,", {legendX + 28, legendY}, 0.45);
    Text(m, "not tracked", {legendX + 28, legendY + 16}, 0.45);
    if (worst > top) {
        const std::string s = "above " + Number(top) + " px: at the top";
        Text(m, s, {area.x + area.width - TextSize(s, 0.45).width, TOP - 18}, 0.45);
    }
    // imwrite can return false or throw, for instance when no encoder fits the name; both come
    // back as false.
    try {
        return cv::imwrite(file, m);
    } catch (const cv::Exception&) {
        return false;
    }
}

}  // namespace vuruz

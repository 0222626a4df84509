/*
 * Paints shapes onto BGRA pictures in two stages. RoundedMask draws a shape as 8-bit coverage;
 * FillMask turns the coverage into the alpha of a flat-coloured layer, and BlendOver lays that
 * layer over the picture. The filled and the outlined rectangle share this path and differ in the
 * thickness they pass, where a negative one means filled.
 */
#include "common/drawing.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace slopetools {

void BlendOver(cv::Mat& bgra, const cv::Mat& layer) {
    CV_Assert(bgra.type() == CV_8UC4 && layer.type() == CV_8UC4 && bgra.size() == layer.size());
    for (int y = 0; y < bgra.rows; ++y) {
        auto* d = bgra.ptr<cv::Vec4b>(y);
        const auto* s = layer.ptr<cv::Vec4b>(y);
        for (int x = 0; x < bgra.cols; ++x) {
            const float a = s[x][3] / 255.0f;
            if (a <= 0) continue;
            for (int c = 0; c < 3; ++c)
                d[x][c] = cv::saturate_cast<uint8_t>(s[x][c] * a + d[x][c] * (1 - a));
            // Alpha builds up by the same rule as colour: 128 over 128 gives about 192.
            d[x][3] = cv::saturate_cast<uint8_t>(255.0f * a + d[x][3] * (1 - a));
        }
    }
}

namespace {
// The shape as an anti-aliased coverage mask.
cv::Mat RoundedMask(cv::Size size, cv::Rect r, int radius, int thickness) {
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    // At most half the shorter side, so the corner centres do not cross: a 40 by 20 rectangle
    // asked for radius 30 gets 10.
    radius = std::min({radius, r.width / 2, r.height / 2});
    const cv::Point tl(r.x + radius, r.y + radius),
        br(r.x + r.width - 1 - radius, r.y + r.height - 1 - radius);
    if (thickness < 0) {
        // Two crossing bars cover all but the four corner squares, which the circles then round
        // off.
        cv::rectangle(mask, cv::Point(tl.x, r.y), cv::Point(br.x, r.y + r.height - 1), 255,
                      cv::FILLED);
        cv::rectangle(mask, cv::Point(r.x, tl.y), cv::Point(r.x + r.width - 1, br.y), 255,
                      cv::FILLED);
        for (cv::Point c : {tl, br, cv::Point(tl.x, br.y), cv::Point(br.x, tl.y)})
            cv::circle(mask, c, radius, 255, cv::FILLED, cv::LINE_AA);
    } else {
        // Lines are drawn around their centre, so each edge moves inwards by half the thickness to
        // keep the stroke within the rectangle.
        const int h = thickness / 2;
        cv::line(mask, {tl.x, r.y + h}, {br.x, r.y + h}, 255, thickness, cv::LINE_AA);
        cv::line(mask, {tl.x, r.y + r.height - 1 - h}, {br.x, r.y + r.height - 1 - h}, 255,
                 thickness, cv::LINE_AA);
        cv::line(mask, {r.x + h, tl.y}, {r.x + h, br.y}, 255, thickness, cv::LINE_AA);
        cv::line(mask, {r.x + r.width - 1 - h, tl.y}, {r.x + r.width - 1 - h, br.y}, 255, thickness,
                 cv::LINE_AA);
        // The arcs shrink by the same amount to meet the straight edges: radius 12 and thickness 4
        // give arcs of radius 10, whose tops lie 2 pixels in, like the lines.
        const int rr = std::max(1, radius - h);
        cv::ellipse(mask, tl, {rr, rr}, 180, 0, 90, 255, thickness, cv::LINE_AA);
        cv::ellipse(mask, cv::Point(br.x, tl.y), {rr, rr}, 270, 0, 90, 255, thickness, cv::LINE_AA);
        cv::ellipse(mask, br, {rr, rr}, 0, 0, 90, 255, thickness, cv::LINE_AA);
        cv::ellipse(mask, cv::Point(tl.x, br.y), {rr, rr}, 90, 0, 90, 255, thickness, cv::LINE_AA);
    }
    return mask;
}

}  // namespace

void FillMask(cv::Mat& bgra, const cv::Mat& mask, cv::Scalar colour) {
    // The whole layer has the colour with alpha 0; the loop sets alpha alone, so coverage 128 with
    // colour alpha 128 becomes 64.
    cv::Mat layer(bgra.size(), CV_8UC4, cv::Scalar(colour[0], colour[1], colour[2], 0));
    for (int y = 0; y < layer.rows; ++y) {
        auto* l = layer.ptr<cv::Vec4b>(y);
        const auto* m = mask.ptr<uint8_t>(y);
        for (int x = 0; x < layer.cols; ++x)
            l[x][3] = cv::saturate_cast<uint8_t>(m[x] * colour[3] / 255.0);
    }
    BlendOver(bgra, layer);
}

void FillRoundedRect(cv::Mat& bgra, cv::Rect rect, int radius, cv::Scalar colour) {
    FillMask(bgra, RoundedMask(bgra.size(), rect, radius, -1), colour);
}

void StrokeRoundedRect(cv::Mat& bgra, cv::Rect rect, int radius, cv::Scalar colour, int thickness) {
    FillMask(bgra, RoundedMask(bgra.size(), rect, radius, thickness), colour);
}

}  // namespace slopetools

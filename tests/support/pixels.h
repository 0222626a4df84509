#pragma once
// Pictures of one colour and pixels as text, for the rendering tests.
#include <cstdint>
#include <string>

#include "platform/render/image.h"

namespace vztest {

inline engine::Image SolidImage(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    engine::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        }
    return image;
}

// "r,g,b,a" of one pixel, for readable failures.
inline std::string PixelText(const engine::Image& image, int x, int y) {
    const uint8_t* p = image.at(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}

}  // namespace vztest

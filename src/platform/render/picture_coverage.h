#pragma once
// PictureCoverage: where a picture shows anything. Its pixels are grouped in
// square tiles, and the tiles that hold a pixel with alpha above 0, or border
// one within a pixel, are merged into rectangles. Outside them a bilinear
// sample reads only transparent pixels, so an alpha-blended draw of the
// picture can leave those parts out and still change exactly the same pixels:
// the UI draws its mostly transparent full-screen pages that way.
#include <vector>

#include "platform/render/image.h"

namespace engine {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;  // in the picture, row 0 the top
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class PictureCoverage {
  public:
    static constexpr int TILE = 32;

    explicit PictureCoverage(const Image& image);

    // The shown parts, in rows from the top; none for a wholly transparent
    // picture, the whole picture as one when every tile shows something.
    const std::vector<PixelRect>& regions() const { return _regions; }

  private:
    std::vector<PixelRect> _regions;
};

}  // namespace engine

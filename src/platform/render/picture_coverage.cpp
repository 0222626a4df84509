#include "platform/render/picture_coverage.h"

#include <algorithm>

namespace engine {

PictureCoverage::PictureCoverage(const Image& image) {
    const int columns = (image.width + TILE - 1) / TILE, rows = (image.height + TILE - 1) / TILE;
    // Each pixel with alpha marks its own tile and any tile within a pixel of it.
    std::vector<char> shown(static_cast<size_t>(columns) * rows, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y)[3] == 0) continue;
            const int tx0 = std::max(0, (x - 1) / TILE),
                      tx1 = std::min(columns - 1, (x + 1) / TILE);
            const int ty0 = std::max(0, (y - 1) / TILE), ty1 = std::min(rows - 1, (y + 1) / TILE);
            for (int ty = ty0; ty <= ty1; ++ty)
                for (int tx = tx0; tx <= tx1; ++tx)
                    shown[static_cast<size_t>(ty) * columns + tx] = 1;
        }
    // Runs of shown tiles along each row of tiles; a run that repeats the one
    // straight above it (same columns) lengthens that one instead.
    std::vector<size_t> above;  // indices into _regions of the last row's runs
    for (int ty = 0; ty < rows; ++ty) {
        std::vector<size_t> here;
        for (int tx = 0; tx < columns;) {
            if (!shown[static_cast<size_t>(ty) * columns + tx]) {
                ++tx;
                continue;
            }
            const int start = tx;
            while (tx < columns && shown[static_cast<size_t>(ty) * columns + tx]) ++tx;
            const int x = start * TILE, width = std::min(image.width, tx * TILE) - x;
            const int y = ty * TILE, height = std::min(image.height, y + TILE) - y;
            auto same = std::find_if(above.begin(), above.end(), [&](size_t i) {
                return _regions[i].x == x && _regions[i].width == width;
            });
            if (same != above.end()) {
                _regions[*same].height += height;
                here.push_back(*same);
            } else {
                here.push_back(_regions.size());
                _regions.push_back({x, y, width, height});
            }
        }
        above = std::move(here);
    }
}

}  // namespace engine

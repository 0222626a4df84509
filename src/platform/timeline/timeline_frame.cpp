/*
 * Turns a time into a frame number, with the range checks ahead of the cast.
 */
#include "platform/timeline/timeline_frame.h"

#include <cmath>
#include <limits>

namespace engine {

int TimelineFrame(double seconds, double framesPerSecond) {
    const double frames = std::trunc(seconds * framesPerSecond);
    // NaN fails both comparisons below, so it has to be caught first.
    if (std::isnan(frames)) return 0;
    if (frames <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (frames >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(frames);
}

}  // namespace engine

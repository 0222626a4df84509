#pragma once
// The picture `vuruz evaluate --plot` writes: each target's corner error over
// the video's time, a line at the error a find counts as right, and the spans
// where the truth has the picture in view but the tracker does not follow it.
#include <string>
#include <vector>

namespace vuruz {

struct ErrorSample {
    double time = 0;      // seconds into the video
    bool inView = false;  // the truth sees the picture
    bool found = false;   // the tracker reports it with a pose
    double error = -1;    // corner error in pixels, < 0 when there is no truth pose to compare
};

struct ErrorSeries {
    std::string target;
    std::vector<ErrorSample> samples;  // one a frame, in order
};

// Writes the plot to `file` (PNG); false when it cannot be written.
// `threshold` is the error line in pixels, `title` the line above the plot.
bool WriteErrorPlot(const std::string& file, const std::string& title, double threshold,
                    double duration, const std::vector<ErrorSeries>& series);

}  // namespace vuruz

#pragma once
// A timeline time as a frame number: seconds × frames per second, truncated
// toward zero. Times beyond the int range give its ends and NaN gives 0, so a
// runaway clock never makes the conversion undefined.
namespace engine {

int TimelineFrame(double seconds, double framesPerSecond);

}  // namespace engine

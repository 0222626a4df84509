#pragma once
// OpenCV's index building and robust fits draw from the thread's cv::theRNG():
// run under a fixed seed, the same targets give the same index and the same
// frame the same finds, whatever ran before. The thread's generator is given
// back as it was.
#include <cstdint>
#include <opencv2/core.hpp>

namespace engine::ar {

class SeededRng {
  public:
    explicit SeededRng(uint64_t seed) : _saved(cv::theRNG()) { cv::theRNG().state = seed; }
    ~SeededRng() { cv::theRNG() = _saved; }
    SeededRng(const SeededRng&) = delete;
    SeededRng& operator=(const SeededRng&) = delete;

  private:
    cv::RNG _saved;
};

}  // namespace engine::ar

#pragma once
// Easing curves of value tweens, each mapping progress t in [0, 1] to [0, 1].
#include <cmath>
#include <numbers>

namespace engine {

enum class Ease { Linear, InOutSine, OutExpo };

inline double EaseValue(Ease ease, double t) {
    switch (ease) {
        case Ease::InOutSine:
            return (1.0 - std::cos(std::numbers::pi * t)) / 2.0;
        case Ease::OutExpo:
            return 1.0 - std::pow(2.0, -10.0 * t);
        case Ease::Linear:
        default:
            return t;
    }
}

}  // namespace engine

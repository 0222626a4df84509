#include "misc/circle.h"

#include <cmath>

namespace {
constexpr float PI = 3.1415927f;
}

// The position is computed afresh from the clock, so no error builds up. With the defaults, 0.25 s
// gives an angle of PI / 2 and the position (3, 1, 1).
void Circle::Update() {
    const float a = engine::Time::realtimeSinceStartup() * _speed * PI;
    node()->SetLocalPosition(
        {std::sin(a) * _radius + _offset.x, _offset.y, _offset.z - std::cos(a) * _radius});
}

void Circle::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("_radius", _radius);
    v.Field("_speed", _speed);
    v.Field("_offset", _offset);
}

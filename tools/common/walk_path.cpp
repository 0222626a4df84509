#include "common/walk_path.h"

#include <algorithm>
#include <stdexcept>

namespace slopetools {

namespace {
glm::vec3 FrontOf(const SlopePicture& p) {
    return p.rotation * glm::vec3(0, 0, -1);
}
}  // namespace

float WalkPath::FloorAt(float z) const {
    const auto& ps = _facts.pictures;
    // Pictures by z; the floor runs through their stands' feet.
    std::vector<glm::vec2> feet;
    for (const SlopePicture& p : ps) feet.push_back({p.position.z, p.position.y - STAND_HEIGHT});
    std::sort(feet.begin(), feet.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
    if (feet.size() == 1) return feet[0].y;
    size_t i = 1;
    while (i + 1 < feet.size() && z > feet[i].x) ++i;
    const glm::vec2 a = feet[i - 1], b = feet[i];
    const float s = b.x == a.x ? 0.0f : (z - a.x) / (b.x - a.x);
    return a.y + (b.y - a.y) * s;
}

glm::vec3 WalkPath::StandBefore(const SlopePicture& p) const {
    glm::vec3 eye = p.position + FrontOf(p) * VIEW_DISTANCE;
    eye.y = FloorAt(eye.z) + EYE_HEIGHT;
    return eye;
}

WalkPath::WalkPath(const SlopeSceneFacts& facts, glm::vec2 screen) : _facts(facts) {
    if (facts.pictures.size() < 3)
        throw std::runtime_error("the walk needs at least three slope pictures");
    std::vector<SlopePicture> byDisplay = facts.pictures;
    std::sort(byDisplay.begin(), byDisplay.end(),
              [](const SlopePicture& a, const SlopePicture& b) { return a.display < b.display; });
    const double T = facts.sceneChangeTime;
    const glm::vec2 middle = screen * 0.5f;

    // 1. At the foot of the slope, looking at the floor, tapping through the
    // pages. A page is fully shown 2T after its tap and its text animation
    // (about a second) has run by 2T + 1.2 s.
    const glm::vec3 first = StandBefore(byDisplay[0]);
    glm::vec3 start = first - glm::vec3(0, 0, 0.8f);
    start.y = FloorAt(start.z) + EYE_HEIGHT;
    const glm::vec3 floorView = start + glm::vec3(0.25f, -1.6f, 1.0f);
    _path.Add(0, start, floorView);
    const double pageStep = 2 * T + 1.2;
    double t = std::max(1.0, T + 0.8);
    const char* pages[] = {"tap: first page to page 3.1", "tap: page 3.1 to page 3.2",
                           "tap: page 3.2 to page 3.3", "tap: page 3.3 to the last page"};
    for (const char* what : pages) {
        _taps.push_back({t, middle, what});
        t += pageStep;
    }
    // The last page shows its button T after that tap; press it, which starts
    // the pages again, and tap once more so that page 3.1 is up when the
    // first picture is found.
    t = _taps.back().time + T + 1.0;
    _taps.push_back({t, facts.ButtonCentre(screen), "tap on the button: the pages start again"});
    t += 2 * T + 0.6;
    _taps.push_back({t, middle, "tap: first page to page 3.1"});
    t += 2 * T + 0.3;
    _path.Add(t, start, floorView);

    // 2. Up to picture 1, and rest there: its scene ends and replays.
    const SlopePicture& p1 = byDisplay[0];
    _path.Add(t + 1.1, first, p1.position, true);
    _path.Hold(7.6);

    // 3. On to picture 2; swing away and back while resting there.
    const SlopePicture& p2 = byDisplay[1];
    _path.Add(_path.endTime() + 2.0, StandBefore(p2), p2.position, true);
    _path.Hold(1.2);
    const double away = _path.endTime();
    _tracker.push_back({away - 0.4, true});
    const glm::vec3 eye2 = StandBefore(p2);
    _path.Add(away + 0.5, eye2, eye2 + glm::vec3(-1.6f, -0.1f, 0.4f));
    _path.Hold(0.3);
    _path.Add(_path.endTime() + 0.6, eye2, p2.position);
    _path.Hold(2.0);
    _tracker.push_back({_path.endTime() - 1.0, false});

    // 4. Walk on, picture by picture, to the last but one.
    for (size_t i = 2; i + 1 < byDisplay.size(); ++i) {
        _path.Add(_path.endTime() + 1.8, StandBefore(byDisplay[i]), byDisplay[i].position, true);
        _path.Hold(1.6);
    }

    // 5. Turn to the wall: everything is lost. Then walk on to the last
    // picture, turning back to it.
    const glm::vec3 eye = _path.endEye();
    _path.Add(_path.endTime() + 0.8, eye, eye + glm::vec3(-1.8f, 0.1f, -0.3f));
    _path.Hold(2.0);
    const SlopePicture& last = byDisplay.back();
    _path.Add(_path.endTime() + 1.6, StandBefore(last), last.position, true);
    _path.Hold(3.6);
}

}  // namespace slopetools

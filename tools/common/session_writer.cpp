/*
 * Collects entries as ordered JSON and writes them inside a hand-laid frame of text, which is what
 * keeps each entry on its own line. Entries come out in the order they were added; nothing here
 * sorts them by time.
 */
#include "common/session_writer.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace slopetools {

using nlohmann::ordered_json;

// Dividing a whole number by the scale gives the short decimal: 45.8333333 to six places is
// 45833333 / 1000000. Halves round away from zero.
double Round(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

ordered_json RoundedArray(std::initializer_list<float> values, int decimals) {
    ordered_json a = ordered_json::array();
    for (float v : values) a.push_back(Round(v, decimals));
    return a;
}

ordered_json SessionWriter::Entry(double time, const char* kind) const {
    ordered_json e;
    e["time"] = Round(time, 6);
    e["kind"] = kind;
    return e;
}

void SessionWriter::AddTarget(double time, const std::string& target,
                              engine::ar::TrackingStatus status, const engine::ar::Pose* pose) {
    ordered_json e = Entry(time, "target");
    e["target"] = target;
    e["status"] = std::string(engine::ar::StatusName(status));
    // Without a pose the key is left out altogether, not written as null.
    if (pose) {
        const glm::vec3 p = pose->position;
        const glm::quat q = pose->rotation;
        // The quaternion is written x, y, z, w, although glm's constructor takes w first.
        e["pose"] = {{"position", RoundedArray({p.x, p.y, p.z}, 4)},
                     {"quaternion", RoundedArray({q.x, q.y, q.z, q.w}, 5)}};
    }
    Add(std::move(e));
}

void SessionWriter::Write(const std::string& path, const std::string& camera, int width, int height,
                          double duration) const {
    std::ofstream out(path);
    if (!out) throw std::runtime_error(path + ": cannot write the session");
    out << "{\n  \"format\": \"vuruz-session\",\n  \"camera\": " << ordered_json(camera).dump()
        << ",\n  \"screen\": [" << width << ", " << height
        << "],\n  \"duration\": " << ordered_json(Round(duration, 6)).dump();
    for (const auto& [key, value] : _header.items())
        out << ",\n  " << ordered_json(key).dump() << ": " << value.dump();
    out << ",\n  \"entries\": [\n";
    // JSON allows no comma after the last element, so the last entry gets only a newline.
    for (size_t i = 0; i < _entries.size(); ++i)
        out << "    " << _entries[i].dump() << (i + 1 < _entries.size() ? ",\n" : "\n");
    out << "  ]\n}\n";
    if (!out) throw std::runtime_error(path + ": write failed");
}

}  // namespace slopetools

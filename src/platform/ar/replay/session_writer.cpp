/*
 * Turns a Session into JSON text and puts it in a file. FormatSession lays out the outer object by
 * hand, which keeps an entry on one line, and leaves the values to ordered_json, which escapes
 * strings and keeps keys in the order they were added. WriteSession builds the whole text first
 * and only then opens the file.
 */
#include "platform/ar/replay/session_writer.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/ar/replay/session_file.h"

namespace engine::ar {

using nlohmann::ordered_json;

namespace {

double Round(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// Each float widens to double before rounding, so 0.1f (0.10000000149...) comes out as 0.1.
ordered_json Rounded(std::initializer_list<float> values, int decimals) {
    ordered_json a = ordered_json::array();
    for (float v : values) a.push_back(Round(v, decimals));
    return a;
}

// A tap's pixel: whole ones as integers, as a touch screen reports them.
ordered_json Pixel(float v) {
    const double r = Round(v, 2);
    // 12.004 rounds to 12 and is written as 12, while 12.34 stays as it is. The 1e9 bound keeps
    // the cast in range.
    if (r == std::floor(r) && std::fabs(r) < 1e9) return static_cast<int64_t>(r);
    return r;
}

ordered_json EntryJson(const SessionEntry& e) {
    ordered_json j;
    j["time"] = Round(e.time, 6);
    j["kind"] = std::string(EntryKindName(e.kind));
    switch (e.kind) {
        case SessionEntryKind::Target:
            j["target"] = e.target;
            j["status"] = std::string(StatusName(e.status));
            if (e.pose) {
                const glm::vec3 p = e.pose->position;
                const glm::quat q = e.pose->rotation;
                j["pose"] = {{"position", Rounded({p.x, p.y, p.z}, 4)},
                             {"quaternion", Rounded({q.x, q.y, q.z, q.w}, 5)}};
            }
            break;
        case SessionEntryKind::DeviceTracker:
            j["available"] = e.available;
            // Left out when unset, so an unknown value stays distinct from false.
            if (e.active) j["active"] = *e.active;
            break;
        case SessionEntryKind::Tap:
            if (e.position) j["position"] = {Pixel(e.position->x), Pixel(e.position->y)};
            break;
        case SessionEntryKind::Key:
            j["key"] = e.key;
            break;
        case SessionEntryKind::ArStarted:
        case SessionEntryKind::Pause:
        case SessionEntryKind::Resume:
            break;
    }
    return j;
}

ordered_json IntrinsicsJson(const CameraIntrinsics& c) {
    if (!c.hasFocal()) return {{"fieldOfView", c.verticalFov}};
    return {{"focal", {c.focal.x, c.focal.y}}, {"principal", {c.principal.x, c.principal.y}}};
}

}  // namespace

std::string FormatSession(const Session& s) {
    std::string out = "{\n  \"format\": \"vuruz-session\"";
    // Puts the comma before the key, which works because "format" always comes first.
    auto field = [&](const char* key, const std::string& value) {
        out += std::string(",\n  \"") + key + "\": " + value;
    };
    if (!s.camera.empty()) field("camera", ordered_json(s.camera).dump());
    if (s.screen)
        field("screen",
              "[" + std::to_string(s.screen->x) + ", " + std::to_string(s.screen->y) + "]");
    if (s.duration) field("duration", ordered_json(Round(*s.duration, 6)).dump());
    if (s.intrinsics) field("intrinsics", IntrinsicsJson(*s.intrinsics).dump());
    out += ",\n  \"entries\": [\n";
    for (size_t i = 0; i < s.entries.size(); ++i)
        out += "    " + EntryJson(s.entries[i]).dump() + (i + 1 < s.entries.size() ? ",\n" : "\n");
    out += "  ]\n}\n";
    return out;
}

bool WriteSession(const Session& session, const std::string& path, std::string& error) {
    // If dump() throws, as it does for a string that is not UTF-8, an existing file has not been
    // truncated yet.
    const std::string text = FormatSession(session);
    // Cleared so that an older error is not reported as the reason.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), std::streamsize(text.size()));
    // Closing flushes the buffer, so a full disk may show only here; the stream is tested again
    // afterwards.
    if (out) out.close();
    if (out) return true;
    const int why = errno;
    error = "cannot write '" + path + "'" + (why ? std::string(": ") + std::strerror(why) : "");
    return false;
}

}  // namespace engine::ar

#pragma once
// Writes a session file (docs/session-format.md) one entry a line, so that
// the file stays readable and its diffs small. Times are written to six
// decimals, within the replay's 1e-6 s of a frame's clock.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ar/tracking_status.h"

namespace slopetools {

// To `decimals` places, as the nearest double, so that the file shows the
// short decimal ("45.833333", not "45.833332999999996").
double Round(double v, int decimals);
nlohmann::ordered_json RoundedArray(std::initializer_list<float> values, int decimals);

class SessionWriter {
  public:
    // An entry of `kind` at `time`; fill in its fields, then Add it.
    nlohmann::ordered_json Entry(double time, const char* kind) const;
    void Add(nlohmann::ordered_json entry) { _entries.push_back(std::move(entry)); }
    // A target entry with its pose (position to 4 decimals, quaternion to 5).
    void AddTarget(double time, const std::string& target, engine::ar::TrackingStatus status,
                   const engine::ar::Pose* pose);
    // A header field written after `duration` ("intrinsics", ...).
    void SetHeader(const std::string& key, nlohmann::ordered_json value) {
        _header[key] = std::move(value);
    }
    // Throws std::runtime_error naming the file when it cannot be written.
    void Write(const std::string& path, const std::string& camera, int width, int height,
               double duration) const;
    size_t count() const { return _entries.size(); }

  private:
    std::vector<nlohmann::ordered_json> _entries;
    nlohmann::ordered_json _header = nlohmann::ordered_json::object();
};

}  // namespace slopetools

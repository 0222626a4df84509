/*
 * Keeps the custom clip classes in one process-wide map from name to factory. Register fills it
 * and Find looks a name up; the map's ordering makes Names() come out sorted.
 */
#include "platform/timeline/timeline_clip_registry.h"

namespace engine {

TimelineClipRegistry& TimelineClipRegistry::Get() {
    static TimelineClipRegistry registry;
    return registry;
}

void TimelineClipRegistry::Register(const std::string& name,
                                    std::function<std::unique_ptr<TimelineClipAsset>()> make) {
    // A second registration under the same name replaces the first.
    _classes[name] = TimelineClipClass{name, std::move(make)};
}

const TimelineClipClass* TimelineClipRegistry::Find(const std::string& name) const {
    auto it = _classes.find(name);
    return it == _classes.end() ? nullptr : &it->second;
}

std::vector<std::string> TimelineClipRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, _] : _classes) names.push_back(name);
    return names;
}

}  // namespace engine

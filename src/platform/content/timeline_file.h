#pragma once
// Reads a timeline file (`*.timeline.json`, docs/timeline-format.md) into a
// TimelineAsset: tracks by kind, their clips, custom clips by registered class
// with their fields and exposed reference keys. Every problem is reported at
// its place; nullptr when there was one.
#include <string>
#include <vector>

#include "platform/content/fwd.h"
#include "platform/content/json_file.h"

namespace engine {
class TimelineAsset;
}

namespace engine::content {

TimelineAsset* ReadTimelineFile(AssetLibrary& assets, const JsonFile& file, const std::string& name,
                                std::vector<Problem>& problems);

}  // namespace engine::content

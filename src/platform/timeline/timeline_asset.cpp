/*
 * Holds the timeline's data and answers questions about its length and track names. Tracks and
 * clips are appended in place and handed back for the caller to fill in.
 */
#include "platform/timeline/timeline_asset.h"

#include <algorithm>

namespace engine {

const char* TrackKindName(TrackKind kind) {
    switch (kind) {
        case TrackKind::Activation:
            return "activation";
        case TrackKind::Animation:
            return "animation";
        case TrackKind::Audio:
            return "audio";
        case TrackKind::Custom:
            return "custom";
    }
    return "?";
}

// Appends without sorting, so clips must be added in time order for the director's bisection. The
// reference lasts only until the next clip is added.
TimelineClip& TimelineTrack::AddClip(double start, double duration) {
    TimelineClip& c = clips.emplace_back();
    c.start = start;
    c.duration = duration;
    return c;
}

double TimelineAsset::ClipsEnd() const {
    double end = 0;
    for (const TimelineTrack& t : tracks)
        for (const TimelineClip& c : t.clips) end = std::max(end, c.end());
    return end;
}

// A set duration wins even when it is 0 or shorter than the clips; a negative one means the clips
// decide.
double TimelineAsset::duration() const {
    return hasFixedDuration() ? _duration : ClipsEnd();
}

TimelineTrack& TimelineAsset::AddTrack(std::string name, TrackKind kind) {
    TimelineTrack& t = tracks.emplace_back();
    t.name = std::move(name);
    t.kind = kind;
    return t;
}

const TimelineTrack* TimelineAsset::FindTrack(const std::string& name) const {
    for (const TimelineTrack& t : tracks)
        if (t.name == name) return &t;
    return nullptr;
}

std::string TimelineAsset::TrackNames() const {
    // A message per bad binding carries this list: past a screenful of names
    // it would make the messages of a large timeline grow with its square.
    constexpr size_t SHOWN = 20;
    std::string out;
    for (size_t i = 0; i < tracks.size() && i < SHOWN; ++i)
        out += (out.empty() ? "" : ", ") + tracks[i].name;
    // With 23 tracks the list shows 20 names and ends in "and 3 more".
    if (tracks.size() > SHOWN) out += " and " + std::to_string(tracks.size() - SHOWN) + " more";
    return out.empty() ? "none" : out;
}

}  // namespace engine

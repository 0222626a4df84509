/*
 * Steps a clock over a timeline and applies the moment it reaches to the bound scene objects. Each
 * step first makes sure the run-time graph matches the asset, building and checking it when it
 * does not, then moves `time`, settles what happens at the end, and walks the tracks in order.
 * Activation and animation tracks are worked out afresh from the time alone. Audio and custom
 * tracks also remember which clip they started, and whatever pauses, disables, wraps or rebuilds
 * must release that clip, so that starts and stops stay paired.
 */
#include "platform/timeline/playable_director.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator.h"
#include "platform/media/audio_source.h"
#include "platform/timeline/director_runner.h"

namespace engine {

namespace {

// Clocks compare with this slack, like the engine's waits: a 1 s timeline
// ends after exactly 30 steps of 1/30 s.
constexpr double TIME_EPSILON = 1e-6;

// A null object fits only a custom track, since every dynamic_cast of null is null.
bool Fits(TrackKind kind, Object* o) {
    switch (kind) {
        case TrackKind::Activation:
            return dynamic_cast<Node*>(o) != nullptr;
        case TrackKind::Animation:
            return dynamic_cast<Node*>(o) != nullptr || dynamic_cast<Animator*>(o) != nullptr;
        case TrackKind::Audio:
            return dynamic_cast<AudioSource*>(o) != nullptr;
        case TrackKind::Custom:
            return true;
    }
    return false;
}

const char* Wanted(TrackKind kind) {
    switch (kind) {
        case TrackKind::Activation:
            return "a node";
        case TrackKind::Animation:
            return "an Animator or a node";
        case TrackKind::Audio:
            return "an AudioSource";
        case TrackKind::Custom:
            return "any object";
    }
    return "?";
}

// The clip of `track` that covers `t`, or -1. `end` is the timeline's end,
// whose last instant belongs to the clips that end there.
// Clips lie in time order without overlap, so the one that can cover `t` is
// the last that starts at or before it: found by bisection, as a director
// asks every track each frame.
int ClipAt(const TimelineTrack& track, double t, double end) {
    const bool atEnd = t + TIME_EPSILON >= end;
    // The first clip that starts after `t`; the candidate is the one before it. With clips [0, 2)
    // and [2, 4), t = 2 picks the second, as a start equal to `t` is not after it.
    const auto after =
        std::upper_bound(track.clips.begin(), track.clips.end(), t,
                         [](double at, const TimelineClip& c) { return at < c.start; });
    if (after == track.clips.begin()) return -1;
    const auto i = static_cast<size_t>(after - track.clips.begin()) - 1;
    const TimelineClip& c = track.clips[i];
    // On a 5 s timeline at t = 5, a clip [3, 5) still covers the time through the second
    // condition, while a clip that ended at 4 does not.
    if (t < c.end() || (atEnd && c.end() + TIME_EPSILON >= end)) return static_cast<int>(i);
    return -1;
}

struct ExposedSlot {
    std::string name, key, typeName;
    bool (*accepts)(Object*);
};

// Copies what the clip reports into a list, so callers can loop over it without a visitor of their
// own. The move matters: a member of a local is copied on return otherwise.
std::vector<ExposedSlot> ExposedSlots(TimelineClipAsset& clip) {
    struct Visitor : ExposedVisitor {
        std::vector<ExposedSlot> out;
        void OnExposed(std::string_view name, std::string& key, const std::string& typeName,
                       bool (*accepts)(Object*)) override {
            out.push_back({std::string(name), key, typeName, accepts});
        }
    } v;
    clip.DescribeExposed(v);
    return std::move(v.out);
}

}  // namespace

void TrackBinding::Describe(FieldVisitor& v) {
    v.Field("track", track);
    v.Field("target", target);
}

void ExposedReferenceEntry::Describe(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("value", value);
}

// The clock and the play state are not described, only the settings.
void PlayableDirector::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("playableAsset", playableAsset);
    v.Field("wrapMode", wrapMode);
    v.Field("timeUpdateMode", timeUpdateMode);
    v.Field("playOnAwake", playOnAwake);
    v.Field("bindings", bindings);
    v.Field("references", references);
}

double PlayableDirector::duration() const {
    const TimelineAsset* a = playableAsset.get();
    return a ? a->duration() : 0.0;
}

// Called from both Awake and Play, so a director played before it wakes is still stepped; the flag
// keeps it from being added twice.
void PlayableDirector::Register() {
    if (_registered) return;
    _registered = true;
    DirectorRunner::Of(*world()).Add(this);
}

void PlayableDirector::Awake() {
    Register();
    if (playOnAwake) Play();
}

// The state stays Playing, so once enabled again the next evaluation enters the current clip anew
// and sends its play notification.
void PlayableDirector::OnDisable() {
    ReleaseClips();
}

void PlayableDirector::Play() {
    // Built first, so a timeline with problems throws before the state or the clock is touched.
    Graph();
    Register();
    // Only None rewinds: left at the end, the next step would finish the timeline at once.
    if (wrapMode == DirectorWrapMode::None && time + TIME_EPSILON >= duration()) time = 0;
    _state = PlayState::Playing;
}

void PlayableDirector::Pause() {
    _state = PlayState::Paused;
    ReleaseClips();
}

void PlayableDirector::Stop() {
    // Paused before the rewind, because the clips' pause frames are computed from `time`.
    Pause();
    time = 0;
}

void PlayableDirector::Evaluate() {
    Graph();
    // The clamp applies to this evaluation only; `time` keeps the value its owner set.
    EvaluateAt(std::clamp(time, 0.0, duration()));
}

void PlayableDirector::Advance(double seconds) {
    if (_state != PlayState::Playing) return;
    Graph();
    time += seconds;
    const double end = duration();
    if (time + TIME_EPSILON < end) {
        // A clock set below zero evaluates the first instant until it has risen past 0.
        EvaluateAt(std::max(time, 0.0));
        return;
    }
    switch (wrapMode) {
        case DirectorWrapMode::None:
            time = end;
            // Evaluated while still playing, so the last instant is applied in full before Pause
            // releases the clips.
            EvaluateAt(end);
            Pause();
            return;
        case DirectorWrapMode::Hold:
            // Set back to the end on each step, so the clock does not run on while holding.
            time = end;
            EvaluateAt(end);
            return;
        case DirectorWrapMode::Loop:
            // A step to 2.5 on a 2 s timeline goes on at 0.5. An empty timeline is kept out of
            // fmod, which gives NaN for a zero divisor.
            time = end > 0 ? std::fmod(time, end) : 0.0;
            // A remainder within the slack of the end counts as the start: 1.9999995 of 2 s
            // becomes 0.
            if (time + TIME_EPSILON >= end) time = 0;
            // Without this a clip that covers both sides of the wrap would look unchanged and not
            // be started again.
            ReleaseClips();
            EvaluateAt(time);
            return;
    }
}

// ----- bindings and references

void PlayableDirector::SetBinding(const std::string& track, Object* target) {
    for (TrackBinding& b : bindings)
        if (b.track == track) return void(b.target = Ref<Object>(target));
    bindings.Add({track, Ref<Object>(target)});
}

// Replaces the first entry of that name or adds one. A graph already built stays as it is:
// CreateBehaviour runs again only on a rebuild.
void PlayableDirector::SetReferenceValue(const std::string& name, Object* value) {
    for (ExposedReferenceEntry& e : references)
        if (e.name == name) return void(e.value = Ref<Object>(value));
    references.Add({name, Ref<Object>(value)});
}

// With duplicate names the first entry wins, the same one that SetBinding replaces.
Object* PlayableDirector::GetBinding(const std::string& track) const {
    const TrackBinding* b = _bindingIndex.Find(bindings, &TrackBinding::track, track);
    return b ? b->target.object() : nullptr;
}

Object* PlayableDirector::ResolveExposed(const std::string& key) const {
    const ExposedReferenceEntry* e =
        _referenceIndex.Find(references, &ExposedReferenceEntry::name, key);
    return e ? e->value.object() : nullptr;
}

// Gathers every problem instead of stopping at the first, and reports none without an asset. Graph
// turns the same list into its error.
std::vector<AuthoredFieldProblem> PlayableDirector::CheckAuthored() const {
    std::vector<AuthoredFieldProblem> out;
    const TimelineAsset* a = playableAsset.get();
    if (!a) return out;
    const std::string timeline = "timeline '" + a->name + "'";
    // Indexed once, so that the check takes time in proportion to the tracks
    // and bindings, however many there are.
    std::unordered_map<std::string_view, const TimelineTrack*> tracks;
    // The keys are views into the asset's and the bindings' own strings, so neither list may
    // change during the check.
    for (const TimelineTrack& t : a->tracks) tracks.emplace(t.name, &t);
    std::unordered_map<std::string_view, size_t> firstBinding;
    const auto& bound = bindings.items();
    for (size_t i = 0; i < bound.size(); ++i) {
        const std::string at = "bindings/" + std::to_string(i);
        const auto found = tracks.find(bound[i].track);
        if (found == tracks.end()) {
            out.push_back({at + "/track", "no track '" + bound[i].track + "' in " + timeline +
                                              " (tracks: " + a->TrackNames() + ")"});
            continue;
        }
        const TimelineTrack* track = found->second;
        // The second binding of a track is reported with the index of the first, and its target is
        // still checked below.
        if (const auto [first, fresh] = firstBinding.emplace(bound[i].track, i); !fresh)
            out.push_back({at + "/track", "track '" + track->name +
                                              "' is bound twice (also by binding " +
                                              std::to_string(first->second) + ")"});
        // An empty target is no problem here; the loop over the tracks reports it for those that
        // need a binding.
        Object* o = bound[i].target.object();
        if (o && !Fits(track->kind, o))
            out.push_back({at + "/target", "track '" + track->name + "' (" +
                                               TrackKindName(track->kind) + ") binds " +
                                               Wanted(track->kind) + ", not a " + o->ClassName()});
    }
    auto boundTo = [&](const std::string& name) -> Object* {
        const auto it = firstBinding.find(name);
        return it == firstBinding.end() ? nullptr : bound[it->second].target.object();
    };
    for (const TimelineTrack& track : a->tracks) {
        if (track.needsBinding() && !boundTo(track.name))
            out.push_back({"bindings", "track '" + track.name + "' (" + TrackKindName(track.kind) +
                                           ") of " + timeline + " has no binding: bind it to " +
                                           Wanted(track.kind)});
        for (size_t j = 0; j < track.clips.size(); ++j) {
            if (!track.clips[j].custom) continue;
            for (const ExposedSlot& slot : ExposedSlots(*track.clips[j].custom)) {
                if (slot.key.empty()) continue;
                const std::string clip = "clip " + std::to_string(j) + " of track '" + track.name +
                                         "' (" + slot.name + ")";
                Object* o = ResolveExposed(slot.key);
                // True both for a missing entry and for an entry whose object is gone.
                if (!o)
                    out.push_back({"references", clip + " names the exposed reference '" +
                                                     slot.key + "', which references lack"});
                else if (!slot.accepts(o))
                    out.push_back({"references", clip + " needs a " + slot.typeName + " for '" +
                                                     slot.key + "', not a " + o->ClassName()});
            }
        }
    }
    return out;
}

// ----- the built timeline

const TimelineAsset& PlayableDirector::Graph() {
    const TimelineAsset& a = *playableAsset;
    // Same asset and same number of tracks means the graph is current, so the check and the build
    // do not run every frame.
    if (a.id() == _graphAsset && _graph.size() == a.tracks.size()) return a;
    // Must come before the clear: releasing needs the old behaviours and the old asset's id.
    ReleaseClips();
    _graph.clear();
    // If the check throws, the graph counts as unbuilt and the next call checks again.
    _graphAsset = {};
    const std::vector<AuthoredFieldProblem> problems = CheckAuthored();
    if (!problems.empty()) {
        std::string why;
        for (const AuthoredFieldProblem& p : problems) why += (why.empty() ? "" : "; ") + p.reason;
        throw EngineError("PlayableDirector on '" + node()->Path() + "': " + why);
    }
    _graph.resize(a.tracks.size());
    // One entry per clip, null where there is no custom clip, so a clip's index also finds its
    // behaviour.
    for (size_t i = 0; i < a.tracks.size(); ++i)
        for (const TimelineClip& c : a.tracks[i].clips)
            _graph[i].behaviours.push_back(c.custom ? c.custom->CreateBehaviour(*this) : nullptr);
    // Recorded last, so a CreateBehaviour that throws does not leave a half-built graph looking
    // current.
    _graphAsset = a.id();
    return a;
}

// The static casts in EvaluateTrack rely on the kind check made here.
Object* PlayableDirector::RequireBinding(const TimelineTrack& track) const {
    Object* o = GetBinding(track.name);
    // Checked when the timeline was built; bindings may have changed since.
    if (!o || !Fits(track.kind, o))
        throw MissingReferenceError("PlayableDirector on '" + node()->Path() + "': track '" +
                                    track.name + "' (" + TrackKindName(track.kind) +
                                    ") is not bound to " + Wanted(track.kind));
    return o;
}

ClipFrame PlayableDirector::FrameOf(const TimelineClip& clip, Object* binding, double t) {
    ClipFrame f;
    // A clip at 2 s lasting 3 s with a clip-in of 0.5 gives 2.5 at t = 4, and 3.5 at any time past
    // its end.
    f.time = clip.clipIn + std::clamp(t - clip.start, 0.0, clip.duration);
    f.duration = clip.duration;
    f.binding = binding;
    f.director = this;
    return f;
}

void PlayableDirector::EvaluateAt(double t) {
    const TimelineAsset& a = Graph();
    const bool playing = _state == PlayState::Playing && isActiveAndEnabled();
    const double end = a.duration();
    for (size_t i = 0; i < a.tracks.size() && i < _graph.size(); ++i) {
        EvaluateTrack(a.tracks[i], _graph[i], t, end, playing);
        // An activation track may have switched this director's own node off.
        if (playing && !isActiveAndEnabled()) return;
    }
}

void PlayableDirector::EvaluateTrack(const TimelineTrack& track, TrackState& ts, double t,
                                     double end, bool playing) {
    const int now = ClipAt(track, t, end);
    switch (track.kind) {
        case TrackKind::Activation:
            static_cast<Node*>(RequireBinding(track))->SetActive(now >= 0);
            return;
        case TrackKind::Animation: {
            Object* bound = RequireBinding(track);
            if (now < 0) return;
            const TimelineClip& c = track.clips[static_cast<size_t>(now)];
            const AnimationClip& clip = *c.animation;
            Node* root = dynamic_cast<Node*>(bound);
            if (!root) root = static_cast<Animator*>(bound)->node();
            double local = FrameOf(c, bound, t).time;
            const double len = clip.length;
            // A source without length shows its first pose; fmod by zero would give NaN.
            if (len <= 0) {
                local = 0;
            } else if (c.wrap == ClipWrap::Loop || (c.wrap == ClipWrap::Clip && clip.loop)) {
                // 2.5 s into a 1 s animation shows 0.5 when looping; otherwise it is held at 1.
                local = std::fmod(local, len);
            } else {
                local = std::min(local, len);
            }
            clip.Apply(root, static_cast<float>(local));
            return;
        }
        case TrackKind::Audio:
        case TrackKind::Custom:
            break;
    }
    // Runs before the new clip starts, so the old one's pause comes before the next one's play.
    if (ts.playing >= 0 && (!playing || ts.playing != now)) Release(track, ts);
    Object* bound = track.kind == TrackKind::Audio ? RequireBinding(track) : GetBinding(track.name);
    if (now < 0) return;
    const TimelineClip& c = track.clips[static_cast<size_t>(now)];
    const ClipFrame frame = FrameOf(c, bound, t);
    if (playing && ts.playing != now) {
        // Marked before the call, so a behaviour that pauses the director from OnClipPlay is
        // itself released.
        ts.playing = now;
        if (track.kind == TrackKind::Audio) {
            auto* source = static_cast<AudioSource*>(bound);
            source->clip = c.audio;
            source->Play();
        } else if (TimelineClipBehaviour* b = ts.behaviours[static_cast<size_t>(now)].get()) {
            b->OnClipPlay(frame);
        }
    }
    if (track.kind != TrackKind::Custom) return;
    if (TimelineClipBehaviour* b = ts.behaviours[static_cast<size_t>(now)].get())
        b->PrepareFrame(frame);
}

// Needs a playing clip in `ts`. The mark is cleared before the behaviour is told, so a nested
// pause cannot release the clip twice.
void PlayableDirector::Release(const TimelineTrack& track, TrackState& ts) {
    const int clipIndex = ts.playing;
    ts.playing = -1;
    const TimelineClip& c = track.clips[static_cast<size_t>(clipIndex)];
    // Looked up without RequireBinding, as stopping must not throw when the binding has gone.
    Object* bound = GetBinding(track.name);
    if (track.kind == TrackKind::Audio) {
        // Only the sound this track started: the source may play another by now.
        auto* source = dynamic_cast<AudioSource*>(bound);
        if (source && source->clip == c.audio) source->Stop();
        return;
    }
    if (TimelineClipBehaviour* b = ts.behaviours[static_cast<size_t>(clipIndex)].get())
        b->OnClipPause(FrameOf(c, bound, time));
}

void PlayableDirector::ReleaseClips() {
    // The asset the graph was built for, even when the field names another now.
    const auto* a = dynamic_cast<const TimelineAsset*>(ResolveObject(_graphAsset));
    for (size_t i = 0; i < _graph.size(); ++i) {
        TrackState& ts = _graph[i];
        if (ts.playing < 0) continue;
        if (a && i < a->tracks.size()) {
            Release(a->tracks[i], ts);
        } else {
            // Destroyed with its tracks: the clip is told without its place.
            TimelineClipBehaviour* b = ts.behaviours[static_cast<size_t>(ts.playing)].get();
            ts.playing = -1;
            if (b) b->OnClipPause(ClipFrame{0, 0, nullptr, this});
        }
    }
}

}  // namespace engine

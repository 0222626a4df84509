/*
 * Turns a parsed timeline file into a TimelineAsset in one walk from the root through tracks,
 * clips and custom clip data. ReadTimelineFile creates the asset, hands it to a TimelineReader
 * that fills it in place, and destroys it if the walk added any problem. Problems go into the
 * caller's vector and seldom stop the walk, so one load can report several mistakes. The
 * timeline's duration has to be read before the tracks because clips are checked against it, and a
 * track's clips are read in file order because each is compared with the one before.
 */
#include "platform/content/timeline_file.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_set>

#include "platform/anim/animation_clip.h"
#include "platform/content/asset_library.h"
#include "platform/content/asset_references.h"
#include "platform/content/class_names.h"
#include "platform/content/field_reader.h"
#include "platform/core/content_limits.h"
#include "platform/core/field_list.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/media/audio_clip.h"
#include "platform/timeline/timeline_asset.h"

namespace engine::content {

namespace {

const std::vector<std::string> TIMELINE_KEYS = {"duration", "tracks"};
const std::vector<std::string> TRACK_KEYS = {"name", "kind", "clips"};
// The kinds a file may name: ReadTrack searches this list, so a kind left out of it is reported as
// unknown.
const TrackKind KINDS[] = {TrackKind::Activation, TrackKind::Animation, TrackKind::Audio,
                           TrackKind::Custom};

// Separates items with a comma and a space for the hints in messages; an empty list gives "none",
// as for a clip class without exposed references.
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? "none" : out;
}

// Seconds as an author wrote them: 2.5, not 2.500000.
std::string Seconds(double s) {
    // A stream's default format keeps six significant digits and drops trailing zeros, so 0.1 +
    // 0.2 prints as "0.3 s". The text is for messages only; comparisons use the doubles.
    std::ostringstream out;
    out << s << " s";
    return out.str();
}

// The keys allowed on a clip of each kind. The same list drives the unknown-key check and the hint
// in its message, so a key that ReadClip starts to read must be added here too.
std::vector<std::string> ClipKeys(TrackKind kind) {
    switch (kind) {
        case TrackKind::Activation:
            return {"start", "duration"};
        case TrackKind::Animation:
            return {"start", "duration", "clip", "clipIn", "wrap"};
        case TrackKind::Audio:
            return {"start", "duration", "clip"};
        case TrackKind::Custom:
            return {"start", "duration", "clipIn", "class", "fields", "exposed"};
    }
    return {};
}

// Holds the state of one file's walk: the written duration and the track names met so far. Neither
// is reset, so each file needs a new reader.
class TimelineReader {
  public:
    TimelineReader(AssetLibrary& assets, const JsonFile& file, std::vector<Problem>& problems)
        : _file(file),
          _problems(problems),
          _references(assets, file),
          _values(file, problems, _references) {}

    void Read(TimelineAsset& asset) {
        const Json& root = _file.root();
        if (!root.is_object())
            return Fail("", "a timeline file holds an object, not " + Describe(root));
        // An unknown key adds a problem but does not end the reading, so the rest of the file is
        // still checked.
        Keys(root, "", TIMELINE_KEYS, "a timeline");
        if (root.contains("duration") && Number(root, "", "duration", _duration) && _duration < 0) {
            Fail("/duration", "a timeline's duration is 0 s or more, not " + Seconds(_duration));
            // Back to "not written", so that the clips are not each reported as ending after a
            // negative duration.
            _duration = -1;
        }
        if (!root.contains("tracks")) return Fail("", "a timeline needs \"tracks\"");
        const Json& tracks = root["tracks"];
        if (!tracks.is_array())
            return Fail("/tracks", "\"tracks\" is an array of tracks, not " + Describe(tracks));
        // Checked before the loop, so an oversized array adds one problem and no tracks.
        if (tracks.size() > limits::MAX_TIMELINE_TRACKS)
            return Fail("/tracks", "the timeline has " + std::to_string(tracks.size()) +
                                       " tracks: a timeline holds at most " +
                                       std::to_string(limits::MAX_TIMELINE_TRACKS));
        for (size_t i = 0; i < tracks.size(); ++i)
            ReadTrack(asset, tracks[i], JsonFile::Child("/tracks", i));
        // A written 0 counts as a duration and is set; only when none was written, or a bad one
        // was reset above, is the asset's own left alone.
        if (_duration >= 0) asset.SetDuration(_duration);
    }

  private:
    const JsonFile& _file;
    std::vector<Problem>& _problems;
    // Declared before _values, because members are initialised in declaration order and _values is
    // constructed with this object.
    AssetReferences _references;
    FieldReader _values;
    double _duration = -1;                   // as written; -1: the end of the latest clip
    std::unordered_set<std::string> _names;  // of the tracks read so far

    // A string through the field reader, so it meets the authored text limit;
    // false (with the problem added) when it does not.
    bool Text(const Json& value, const std::string& pointer, std::string& out) {
        // The field reader adds to the same vector, which may already hold earlier problems, so
        // success means that the count did not grow, not that the vector is empty.
        const size_t before = _problems.size();
        _values.Read(FieldTypeOf<std::string>(), &out, value, pointer);
        return _problems.size() == before;
    }

    // Only records the problem; the caller chooses whether to go on. Since it returns void,
    // `return Fail(...)` reports and leaves in one statement.
    void Fail(const std::string& pointer, std::string reason, bool atKey = false) {
        _problems.push_back(_file.At(pointer, std::move(reason), atKey));
    }

    void Keys(const Json& object, const std::string& pointer, const std::vector<std::string>& keys,
              const std::string& what) {
        for (const auto& [key, _] : object.items())
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                Fail(JsonFile::Child(pointer, key),
                     "unknown key '" + key + "' in " + what + " (keys: " + Join(keys) + ")", true);
    }

    // False when the value is missing or no number (a problem is added then).
    bool Number(const Json& object, const std::string& pointer, const std::string& key,
                double& out) {
        // An absent key gives false without a problem: callers either test for an optional key
        // first or report a required one themselves.
        if (!object.contains(key)) return false;
        const size_t before = _problems.size();
        _values.Read(FieldTypeOf<double>(), &out, object[key], JsonFile::Child(pointer, key));
        return _problems.size() == before;
    }

    void ReadTrack(TimelineAsset& asset, const Json& track, const std::string& pointer) {
        if (!track.is_object())
            return Fail(pointer,
                        "a track is an object with \"name\" and \"kind\", not " + Describe(track));
        Keys(track, pointer, TRACK_KEYS, "a track");
        std::string name;
        // A bad name does not end the track: its kind and clips are still read for further
        // problems. The name enters _names only after Text accepts it, and a failed insert means
        // that an earlier track has it.
        if (!track.contains("name") || !track["name"].is_string() ||
            track["name"].get_ref<const std::string&>().empty()) {
            Fail(track.contains("name") ? pointer + "/name" : pointer,
                 "a track needs \"name\": a name that is not empty");
        } else if (Text(track["name"], pointer + "/name", name) && !_names.insert(name).second) {
            Fail(pointer + "/name",
                 "a second track named '" + name + "': directors bind tracks by name");
        }
        // Unlike a bad name, a missing or unknown kind ends the track here, because the kind
        // decides which keys its clips may have and how they are read.
        if (!track.contains("kind") || !track["kind"].is_string())
            return Fail(track.contains("kind") ? pointer + "/kind" : pointer,
                        "a track needs \"kind\": activation, animation, audio or custom");
        std::string kindName;
        if (!Text(track["kind"], pointer + "/kind", kindName)) return;
        const TrackKind* kind = std::find_if(std::begin(KINDS), std::end(KINDS), [&](TrackKind k) {
            return kindName == TrackKindName(k);
        });
        if (kind == std::end(KINDS))
            return Fail(pointer + "/kind", "unknown track kind '" + kindName +
                                               "' (kinds: activation, animation, audio, custom)");
        // The name may be empty or a duplicate at this point, but then a problem has been added
        // and ReadTimelineFile will destroy the asset.
        TimelineTrack& t = asset.AddTrack(name, *kind);
        if (!track.contains("clips")) return;
        const Json& clips = track["clips"];
        if (!clips.is_array())
            return Fail(pointer + "/clips",
                        "\"clips\" is an array of clips, not " + Describe(clips));
        if (clips.size() > limits::MAX_TRACK_CLIPS)
            return Fail(pointer + "/clips", "the track has " + std::to_string(clips.size()) +
                                                " clips: a track holds at most " +
                                                std::to_string(limits::MAX_TRACK_CLIPS));
        for (size_t j = 0; j < clips.size(); ++j)
            ReadClip(t, clips[j], JsonFile::Child(pointer + "/clips", j), j);
    }

    void ReadClip(TimelineTrack& track, const Json& clip, const std::string& pointer,
                  size_t index) {
        if (!clip.is_object())
            return Fail(pointer, "a clip is an object with \"start\" and \"duration\", not " +
                                     Describe(clip));
        Keys(clip, pointer, ClipKeys(track.kind),
             std::string("a clip of an ") + TrackKindName(track.kind) + " track");
        TimelineClip c;
        bool timed = true;
        // Both keys are tried even when the first fails, so a clip with neither gets two problems.
        // `timed` stays true only if both were read, and the time checks below depend on it.
        for (const char* key : {"start", "duration"}) {
            double& value = std::string(key) == "start" ? c.start : c.duration;
            if (!clip.contains(key)) {
                Fail(pointer, std::string("a clip needs \"") + key + "\": seconds");
                timed = false;
            } else if (!Number(clip, pointer, key, value)) {
                timed = false;
            }
        }
        if (timed && c.start < 0)
            Fail(pointer + "/start", "a clip starts at 0 s or later, not at " + Seconds(c.start));
        if (timed && c.duration <= 0)
            Fail(pointer + "/duration", "a clip lasts longer than 0 s, not " + Seconds(c.duration));
        // The size test makes sure that clips.back() really is clip index - 1: a clip that is no
        // object is never stored, after which the size lags behind the index for the rest of the
        // track. With the previous end at 2 s, a start of 1.5 is reported, while 2 passes, as does
        // a start short of it by less than 1e-9 s of rounding.
        if (timed && index > 0 && track.clips.size() == index &&
            c.start + 1e-9 < track.clips.back().end())
            Fail(pointer + "/start", "clip " + std::to_string(index) + " of track '" + track.name +
                                         "' starts at " + Seconds(c.start) + ", before clip " +
                                         std::to_string(index - 1) + " ends at " +
                                         Seconds(track.clips.back().end()) +
                                         ": clips of a track lie in time order, without overlap");
        // Applies only when the file gives a duration. With 10 s written, a clip ending at 10.5 s
        // is reported; 1e-9 s is allowed for rounding in the sum.
        if (timed && _duration >= 0 && c.end() > _duration + 1e-9)
            Fail(pointer, "clip " + std::to_string(index) + " of track '" + track.name +
                              "' ends at " + Seconds(c.end()) + ", after the timeline's end at " +
                              Seconds(_duration));
        // Read whatever the track's kind; where the kind does not take "clipIn", Keys has already
        // added a problem for it.
        if (clip.contains("clipIn") && Number(clip, pointer, "clipIn", c.clipIn) && c.clipIn < 0)
            Fail(pointer + "/clipIn", "\"clipIn\" is 0 s or more, not " + Seconds(c.clipIn));
        switch (track.kind) {
            case TrackKind::Activation:
                break;
            case TrackKind::Animation:
                Source(clip, pointer, c.animation, "an AnimationClip");
                if (clip.contains("wrap"))
                    _values.Read(FieldTypeOf<ClipWrap>(), &c.wrap, clip["wrap"], pointer + "/wrap");
                break;
            case TrackKind::Audio:
                Source(clip, pointer, c.audio, "an AudioClip");
                break;
            case TrackKind::Custom:
                c.custom = ReadCustom(clip, pointer);
                break;
        }
        // Stored even after problems with its values, which keeps the clip count in step with the
        // index for the next clip's overlap check.
        track.clips.push_back(std::move(c));
    }

    template <class T>
    void Source(const Json& clip, const std::string& pointer, Ref<T>& out, const char* what) {
        if (!clip.contains("clip"))
            return Fail(pointer,
                        std::string("a clip of this track needs \"clip\": ") + what + " asset");
        // The type of `out` picks the field type, so the one template serves both animation and
        // audio clips.
        _values.Read(FieldTypeOf<Ref<T>>(), &out, clip["clip"], pointer + "/clip");
        // A clip needs a source, so a written null gets its own problem here.
        if (out.IsEmpty() && clip["clip"].is_null())
            Fail(pointer + "/clip", std::string("\"clip\" names ") + what + " asset, not null");
    }

    // Each nullptr returned here follows a problem, so a clip left without its custom part never
    // reaches a caller of ReadTimelineFile. "fields" and "exposed" are optional, and without them
    // the new object keeps what its class gave it.
    std::shared_ptr<TimelineClipAsset> ReadCustom(const Json& clip, const std::string& pointer) {
        if (!clip.contains("class") || !clip["class"].is_string()) {
            Fail(clip.contains("class") ? pointer + "/class" : pointer,
                 "a custom clip needs \"class\": a clip class name");
            return nullptr;
        }
        std::string cls;
        if (!Text(clip["class"], pointer + "/class", cls)) return nullptr;
        const ClipClass* made = TypeRegistry::Get().FindClip(cls);
        if (!made) {
            Fail(pointer + "/class", UnknownClassReason(cls, ClassKind::TimelineClip));
            return nullptr;
        }
        std::shared_ptr<TimelineClipAsset> asset = made->make();
        if (clip.contains("fields"))
            _values.ReadFields(CollectFields(*asset), clip["fields"], pointer + "/fields", cls);
        if (clip.contains("exposed")) ReadExposed(*asset, clip["exposed"], pointer + "/exposed");
        return asset;
    }

    void ReadExposed(TimelineClipAsset& asset, const Json& exposed, const std::string& pointer) {
        // Collects the address of each key string that the asset describes, so a key from the file
        // can be written straight into the asset. The addresses are used only within this call,
        // while the caller holds the asset. Names are copied because a string_view does not own
        // its text.
        struct Slots : ExposedVisitor {
            std::vector<std::pair<std::string, std::string*>> keys;
            void OnExposed(std::string_view name, std::string& key, const std::string&,
                           bool (*)(Object*)) override {
                keys.emplace_back(std::string(name), &key);
            }
        } slots;
        asset.DescribeExposed(slots);
        if (!exposed.is_object())
            return Fail(pointer,
                        "\"exposed\" maps exposed references to keys of the director's "
                        "references, not " +
                            Describe(exposed));
        for (const auto& [name, key] : exposed.items()) {
            const std::string at = JsonFile::Child(pointer, name);
            // A lambda may not capture a structured binding before C++20 in
            // every compiler the fuzz build uses: capture a plain copy.
            const std::string& wanted = name;
            auto slot = std::find_if(slots.keys.begin(), slots.keys.end(),
                                     [&wanted](const auto& s) { return s.first == wanted; });
            if (slot == slots.keys.end()) {
                std::vector<std::string> names;
                for (const auto& s : slots.keys) names.push_back(s.first);
                Fail(at,
                     "unknown exposed reference '" + name + "' of " + asset.ClassName() +
                         " (exposed references: " + Join(names) + ")",
                     true);
            } else if (!key.is_string() || key.get<std::string>().empty()) {
                // An empty string is refused as well as a value of another type; a reference meant
                // to stay unset is left out of "exposed".
                Fail(at, "an exposed reference is a key of the director's references, not " +
                             Describe(key));
            } else {
                // Writes through the collected address into the asset; a text over the limit adds
                // its problem inside Text, so the result needs no check.
                Text(key, at, *slot->second);
            }
        }
    }
};

}  // namespace

// The caller gets either a fully read asset or nullptr with at least one new problem, never a
// partly filled one.
TimelineAsset* ReadTimelineFile(AssetLibrary& assets, const JsonFile& file, const std::string& name,
                                std::vector<Problem>& problems) {
    // The vector may arrive with problems from elsewhere; only those added from here on reject
    // this file.
    const size_t before = problems.size();
    TimelineAsset* asset = World::Require().CreateObject<TimelineAsset>();
    asset->name = name;
    TimelineReader(assets, file, problems).Read(*asset);
    if (problems.size() != before) {
        // The asset was created in the World before reading began, so a rejected one has to be
        // destroyed there explicitly.
        World::Require().Destroy(asset);
        return nullptr;
    }
    return asset;
}

}  // namespace engine::content

/*
 * Turns the JSON text of a recorded AR session into a Session, or throws a SessionError for the
 * first problem it meets. LoadSession reads the file and hands its text to ParseSession, which
 * runs a Parser once: syntax first, then string lengths, the header fields and the entries in
 * order. The Parser carries state from entry to entry, the last time and the targets that already
 * had a pose, so entries cannot be read out of order. Validate is a separate step for the caller,
 * since it needs the target names a world declares, which DeclaredTargetNames collects.
 */
#include "platform/ar/replay/session_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "platform/ar/image_target.h"
#include "platform/content/json_file.h"
#include "platform/content/nearest_name.h"
#include "platform/core/content_limits.h"
#include "platform/core/world.h"
#include "platform/input/key_names.h"
#include "platform/math/math.h"

namespace engine::ar {

using nlohmann::json;

// A given duration wins even when entries run past it: duration 10 with a last entry at 12.5 gives
// 10. Without one, back() is the latest entry only because parsing refuses times that go
// backwards; a Session filled by other means must keep that order.
double Session::EndTime() const {
    if (duration) return *duration;
    return entries.empty() ? 0.0 : entries.back().time;
}

namespace {

// One row of the table that drives reading, field checking and naming of entry kinds. A field
// missing from `fields` is refused before the code that reads it is reached.
struct KindName {
    SessionEntryKind kind;
    const char* name;
    std::set<std::string> fields;  // besides "time" and "kind"
};

// Built on first use and never changed, so pointers to its rows stay valid; Entry keeps one while
// it reads. The order of the rows is the order in which messages list the kinds. A new kind needs
// a row here, and a case in Entry if it has fields.
const std::vector<KindName>& Kinds() {
    static const std::vector<KindName> kinds{
        {SessionEntryKind::Target, "target", {"target", "status", "pose"}},
        {SessionEntryKind::DeviceTracker, "deviceTracker", {"available", "active"}},
        {SessionEntryKind::ArStarted, "arStarted", {}},
        {SessionEntryKind::Pause, "pause", {}},
        {SessionEntryKind::Resume, "resume", {}},
        {SessionEntryKind::Tap, "tap", {"position"}},
        {SessionEntryKind::Key, "key", {"key"}},
    };
    return kinds;
}

// Puts the separator before each item but the first: "a" and "b" give "a, b", and an empty list
// gives an empty string.
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// A time or a duration: finite, 0 or more, and at most a day, so that a
// frame count made from it never overflows.
bool Seconds(const json& v) {
    // The type test comes first because get<double>() throws on a value that is not a number.
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d >= 0 && d <= content::limits::MAX_SESSION_SECONDS;
}

// A number a float holds (the reader keeps poses and positions as floats).
bool IsFloat(const json& v) {
    // Converting a double beyond a float's range is undefined, so 1e39 is refused here, before
    // get<float>() is called on it.
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

// A whole number of pixels, 1 or more, that an int holds.
bool Pixels(const json& v) {
    // Subtracting 1 tests both ends at once: 0 wraps to the largest uint64_t and fails, 1 becomes
    // 0 and passes, 2147483647 passes and 2147483648 does not.
    if (v.is_number_unsigned()) return v.get<uint64_t>() - 1 < uint64_t(INT_MAX);
    // Reached by signed integers, which is how the JSON library stores a negative number it
    // parsed. A number written with a fraction, even 1920.0, is a float to it and fails.
    return v.is_number_integer() && v.get<int64_t>() > 0 && v.get<int64_t>() <= INT_MAX;
}

// The cast drops the decimals that to_string would print for a double.
std::string MaxSeconds() {
    return std::to_string(static_cast<long long>(content::limits::MAX_SESSION_SECONDS));
}

// A value as compact JSON for a message. Text over 40 bytes is cut to 37 and three dots, so one
// large object or array cannot swamp the message.
std::string Describe(const json& j) {
    std::string text = j.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Reads one session text and is meant for a single Run: `_lastTime` and `_posed` are not reset, so
// a second run would judge its first entry by the previous run's last. It keeps a view of the
// text, which must outlive it.
class Parser {
  public:
    Parser(std::string_view text, std::string file) : _text(text), _file(std::move(file)) {}

    // {"focal": [fx, fy], "principal": [cx, cy]} in camera pixels, or
    // {"fieldOfView": vertical degrees}.
    CameraIntrinsics Intrinsics(const json& v) {
        const char* expected =
            "expected {\"focal\": [fx, fy], \"principal\": [cx, cy]} in pixels or "
            "{\"fieldOfView\": degrees}, not ";
        // Reads v[name] from a const object, where the key has to exist; the branch that calls it
        // has checked that. The size is tested before the elements are touched, and their type
        // before they are compared with 0.
        auto pair = [&](const char* name, glm::vec2& out) {
            const json& p = v[name];
            if (!p.is_array() || p.size() != 2 || !IsFloat(p[0]) || !IsFloat(p[1]) ||
                p[0].get<double>() <= 0 || p[1].get<double>() <= 0)
                Fail(-1, std::string("/intrinsics/") + name,
                     std::string("expected [x, y] pixels more than 0, not ") + Describe(p));
            out = {p[0].get<float>(), p[1].get<float>()};
        };
        CameraIntrinsics c;
        // Comparing the size as well as the names rules out extra fields and a mix of the two
        // forms: {"focal", "principal", "fieldOfView"} has size 3 and falls through to the error.
        if (v.is_object() && v.size() == 2 && v.contains("focal") && v.contains("principal")) {
            pair("focal", c.focal);
            pair("principal", c.principal);
        } else if (v.is_object() && v.size() == 1 && v.contains("fieldOfView")) {
            const json& f = v["fieldOfView"];
            // Both ends are excluded: at 0 the view has no height, and at 180 the tangent of half
            // the angle has no finite value.
            if (!f.is_number() || f.get<double>() <= 0 || f.get<double>() >= 180)
                Fail(-1, "/intrinsics/fieldOfView",
                     "expected vertical degrees between 0 and 180, not " + Describe(f));
            c.verticalFov = f.get<float>();
        } else {
            Fail(-1, "/intrinsics", expected + Describe(v));
        }
        return c;
    }

    Session Run() {
        // The content reader's parser: a syntax error, a number beyond a
        // double's range and a key written twice in one object are refused
        // at their line and column, as in scene files.
        std::optional<content::JsonFile> file;
        try {
            file.emplace(content::JsonFile::Parse(std::string(_text), _file));
        } catch (const content::ContentError& e) {
            throw AtPlace(e.problems().front());
        }
        // Parse can also return normally with problems collected; the first of them is reported,
        // as a SessionError holds just one.
        if (!file->problems().empty()) throw AtPlace(file->problems().front());
        const json& doc = file->root();
        // Runs before the object test below, because that test's message already quotes the
        // document.
        CheckStrings(doc, "");
        Session s;
        s.file = _file;
        if (!doc.is_object()) Fail(-1, "", "a session must be a JSON object, not " + Describe(doc));
        for (const auto& [key, value] : doc.items()) {
            // The format mark is optional, but if present it has to match exactly. The JSON
            // library walks an object's keys in sorted order, so with several bad fields the one
            // reported is the first by name, not by place in the file.
            if (key == "format") {
                if (!value.is_string() || value.get<std::string>() != "vuruz-session")
                    Fail(-1, "/format", "expected \"vuruz-session\", not " + Describe(value));
            } else if (key == "camera") {
                if (!value.is_string() || value.get<std::string>().empty())
                    Fail(-1, "/camera",
                         "expected the camera video or picture file name, not " + Describe(value));
                s.camera = value.get<std::string>();
            } else if (key == "screen") {
                if (!value.is_array() || value.size() != 2 || !Pixels(value[0]) ||
                    !Pixels(value[1]))
                    Fail(-1, "/screen",
                         "expected [width, height] in whole pixels, not " + Describe(value));
                s.screen = glm::ivec2(value[0].get<int>(), value[1].get<int>());
            } else if (key == "duration") {
                if (!Seconds(value))
                    Fail(-1, "/duration",
                         "expected seconds (a number from 0 to " + MaxSeconds() + "), not " +
                             Describe(value));
                s.duration = value.get<double>();
            } else if (key == "intrinsics") {
                s.intrinsics = Intrinsics(value);
            } else if (key != "entries") {
                // "entries" is let through without being read: it is handled after the loop, once
                // the header has passed.
                Fail(-1, content::JsonFile::Child("", key),
                     "unknown field '" + key +
                         "' (expected format, camera, screen, duration, intrinsics, entries)");
            }
        }
        if (!doc.contains("entries"))
            Fail(-1, "/entries", "the session has no entries (an array, may be empty)");
        const json& entries = doc["entries"];
        if (!entries.is_array())
            Fail(-1, "/entries", "expected an array of entries, not " + Describe(entries));
        // Checked before the reserve and the loop, so an oversized array is refused before memory
        // is set aside for its entries.
        if (entries.size() > content::limits::MAX_SESSION_ENTRIES)
            Fail(-1, "/entries",
                 "the session has " + std::to_string(entries.size()) +
                     " entries: a session holds at most " +
                     std::to_string(content::limits::MAX_SESSION_ENTRIES));
        s.entries.reserve(entries.size());
        // The order is part of the check: Entry compares each time with the one before it, and a
        // target's missing pose is accepted only if an earlier entry gave one.
        for (size_t i = 0; i < entries.size(); ++i)
            s.entries.push_back(Entry(static_cast<int>(i), entries[i]));
        // A relative camera name is taken from the session file's folder, not the working
        // directory: "cam.mp4" in "sessions/a.json" becomes "sessions/cam.mp4". Whether the file
        // exists is not checked here. Without a camera both strings stay empty.
        if (!s.camera.empty()) {
            std::filesystem::path cam(s.camera);
            s.cameraPath = cam.is_absolute()
                               ? cam.string()
                               : (std::filesystem::path(_file).parent_path() / cam).string();
        }
        return s;
    }

  private:
    // Every string and key of the file is held to the authored text limit
    // before any is used (in a message, a name compared, a path): a session
    // is content from outside like a scene. Nesting is bounded by the parser.
    void CheckStrings(const json& v, const std::string& pointer) const {
        auto tooLong = [&](const std::string& text, const std::string& at, const char* what) {
            const size_t n =
                static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
                    // Counts characters, not bytes: UTF-8 continuation bytes have the form
                    // 10xxxxxx and are skipped. An accented letter stored as C3 A9 counts once,
                    // since A9 & C0 is 80.
                    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                }));
            if (n <= content::limits::MAX_TEXT_CHARACTERS) return;
            // Recovers the entry's index from the pointer so that the message can name it.
            // "/entries/" is 9 characters long, so for "/entries/12/target" strtoul starts at "12"
            // and stops at the next slash. Other pointers, the bare "/entries" among them, are
            // reported as header.
            const size_t entry = at.rfind("/entries/", 0) == 0
                                     ? std::strtoul(at.c_str() + 9, nullptr, 10)
                                     : size_t(-1);
            Fail(entry == size_t(-1) ? -1 : static_cast<int>(entry), at,
                 std::string(what) + " has " + std::to_string(n) +
                     " characters: a session's strings hold at most " +
                     std::to_string(content::limits::MAX_TEXT_CHARACTERS));
        };
        if (v.is_string()) return tooLong(v.get_ref<const std::string&>(), pointer, "the string");
        if (v.is_array())
            for (size_t i = 0; i < v.size(); ++i)
                CheckStrings(v[i], content::JsonFile::Child(pointer, i));
        if (v.is_object())
            for (const auto& [key, value] : v.items()) {
                // A key too long is reported at its object: its pointer would hold it.
                tooLong(key, pointer, "a key");
                CheckStrings(value, content::JsonFile::Child(pointer, key));
            }
    }

    SessionError AtPlace(const content::Problem& p) const {
        // The parser's own reasons read "syntax error while parsing ...".
        const bool syntax = p.reason.rfind("syntax error", 0) == 0;
        return SessionError(
            _file, "line " + std::to_string(p.line) + ", column " + std::to_string(p.column),
            (syntax ? "syntax error: " : "") + p.reason);
    }

    // Every refusal that has a pointer ends here. An entry of 3 with "/entries/3/time" reads
    // "entry 3 (/entries/3/time)"; -1 means the header, and an empty pointer is then shown as "/".
    // It never returns, so code after a failed check may rely on what the check demanded.
    [[noreturn]] void Fail(int entry, const std::string& pointer, const std::string& reason) const {
        std::string place;
        if (entry >= 0)
            place = "entry " + std::to_string(entry) + " (" + pointer + ")";
        else
            place = "header (" + (pointer.empty() ? std::string("/") : pointer) + ")";
        throw SessionError(_file, place, reason);
    }

    // Three numbers that fit a float, or a refusal in which `what` names the expected thing. The
    // array test comes first, so the size and the elements are looked at only for an array.
    glm::vec3 Vec3(int i, const json& v, const std::string& ptr, const char* what) const {
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), IsFloat))
            Fail(i, ptr,
                 std::string("expected ") + what + " as [x, y, z] numbers, not " + Describe(v));
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    // The position is required and the rotation optional: with neither form given, the pose keeps
    // the rotation Pose starts with. Unknown fields are refused first, so a misspelt "rotaton" is
    // reported instead of silently leaving the rotation out.
    Pose ParsePose(int i, const json& p, const std::string& ptr) const {
        if (!p.is_object())
            Fail(i, ptr,
                 "expected a pose {\"position\": [x, y, z], \"rotation\": [x, y, z]}, not " +
                     Describe(p));
        for (const auto& [key, value] : p.items())
            if (key != "position" && key != "rotation" && key != "quaternion")
                Fail(
                    i, ptr + content::JsonFile::Child("", key),
                    "unknown pose field '" + key + "' (expected position, rotation or quaternion)");
        if (!p.contains("position")) Fail(i, ptr + "/position", "the pose has no position");
        Pose pose;
        pose.position = Vec3(i, p["position"], ptr + "/position", "a position");
        if (p.contains("rotation") && p.contains("quaternion"))
            Fail(i, ptr,
                 "give the rotation either as Euler degrees (rotation) or as a quaternion, not "
                 "both");
        if (p.contains("rotation")) {
            pose.rotation =
                math::Euler(Vec3(i, p["rotation"], ptr + "/rotation", "Euler angles in degrees"));
        } else if (p.contains("quaternion")) {
            const json& q = p["quaternion"];
            if (!q.is_array() || q.size() != 4 || !std::all_of(q.begin(), q.end(), IsFloat))
                Fail(i, ptr + "/quaternion",
                     "expected a quaternion as [x, y, z, w] numbers, not " + Describe(q));
            // The file writes x, y, z, w while this constructor takes w first, hence q[3] in
            // front: [0, 0, 0, 1] becomes the identity.
            glm::quat r(q[3].get<float>(), q[0].get<float>(), q[1].get<float>(), q[2].get<float>());
            const float len = glm::length(r);
            // Written as a negated comparison so that a NaN length is refused too. The length can
            // also overflow to infinity although each number fits a float, for instance with
            // components of 1e30, and dividing by it would give zeros.
            if (!(len > 1e-6f) || !std::isfinite(len))
                Fail(i, ptr + "/quaternion", "a quaternion of length 0 is not a rotation");
            // The file need not hold a unit quaternion: [0, 0, 0, 2] is scaled to [0, 0, 0, 1].
            pose.rotation = r / len;
        }
        return pose;
    }

    // Reads one entry in a fixed order: time, kind, field names, then the kind's own values. The
    // field names can be judged only once the kind is known, and the switch can then assume that
    // no foreign field is present. The call also moves `_lastTime` on, so it must run once per
    // entry.
    SessionEntry Entry(int i, const json& e) {
        const std::string ptr = "/entries/" + std::to_string(i);
        SessionEntry out;
        out.pointer = ptr;
        if (!e.is_object()) Fail(i, ptr, "an entry must be a JSON object, not " + Describe(e));
        if (!e.contains("time")) Fail(i, ptr + "/time", "the entry has no time");
        const json& t = e["time"];
        if (!Seconds(t))
            Fail(i, ptr + "/time",
                 "expected seconds (a number from 0 to " + MaxSeconds() + "), not " + Describe(t));
        out.time = t.get<double>();
        // Equal times pass, so several entries may share one moment and keep their order in the
        // file. The first entry is compared with 0, which no accepted time is below, so the still
        // empty `_lastTimeText` never shows up in a message.
        if (out.time < _lastTime)
            Fail(i, ptr + "/time",
                 "time goes backwards: " + Describe(t) + " comes after " + _lastTimeText +
                     " (entries are in time order)");
        _lastTime = out.time;
        _lastTimeText = Describe(t);

        if (!e.contains("kind")) Fail(i, ptr + "/kind", "the entry has no kind");
        const json& k = e["kind"];
        std::vector<std::string> names;
        const KindName* kind = nullptr;
        // Collects the names along the way for the message below. A kind that is not a string
        // matches no row and is refused there as unknown.
        for (const KindName& kn : Kinds()) {
            names.push_back(kn.name);
            if (k.is_string() && k.get<std::string>() == kn.name) kind = &kn;
        }
        if (!kind)
            Fail(i, ptr + "/kind",
                 "unknown entry kind " + Describe(k) + " (expected one of " + Join(names) + ")");
        out.kind = kind->kind;
        for (const auto& [key, value] : e.items()) {
            // Fields are held to the entry's own kind: a "pose" is fine on a target entry but
            // refused on a tap.
            if (key == "time" || key == "kind" || kind->fields.contains(key)) continue;
            std::vector<std::string> allowed{"time", "kind"};
            allowed.insert(allowed.end(), kind->fields.begin(), kind->fields.end());
            Fail(i, ptr + content::JsonFile::Child("", key),
                 "unknown field '" + key + "' for a " + kind->name + " entry (expected " +
                     Join(allowed) + ")");
        }

        switch (out.kind) {
            case SessionEntryKind::Target:
                TargetEntry(i, e, ptr, out);
                break;
            case SessionEntryKind::DeviceTracker:
                if (!e.contains("available") || !e["available"].is_boolean())
                    Fail(i, ptr + "/available",
                         "a deviceTracker entry needs \"available\": true or false");
                out.available = e["available"].get<bool>();
                // Left out, `active` stays empty, which a reader of the entry can tell apart from
                // an explicit false.
                if (e.contains("active")) {
                    if (!e["active"].is_boolean())
                        Fail(i, ptr + "/active",
                             "expected true or false, not " + Describe(e["active"]));
                    out.active = e["active"].get<bool>();
                }
                break;
            case SessionEntryKind::Tap:
                // A tap without a position is accepted and leaves it empty. The numbers need only
                // fit a float: negative ones and ones outside the screen pass.
                if (e.contains("position")) {
                    const json& p = e["position"];
                    if (!p.is_array() || p.size() != 2 || !IsFloat(p[0]) || !IsFloat(p[1]))
                        Fail(i, ptr + "/position",
                             "expected a screen position as [x, y] pixels, not " + Describe(p));
                    out.position = glm::vec2(p[0].get<float>(), p[1].get<float>());
                }
                break;
            case SessionEntryKind::Key:
                if (!e.contains("key") || !e["key"].is_string() ||
                    e["key"].get<std::string>().empty())
                    Fail(i, ptr + "/key",
                         "a key entry needs the key's name (\"space\", \"n\", ...)");
                out.key = e["key"].get<std::string>();
                // The name is checked while reading, so a misspelt key is refused at its entry,
                // with a suggestion drawn from the known names.
                if (!IsKeyName(out.key))
                    Fail(i, ptr + "/key",
                         "unknown key " + Describe(e["key"]) +
                             content::DidYouMean(out.key, KeyNames()) +
                             " (keys are named as SDL names them, lowercased: \"a\", \"1\", "
                             "\"space\", \"return\", \"f1\", \"left shift\", ...)");
                break;
            // The kinds without fields of their own, such as pause and resume, are complete with
            // their time and kind.
            default:
                break;
        }
        return out;
    }

    // Fills in the target's name, status and pose. A status that carries a pose may omit it once
    // the same target has had one: "a" tracked with a pose and then "a" tracked without is
    // accepted, with `out.pose` left empty for the second. If "b" follows without a pose, it is
    // refused.
    void TargetEntry(int i, const json& e, const std::string& ptr, SessionEntry& out) {
        if (!e.contains("target") || !e["target"].is_string() ||
            e["target"].get<std::string>().empty())
            Fail(i, ptr + "/target", "a target entry needs the target's name");
        out.target = e["target"].get<std::string>();
        if (!e.contains("status")) Fail(i, ptr + "/status", "a target entry needs a status");
        const json& st = e["status"];
        // A status that is not a string becomes nullopt, so it gets the same message as an unknown
        // name.
        auto status = st.is_string() ? StatusFromName(st.get<std::string>()) : std::nullopt;
        if (!status)
            Fail(i, ptr + "/status",
                 "unknown status " + Describe(st) +
                     " (expected one of no_pose, limited, detected, tracked, extended_tracked)");
        out.status = *status;
        if (e.contains("pose")) {
            if (!HasPose(out.status))
                Fail(i, ptr + "/pose",
                     "status '" + std::string(StatusName(out.status)) + "' carries no pose");
            out.pose = ParsePose(i, e["pose"], ptr + "/pose");
            // Names are only added: a target that later gets a status without a pose still counts
            // as posed for the entries after that.
            _posed.insert(out.target);
        } else if (HasPose(out.status) && !_posed.contains(out.target)) {
            Fail(i, ptr + "/pose",
                 "status '" + std::string(StatusName(out.status)) +
                     "' needs a pose: no earlier entry gave target '" + out.target + "' one");
        }
    }

    std::string_view _text;
    std::string _file;
    double _lastTime = 0;
    std::string _lastTimeText;
    std::set<std::string> _posed;
};

}  // namespace

// The reverse look-up in the same table, giving the name as the file writes it. The view points at
// a string literal and so stays valid; a value outside the table gives an empty view.
std::string_view EntryKindName(SessionEntryKind kind) {
    for (const KindName& k : Kinds())
        if (k.kind == kind) return k.name;
    return "";
}

// `fileName` is not opened: it appears in messages, and its folder is the base for a relative
// camera name. Text held in memory therefore still needs a sensible path if it names a camera that
// way.
Session ParseSession(std::string_view text, const std::string& fileName) {
    return Parser(text, fileName).Run();
}

// A file that cannot be read is reported as a SessionError too, with "file" as its place, so
// callers handle one type for both reading and parsing problems.
Session LoadSession(const std::string& path) {
    std::string text, error;
    if (!ReadTextFile(path, text, error)) throw SessionError(path, "file", error);
    return ParseSession(text, path);
}

// Throws at the first target entry whose name is not among the known ones; entries of other kinds
// are passed over, so a session without target entries passes with any list. Copying the names
// into a set sorts them and drops duplicates, which also settles how the message lists them: "b",
// "a", "b" reads "a, b".
void Validate(const Session& session, const std::vector<std::string>& knownTargetNames) {
    const std::set<std::string> known(knownTargetNames.begin(), knownTargetNames.end());
    for (size_t i = 0; i < session.entries.size(); ++i) {
        const SessionEntry& e = session.entries[i];
        if (e.kind != SessionEntryKind::Target || known.contains(e.target)) continue;
        const std::string declared =
            known.empty() ? std::string("the scene declares no image targets")
                          : "the scene declares " + Join({known.begin(), known.end()});
        throw SessionError(session.file,
                           "entry " + std::to_string(i) + " (" + e.pointer + "/target)",
                           "unknown target '" + e.target + "' (" + declared + ")");
    }
}

// Names of the world's image targets in the form Validate takes. The cast also accepts classes
// derived from ImageTarget, and the set merges targets that share a name and returns them sorted.
std::vector<std::string> DeclaredTargetNames(const World& world) {
    std::set<std::string> names;
    world.ForEachBehaviour([&](Behaviour* b) {
        if (auto* t = dynamic_cast<ImageTarget*>(b)) names.insert(t->targetName);
    });
    return {names.begin(), names.end()};
}

}  // namespace engine::ar

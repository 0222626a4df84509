/*
 * Turns parsed JSON into typed C++ members through untyped pointers: Read switches on the kind of
 * a field's type, casts the member to match and writes it, calling itself for list elements and
 * going through ReadFields for structs. A refused value adds a problem to the shared list and the
 * reading goes on, so one pass can gather several problems. Each step down adds a key or index to
 * the JSON pointer, which gives a problem its place and, through FieldPath, the field name in its
 * text. References go to the resolver; an event's target is resolved before its handler is looked
 * up, because the handlers come from the resolved object.
 */
#include "platform/content/field_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/content/nearest_name.h"
#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/core/content_limits.h"
#include "platform/core/utf8.h"
#include "platform/math/math.h"

namespace engine::content {

std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "the number " + value.dump();
        case Json::value_t::string: {
            std::string s = value.get<std::string>();
            // Keeps a long string from swamping the message: one of 41 bytes shows its first 37
            // and three dots, 40 in all.
            if (s.size() > 40) s = s.substr(0, 37) + "...";
            return "the string \"" + s + "\"";
        }
        case Json::value_t::array:
            return "an array of " + std::to_string(value.size());
        case Json::value_t::object:
            return "an object";
        default:
            return "a value";
    }
}

// Splits the pointer into decoded keys, picks the key where the author's name for the field
// starts, then joins the rest. An empty pointer has no keys and gives an empty string, which
// WrongTypeFor takes as "no field to name".
std::string FieldPath(const std::string& pointer) {
    std::vector<std::string> tokens;
    for (size_t at = 0; at < pointer.size();) {
        // At the last key find returns npos, which min turns into the end of the pointer.
        const size_t end = std::min(pointer.find('/', at + 1), pointer.size());
        std::string token;
        for (size_t i = at + 1; i < end; ++i) {
            if (pointer[i] == '~' && i + 1 < end) {
                // JSON Pointer writes "/" inside a key as "~1" and "~" as "~0". Decoding after the
                // split keeps such a slash from cutting the key in two: "a~1b" is the one key
                // "a/b".
                token += pointer[++i] == '1' ? '/' : '~';
            } else {
                token += pointer[i];
            }
        }
        tokens.push_back(std::move(token));
        at = end;
    }
    // A key made of digits alone counts as an array index; the pointer's text does not tell the
    // two apart.
    auto isIndex = [](const std::string& t) {
        return !t.empty() &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // From the last "fields" object on; else from the last key.
    size_t first = tokens.size();
    while (first > 0 && isIndex(tokens[first - 1])) --first;
    // The loop stepped back over the trailing indices, and this step takes in the key they belong
    // to: "/nodes/0/position/1" goes from 4 to 3 to 2 and gives "position[1]".
    if (first > 0) --first;
    // Searches from the back so that the innermost "fields" object wins. One followed by an index
    // is a list that happens to be named "fields", so it is passed over: "/fields/fields/0" gives
    // "fields[0]".
    for (size_t i = tokens.size(); i-- > 0;)
        if (tokens[i] == "fields" && i + 1 < tokens.size() && !isIndex(tokens[i + 1])) {
            first = i + 1;
            break;
        }
    std::string out;
    // An index attaches straight to the key before it, and a dot goes only between keys, so the
    // first key gets none.
    for (size_t i = first; i < tokens.size(); ++i)
        out += isIndex(tokens[i]) ? "[" + tokens[i] + "]" : (out.empty() ? "" : ".") + tokens[i];
    return out;
}

std::string WrongTypeFor(const FieldType& type, const std::string& pointer) {
    const std::string field = FieldPath(pointer);
    return "wrong type for " +
           (field.empty() ? type.name : "field '" + field + "' (" + type.name + ")");
}

namespace {

std::string Expected(const FieldType& type) {
    switch (type.kind) {
        case FieldKind::Bool:
            return "true or false";
        case FieldKind::Int:
            return "a whole number";
        case FieldKind::Float:
        case FieldKind::Double:
            return "a number";
        case FieldKind::String:
            return "a string";
        case FieldKind::Vec2:
            return "an array of 2 numbers";
        case FieldKind::Vec3:
            return "an array of 3 numbers";
        case FieldKind::Vec4:
            return "an array of 4 numbers";
        case FieldKind::Quat:
            return "an array of 4 numbers (x, y, z, w) or of 3 (Euler degrees)";
        case FieldKind::Color:
            return "[r, g, b, a] or \"#RRGGBBAA\"";
        case FieldKind::Enum:
            return "a member name of " + type.name;
        case FieldKind::Ref:
            return "null or a reference object";
        case FieldKind::List:
            return "an array";
        case FieldKind::Struct:
            return "an object";
        case FieldKind::Event:
            return "an array of event bindings";
    }
    return "a value";
}

// Takes both letter cases; -1 marks a character that is no hex digit, which callers must test
// before they combine two digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Names(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// " (did you mean 'x'?)" when one known name is close to `name`, else the list
// of them all: " (<what>: a, b, c)".
std::string Unknown(const std::string& name, const std::vector<std::string>& known,
                    const char* what) {
    // A near name comes back with its message text already around it, so it is returned as it is.
    const std::string near = DidYouMean(name, known);
    return !near.empty() ? near : std::string(" (") + what + ": " + Names(known) + ")";
}

}  // namespace

// Fills `out` as it goes, so a text refused at a later digit may leave earlier channels written.
// Pass a scratch array and use it only on true, as Read does.
bool FieldReader::ParseHexColour(const std::string& text, float out[4]) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Opaque unless the text has an alpha pair, which then overwrites this.
    out[3] = 1.0f;
    // Seven characters give three rounds and nine give four. In "#FF8000" the second round reads
    // '8' and '0': 8 * 16 + 0 = 128, over 255 about 0.502.
    for (size_t c = 0; c * 2 + 1 < text.size(); ++c) {
        const int hi = HexDigit(text[1 + c * 2]), lo = HexDigit(text[2 + c * 2]);
        if (hi < 0 || lo < 0) return false;
        out[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return true;
}

// Adds the problem and returns nothing, so the caller must leave the value alone itself. `atKey`
// is passed as true for an unknown key, where the key is at fault and not its value.
void FieldReader::Fail(const std::string& pointer, std::string reason, bool atKey) {
    _problems.push_back(_file.At(pointer, std::move(reason), atKey));
}

void FieldReader::WrongType(const FieldType& type, const Json& value, const std::string& pointer) {
    Fail(pointer, WrongTypeFor(type, pointer) + ": expected " + Expected(type) + ", found " +
                      Describe(value));
}

// Goes on after a bad element so that each one is reported at its own index. Good elements are
// written to `out` even when the result is false, so callers pass a local array and copy it to the
// member only on true.
bool FieldReader::Numbers(const Json& value, size_t count, float* out, const std::string& pointer,
                          const FieldType& type) {
    if (!value.is_array() || value.size() != count) return WrongType(type, value, pointer), false;
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        const Json& v = value[i];
        if (!v.is_number()) {
            Fail(JsonFile::Child(pointer, i), WrongTypeFor(type, JsonFile::Child(pointer, i)) +
                                                  ": expected a number, found " + Describe(v));
            ok = false;
            continue;
        }
        const double d = v.get<double>();
        // Tested while still a double, because converting a value beyond float's range is
        // undefined: 1e39 is refused here.
        if (std::fabs(d) > std::numeric_limits<float>::max()) {
            Fail(JsonFile::Child(pointer, i),
                 "the number " + v.dump() + " is out of range for a float");
            ok = false;
            continue;
        }
        out[i] = static_cast<float>(d);
    }
    return ok;
}

// `member` must point at an object of the C++ type that `type` describes; the casts below rely on
// it and nothing checks it at run time. WrongType and Fail return void, so "return Fail(...)"
// reports and leaves in one step.
void FieldReader::Read(const FieldType& type, void* member, const Json& value,
                       const std::string& pointer) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!value.is_boolean()) return WrongType(type, value, pointer);
            *static_cast<bool*>(member) = value.get<bool>();
            return;
        case FieldKind::Int: {
            // True for signed and unsigned integers alike, but not for a number written with a
            // fraction: 3.0 is held as a float and refused.
            if (!value.is_number_integer()) return WrongType(type, value, pointer);
            // Compares in the type the number is held in. An unsigned value above int64's range
            // would turn negative if read as int64_t: 18446744073709551615 would look like -1 and
            // seem to fit.
            const bool fits =
                value.is_number_unsigned()
                    ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max())
                    : value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                          value.get<int64_t>() <= std::numeric_limits<int>::max();
            if (!fits)
                return Fail(pointer, "the number " + value.dump() + " is out of range for an int");
            *static_cast<int*>(member) = static_cast<int>(value.get<int64_t>());
            return;
        }
        case FieldKind::Float: {
            if (!value.is_number()) return WrongType(type, value, pointer);
            const double d = value.get<double>();
            if (std::fabs(d) > std::numeric_limits<float>::max())
                return Fail(pointer, "the number " + value.dump() + " is out of range for a float");
            *static_cast<float*>(member) = static_cast<float>(d);
            return;
        }
        case FieldKind::Double:
            if (!value.is_number()) return WrongType(type, value, pointer);
            *static_cast<double*>(member) = value.get<double>();
            return;
        case FieldKind::String: {
            if (!value.is_string()) return WrongType(type, value, pointer);
            // Borrows the string held in the JSON value, so a text over the limit is refused
            // without being copied.
            const std::string& text = value.get_ref<const std::string&>();
            if (const size_t n = CountUtf8Characters(text); n > limits::MAX_TEXT_CHARACTERS)
                return Fail(pointer, "the string has " + std::to_string(n) +
                                         " characters: an authored text holds at most " +
                                         std::to_string(limits::MAX_TEXT_CHARACTERS));
            *static_cast<std::string*>(member) = text;
            return;
        }
        case FieldKind::Vec2:
        case FieldKind::Vec3:
        case FieldKind::Vec4: {
            const size_t n = type.kind == FieldKind::Vec2   ? 2
                             : type.kind == FieldKind::Vec3 ? 3
                                                            : 4;
            // Read into a local first, so a vector with one bad component leaves the member as it
            // was.
            float v[4] = {};
            if (!Numbers(value, n, v, pointer, type)) return;
            if (n == 2) *static_cast<glm::vec2*>(member) = {v[0], v[1]};
            if (n == 3) *static_cast<glm::vec3*>(member) = {v[0], v[1], v[2]};
            if (n == 4) *static_cast<glm::vec4*>(member) = {v[0], v[1], v[2], v[3]};
            return;
        }
        case FieldKind::Quat: {
            float v[4] = {};
            // The length alone picks the form: three numbers are Euler degrees, four are a
            // quaternion. Any other value falls through to the call for four, whose wrong-type
            // message names both forms.
            if (value.is_array() && value.size() == 3) {
                if (!Numbers(value, 3, v, pointer, type)) return;
                *static_cast<glm::quat*>(member) = math::Euler(glm::vec3(v[0], v[1], v[2]));
                return;
            }
            if (!Numbers(value, 4, v, pointer, type)) return;
            // glm's constructor takes w first while the file has it last: [0, 0, 0, 1] becomes
            // quat(1, 0, 0, 0), the identity.
            const glm::quat q(v[3], v[0], v[1], v[2]);
            const float len = glm::length(q);
            // A zero quaternion has no direction to normalise, and dividing by its length would
            // give no rotation. The negated test would refuse a NaN length too. [0, 0, 0, 2] has
            // length 2 and is stored as [0, 0, 0, 1].
            if (!(len > 1e-6f)) return Fail(pointer, "a rotation quaternion must not be zero");
            *static_cast<glm::quat*>(member) = q / len;
            return;
        }
        case FieldKind::Color: {
            // Starts at one so that a colour of three numbers, which fills only the first three
            // places, gets an alpha of 1.
            float c[4] = {1, 1, 1, 1};
            if (value.is_string()) {
                if (!ParseHexColour(value.get<std::string>(), c))
                    return Fail(pointer, "a colour string is \"#RRGGBB\" or \"#RRGGBBAA\", not " +
                                             Describe(value));
            } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
                if (!Numbers(value, value.size(), c, pointer, type)) return;
            } else {
                return WrongType(type, value, pointer);
            }
            *static_cast<Color*>(member) = Color{c[0], c[1], c[2], c[3]};
            return;
        }
        case FieldKind::Enum: {
            if (!value.is_string()) return WrongType(type, value, pointer);
            const std::string name = value.get<std::string>();
            std::vector<std::string> known;
            for (const EnumValue& e : type.enumValues) {
                // Names must match exactly, case included. `known` is complete by the time it is
                // used, since the message is reached only when no member matched.
                if (name == e.name) return type.setEnum(member, e.value);
                known.push_back(e.name);
            }
            return Fail(pointer, "unknown member '" + name + "' of enum " + type.name +
                                     Unknown(name, known, "members"));
        }
        case FieldKind::Ref: {
            auto& ref = *static_cast<RefBase*>(member);
            // Null is a valid value that clears the reference; it is not the same as leaving the
            // field out, which keeps the old one.
            if (value.is_null()) return ref.Reset();
            if (!value.is_object()) return WrongType(type, value, pointer);
            // The resolver reports its own failures through the shared list, so a null result
            // needs no second problem here and the reference stays as it was.
            if (Object* o = _references.ResolveReference(value, pointer, type, _problems))
                ref.AssignId(o->id());
            return;
        }
        case FieldKind::List: {
            if (!value.is_array()) return WrongType(type, value, pointer);
            // Sized before the loop, because listAt needs a slot for each index it is asked for.
            type.listResize(member, value.size());
            for (size_t i = 0; i < value.size(); ++i)
                Read(*type.element, type.listAt(member, i), value[i], JsonFile::Child(pointer, i));
            return;
        }
        case FieldKind::Struct:
            if (!value.is_object()) return WrongType(type, value, pointer);
            // The collected entries point into this very struct, so ReadFields writes straight to
            // its members and nested structs come back through Read.
            return ReadFields(CollectStructFields(type, member), value, pointer, type.name);
        case FieldKind::Event:
            return ReadEvent(member, value, pointer);
    }
}

// Walks the keys of the JSON and not the described fields: that is how an unwritten field stays
// untouched and an unknown key comes to light.
void FieldReader::ReadFields(const std::vector<FieldEntry>& fields, const Json& object,
                             const std::string& pointer, const std::string& owner) {
    // The struct case of Read has tested this already; the check serves callers that pass in a
    // value directly.
    if (!object.is_object()) {
        Fail(pointer, "the fields of " + owner + " are an object of field names and values, not " +
                          Describe(object));
        return;
    }
    for (const auto& [key, value] : object.items()) {
        const std::string child = JsonFile::Child(pointer, key);
        const FieldEntry* field = nullptr;
        // Runs to the end of the list, so of two entries with one name the later is taken.
        for (const FieldEntry& f : fields)
            if (f.name == key) field = &f;
        if (!field) {
            std::vector<std::string> names;
            for (const FieldEntry& f : fields) names.push_back(f.name);
            Fail(child, "unknown field '" + key + "' of " + owner + Unknown(key, names, "fields"),
                 true);
            continue;
        }
        Read(*field->type, field->member, value, child);
    }
}

// Builds the whole event in a local and moves it into the member only if no binding had a problem,
// so the member never ends up with part of the list. After a bad binding the loop goes on to the
// next, to report its problems as well.
void FieldReader::ReadEvent(void* member, const Json& value, const std::string& pointer) {
    static const FieldType& target = FieldTypeOf<Ref<Behaviour>>();
    if (!value.is_array()) return WrongType(FieldTypeOf<AuthoredEvent>(), value, pointer);
    AuthoredEvent event;
    bool ok = true;
    for (size_t i = 0; i < value.size(); ++i) {
        const Json& b = value[i];
        const std::string at = JsonFile::Child(pointer, i);
        if (!b.is_object()) {
            Fail(at, "an event binding is an object {\"target\", \"handler\", \"argument\"}, not " +
                         Describe(b));
            ok = false;
            continue;
        }
        // An unknown key spoils the event but does not skip the binding, so its other keys are
        // still checked in the same pass.
        for (const auto& [key, _] : b.items())
            if (key != "target" && key != "handler" && key != "argument") {
                Fail(JsonFile::Child(at, key),
                     "unknown key '" + key +
                         "' in an event binding (keys: target, handler, argument)",
                     true);
                ok = false;
            }
        EventBinding binding;
        // The argument is optional at this point. Whether it was wanted depends on the handler, so
        // hasArgument records that one was given until the handler is known.
        if (b.contains("argument")) {
            const Json& a = b["argument"];
            if (!a.is_number_integer() || a.get<int64_t>() < std::numeric_limits<int>::min() ||
                a.get<int64_t>() > std::numeric_limits<int>::max()) {
                Fail(JsonFile::Child(at, "argument"),
                     "an event argument is a whole number, not " + Describe(a));
                ok = false;
            } else {
                binding.hasArgument = true;
                binding.argument = static_cast<int>(a.get<int64_t>());
            }
        }
        if (!b.contains("handler") || !b["handler"].is_string()) {
            // A handler of the wrong type is reported at its own value; a missing one has no
            // place, so the binding is reported.
            Fail(b.contains("handler") ? JsonFile::Child(at, "handler") : at,
                 "an event binding needs \"handler\": the name of a public handler");
            ok = false;
            continue;
        }
        binding.handler = b["handler"].get<std::string>();
        if (!b.contains("target") || !b["target"].is_object()) {
            Fail(b.contains("target") ? JsonFile::Child(at, "target") : at,
                 "an event binding needs \"target\": a component reference such as {\"component\": "
                 "\"Node\", \"class\": \"Class\"}");
            ok = false;
            continue;
        }
        // The cast relies on the resolver's contract: it checks the object against the type passed
        // in, here a reference to a Behaviour.
        auto* behaviour = static_cast<Behaviour*>(_references.ResolveReference(
            b["target"], JsonFile::Child(at, "target"), target, _problems));
        if (!behaviour) {
            ok = false;
            continue;
        }
        // Asks the resolved object itself, so the names are those of its actual class. `handler`
        // points into this list, which must stay unchanged until the checks below are done.
        HandlerList handlers;
        behaviour->DescribeHandlers(handlers);
        const Handler* handler = nullptr;
        std::vector<std::string> names;
        for (const Handler& h : handlers) {
            names.push_back(h.name);
            if (h.name == binding.handler) handler = &h;
        }
        const std::string handlerAt = JsonFile::Child(at, "handler");
        if (!handler) {
            Fail(handlerAt, "unknown handler '" + binding.handler + "' of " +
                                behaviour->ClassName() +
                                Unknown(binding.handler, names, "handlers"));
            ok = false;
            continue;
        }
        // Argument and handler must agree both ways: a handler that takes an int needs one, and
        // the next test refuses an argument that the handler would not take.
        if (handler->takesInt && !binding.hasArgument) {
            Fail(handlerAt, "handler '" + binding.handler + "' of " + behaviour->ClassName() +
                                " takes an int: the binding needs \"argument\"");
            ok = false;
            continue;
        }
        if (!handler->takesInt && binding.hasArgument) {
            Fail(JsonFile::Child(at, "argument"), "handler '" + binding.handler + "' of " +
                                                      behaviour->ClassName() +
                                                      " takes no argument");
            ok = false;
            continue;
        }
        binding.target = Ref<Behaviour>(behaviour);
        event.AddBinding(std::move(binding));
    }
    // Bindings that passed are dropped along with the bad ones when anything failed.
    if (ok) *static_cast<AuthoredEvent*>(member) = std::move(event);
}

}  // namespace engine::content

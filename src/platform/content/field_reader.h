#pragma once
// Writes JSON values of a content file into described fields (fields.h), one
// FieldKind at a time, and reports every value it cannot take as a problem at
// that value's place. A member is left unchanged when its value is refused.
//
// Values by kind: bool; int (a whole number in range); float and double (any
// number); string; vec2/vec3/vec4 (arrays of 2, 3, 4 numbers); quat ([x, y, z, w],
// normalised, or [x, y, z] Euler degrees); colour ([r, g, b] or [r, g, b, a] in
// 0..1, or "#RRGGBB" / "#RRGGBBAA"); enum (a member name); Ref (null, or a
// reference object, resolved by the ReferenceResolver); list (an array);
// struct (an object of its fields); event (an array of bindings
// {"target": <component reference>, "handler": name, "argument": int}).
#include <string>
#include <vector>

#include "platform/content/json_file.h"
#include "platform/core/field_list.h"
#include "platform/core/fwd.h"

namespace engine::content {

class ReferenceResolver {
  public:
    virtual ~ReferenceResolver() = default;
    // The object that `reference` (at `pointer`) names, checked against `type` (a
    // Ref kind), or nullptr after reporting why through `problems`.
    virtual Object* ResolveReference(const Json& reference, const std::string& pointer,
                                     const FieldType& type, std::vector<Problem>& problems) = 0;
};

class FieldReader {
  public:
    FieldReader(const JsonFile& file, std::vector<Problem>& problems, ReferenceResolver& references)
        : _file(file), _problems(problems), _references(references) {}

    void Read(const FieldType& type, void* member, const Json& value, const std::string& pointer);
    // `object` maps field names to values; `owner` names the class in messages.
    // Fields the object does not write keep their values.
    void ReadFields(const std::vector<FieldEntry>& fields, const Json& object,
                    const std::string& pointer, const std::string& owner);

    // "#RRGGBB" or "#RRGGBBAA"; false when the text is not one.
    static bool ParseHexColour(const std::string& text, float out[4]);

  private:
    void Fail(const std::string& pointer, std::string reason, bool atKey = false);
    void WrongType(const FieldType& type, const Json& value, const std::string& pointer);
    bool Numbers(const Json& value, size_t count, float* out, const std::string& pointer,
                 const FieldType& type);
    void ReadEvent(void* member, const Json& value, const std::string& pointer);

    const JsonFile& _file;
    std::vector<Problem>& _problems;
    ReferenceResolver& _references;
};

// The JSON type of a value, for messages: "a string", "an array of 2", ...
std::string Describe(const Json& value);

// The field a value under `pointer` belongs to, for messages, as an author
// writes it: the keys after the last "fields" object (or the last key, for a
// node's placement and an asset file's keys), an index in brackets:
// "/nodes/0/components/1/fields/targets/2/name" -> "targets[2].name".
std::string FieldPath(const std::string& pointer);
// "wrong type for field 'speed' (float)", or "wrong type for float" where no
// field is named.
std::string WrongTypeFor(const FieldType& type, const std::string& pointer);

}  // namespace engine::content

/*
 * Describes registered classes by making an instance of each and reading its fields back as JSON
 * text. The registry walk sends timeline clips to one helper and other classes to a second, and
 * both use the same field reader and formatter. A standard exception from one class is stored in
 * that class's entry, so the walk goes on to the next.
 */
#include "class_reference.h"

#include <charconv>

#include "platform/content/scene_writer.h"
#include "platform/core/behaviour.h"
#include "platform/core/field_list.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/timeline/timeline_clip_asset.h"

namespace vuruz {

namespace {

using engine::content::Json;

// Compact JSON as a content file would hold it. Floats are written with the
// fewest digits that read back the same (0.4, not 0.4000000059604645): the
// fields are single precision, the JSON value holds a double.
std::string Format(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_float: {
            const double d = value.get<double>();
            char text[64];
            const float f = static_cast<float>(d);
            // The float form is used only if it loses nothing. The double 0.1 changes when
            // narrowed to float, so it is printed as a double instead.
            const auto r = static_cast<double>(f) == d ? std::to_chars(text, text + sizeof text, f)
                                                       : std::to_chars(text, text + sizeof text, d);
            // std::to_chars writes no terminating zero, so the end pointer sets the length.
            return std::string(text, r.ptr);
        }
        case Json::value_t::array: {
            std::string out = "[";
            // Before the first element `out` holds just the bracket, so its size tells whether a
            // separator is due.
            for (const Json& v : value) out += (out.size() > 1 ? ", " : "") + Format(v);
            return out + "]";
        }
        case Json::value_t::object: {
            std::string out = "{";
            // Keys go through Json's dump to be quoted and escaped.
            for (const auto& [k, v] : value.items())
                out += (out.size() > 1 ? ", " : "") + Json(k).dump() + ": " + Format(v);
            return out + "}";
        }
        default:
            return value.dump();
    }
}

std::vector<FieldReference> Fields(const std::vector<engine::FieldEntry>& fields) {
    engine::content::SceneWriter writer(nullptr);
    std::vector<FieldReference> out;
    for (const engine::FieldEntry& f : fields)
        out.push_back({f.name, f.type->name, Format(writer.WriteValue(*f.type, f.member))});
    return out;
}

void DescribeBehaviour(ClassReference& out) {
    // Made the way a scene file makes it: on a template node, where nothing
    // wakes; one holder per class, so that components that look for each
    // other on their node see none.
    engine::World& world = engine::World::Require();
    engine::Node* holder = world.CreateTemplateNode("Describe:" + out.name);
    try {
        engine::Behaviour* b = world.AddComponentByName(holder, out.name);
        out.fields = Fields(engine::CollectFields(*b));
        engine::HandlerList handlers;
        b->DescribeHandlers(handlers);
        for (const engine::Handler& h : handlers) out.handlers.push_back({h.name, h.takesInt});
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    // Reached after a caught failure too, so a holder does not stay behind in the World when its
    // class cannot be made.
    world.Destroy(holder);
}

void DescribeClip(const engine::ClipClass& cls, ClassReference& out) {
    // Records the name and type of each reference it is shown and leaves the two unnamed arguments
    // untouched.
    struct Exposed : engine::ExposedVisitor {
        std::vector<ExposedEntry>* out;
        void OnExposed(std::string_view name, std::string&, const std::string& type,
                       bool (*)(engine::Object*)) override {
            out->push_back({std::string(name), type});
        }
    } exposed;
    // Entries go straight into the result, so those collected before an exception remain there.
    exposed.out = &out.exposed;
    try {
        // A clip needs no holder node, unlike a behaviour, and is freed when this block ends.
        std::unique_ptr<engine::TimelineClipAsset> clip = cls.make();
        out.fields = Fields(engine::CollectFields(*clip));
        clip->DescribeExposed(exposed);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
}

}  // namespace

std::vector<ClassReference> DescribeRegisteredClasses() {
    const engine::TypeRegistry& registry = engine::TypeRegistry::Get();
    std::vector<ClassReference> out;
    for (const std::string& name : registry.Names()) {
        // Dereferenced without a test because the name comes from the same registry.
        const engine::ClassInfo& info = *registry.Find(name);
        // The reference is good only until the next emplace_back, which may move the elements, so
        // it must not be kept beyond this pass.
        ClassReference& c = out.emplace_back();
        c.name = info.name;
        c.kind = info.kind;
        c.summary = info.summary;
        if (const engine::ClipClass* clip = registry.FindClip(name))
            DescribeClip(*clip, c);
        else
            DescribeBehaviour(c);
    }
    return out;
}

}  // namespace vuruz

#include "class_reference.h"

#include <charconv>

#include "platform/content/scene_writer.h"
#include "platform/core/behaviour.h"
#include "platform/core/field_list.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"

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
            const auto r = static_cast<double>(f) == d ? std::to_chars(text, text + sizeof text, f)
                                                       : std::to_chars(text, text + sizeof text, d);
            return std::string(text, r.ptr);
        }
        case Json::value_t::array: {
            std::string out = "[";
            for (const Json& v : value) out += (out.size() > 1 ? ", " : "") + Format(v);
            return out + "]";
        }
        case Json::value_t::object: {
            std::string out = "{";
            for (const auto& [k, v] : value.items())
                out += (out.size() > 1 ? ", " : "") + Json(k).dump() + ": " + Format(v);
            return out + "}";
        }
        default:
            return value.dump();
    }
}

ClassReference Describe(const engine::BehaviourClass& cls, engine::Node& holder) {
    ClassReference out;
    out.name = cls.name;
    out.summary = cls.summary;
    try {
        // Made the way a scene file makes it: on a template node, where nothing wakes.
        engine::Behaviour* b = engine::World::Require().AddComponentByName(&holder, cls.name);
        engine::content::SceneWriter writer(nullptr);
        for (const engine::FieldEntry& f : engine::CollectFields(*b))
            out.fields.push_back(
                {f.name, f.type->name, Format(writer.WriteValue(*f.type, f.member))});
        engine::HandlerList handlers;
        b->DescribeHandlers(handlers);
        for (const engine::Handler& h : handlers) out.handlers.push_back({h.name, h.takesInt});
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

}  // namespace

std::vector<ClassReference> DescribeRegisteredClasses() {
    engine::World& world = engine::World::Require();
    const engine::TypeRegistry& registry = engine::TypeRegistry::Get();
    std::vector<ClassReference> out;
    for (const std::string& name : registry.Names()) {
        // One holder per class: components that look for each other on their
        // node see none.
        engine::Node* holder = world.CreateTemplateNode("Describe:" + name);
        out.push_back(Describe(*registry.Find(name), *holder));
        world.Destroy(holder);
    }
    return out;
}

}  // namespace vuruz

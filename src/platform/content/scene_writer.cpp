/*
 * Writes nodes as JSON with the keys of a scene file. WriteScene first gives every node and
 * component under its roots a place in _places, then WriteNode writes the trees and WriteValue
 * each field by its kind. Indexing has to come first, because a field may refer to a node that is
 * written later. WriteReference looks an id up in _places before it asks the loader for an asset,
 * primitive or template.
 */
#include "platform/content/scene_writer.h"

#include "platform/content/content_loader.h"
#include "platform/core/authored_event.h"
#include "platform/core/color.h"
#include "platform/core/field_list.h"
#include "platform/core/world.h"
#include "platform/math/math.h"

namespace engine::content {

// Components are numbered per class, as PickComponent counts them: Door, Lamp, Door get 0, 0 and
// 1.
void SceneWriter::Index(Node* node, const std::string& path) {
    _places[node->id()] = Place{path, "", 0, true};
    std::unordered_map<std::string, int> seen;
    for (const Ref<Behaviour>& c : node->components())
        if (Behaviour* b = c.get())
            _places[b->id()] = Place{path, b->ClassName(), seen[b->ClassName()]++, false};
    for (const Ref<Node>& c : node->children())
        if (Node* k = c.get()) Index(k, path + "/" + k->name);
}

Json SceneWriter::WriteScene(const std::vector<Node*>& roots) {
    // Places left from an earlier call would let references to objects outside these roots be
    // written as paths.
    _places.clear();
    for (Node* r : roots) Index(r, r->name);
    Json nodes = Json::array();
    for (Node* r : roots) nodes.push_back(WriteNode(r));
    return Json{{"nodes", nodes}};
}

Json SceneWriter::WriteNode(Node* node) {
    // For a call made directly on a node not yet indexed: paths then start at this node. The
    // recursive calls below find their nodes already placed.
    if (_places.find(node->id()) == _places.end()) Index(node, node->name);
    Json j;
    j["name"] = node->name;
    j["active"] = node->activeSelf();
    j["layer"] = node->layer();
    const glm::vec3 p = node->localPosition(), e = node->localEulerAngles(), s = node->localScale();
    j["position"] = {p.x, p.y, p.z};
    // Euler angles, three numbers, whereas a quaternion field is written by WriteValue as four.
    j["rotation"] = {e.x, e.y, e.z};
    j["scale"] = {s.x, s.y, s.z};
    Json comps = Json::array();
    for (const Ref<Behaviour>& c : node->components()) {
        Behaviour* b = c.get();
        if (!b) continue;
        // Made an object at once, so a component without fields writes {} and not null.
        Json fields = Json::object();
        for (const FieldEntry& f : CollectFields(*b))
            fields[f.name] = WriteValue(*f.type, f.member);
        comps.push_back({{"class", b->ClassName()}, {"enabled", b->enabled()}, {"fields", fields}});
    }
    j["components"] = comps;
    Json children = Json::array();
    for (const Ref<Node>& c : node->children())
        if (Node* k = c.get()) children.push_back(WriteNode(k));
    j["children"] = children;
    return j;
}

// An empty id, one that no longer resolves, or the lack of a current world gives null.
Json SceneWriter::WriteReference(ObjectId id) {
    if (id.IsEmpty()) return nullptr;
    World* world = World::Current();
    Object* o = world ? world->Resolve(id) : nullptr;
    if (!o) return nullptr;
    // Comes before the loader's lookups, so a reference inside a template being written stays a
    // path within it and does not become a reference to the template file.
    if (auto it = _places.find(id); it != _places.end()) {
        const Place& p = it->second;
        if (p.isNode) return Json{{"node", p.path}};
        Json j{{"component", p.path}, {"class", p.cls}};
        // Left out for 0, which PickComponent assumes when no index is written.
        if (p.index > 0) j["index"] = p.index;
        return j;
    }
    if (_loader) {
        if (std::string path = _loader->assets().PathOf(o); !path.empty())
            return Json{{"asset", path}};
        if (std::string name = _loader->assets().PrimitiveNameOf(o); !name.empty())
            return Json{{"primitive", name}};
        if (auto* n = dynamic_cast<Node*>(o))
            if (std::string t = _loader->TemplatePathOf(n); !t.empty())
                return Json{{"template", t}};
        if (auto* b = dynamic_cast<Behaviour*>(o)) {
            Node* n = b->node();
            if (std::string t = _loader->TemplatePathOf(n); !t.empty()) {
                // The same count as in Index, made here because a template outside the written
                // nodes has no entry in _places. It counts earlier components of the same class.
                int index = 0;
                for (const Ref<Behaviour>& c : n->components()) {
                    if (c.get() == b) break;
                    if (c.get() && std::string(c->ClassName()) == b->ClassName()) ++index;
                }
                Json j{{"template", t}, {"class", b->ClassName()}};
                if (index > 0) j["index"] = index;
                return j;
            }
        }
    }
    // No form fits the object, so its class and name are written for a human reader; "object" is
    // not a form that ResolveReference takes.
    return Json{{"object", std::string(o->ClassName()) + " '" + o->name + "'"}};
}

// `member` must point to a value of the C++ type that belongs to type.kind, as the casts are
// unchecked. Lists and structs recurse.
Json SceneWriter::WriteValue(const FieldType& type, const void* member) {
    switch (type.kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(member);
        case FieldKind::Int:
            return *static_cast<const int*>(member);
        case FieldKind::Float:
            return *static_cast<const float*>(member);
        case FieldKind::Double:
            return *static_cast<const double*>(member);
        case FieldKind::String:
            return *static_cast<const std::string*>(member);
        case FieldKind::Vec2: {
            const auto& v = *static_cast<const glm::vec2*>(member);
            return {v.x, v.y};
        }
        case FieldKind::Vec3: {
            const auto& v = *static_cast<const glm::vec3*>(member);
            return {v.x, v.y, v.z};
        }
        case FieldKind::Vec4: {
            const auto& v = *static_cast<const glm::vec4*>(member);
            return {v.x, v.y, v.z, v.w};
        }
        case FieldKind::Quat: {
            const auto& q = *static_cast<const glm::quat*>(member);
            return {q.x, q.y, q.z, q.w};
        }
        case FieldKind::Color: {
            const auto& c = *static_cast<const Color*>(member);
            return {c.r, c.g, c.b, c.a};
        }
        case FieldKind::Enum: {
            // Written by name; a value that matches no listed name is kept as its number.
            const int v = type.getEnum(member);
            for (const EnumValue& e : type.enumValues)
                if (e.value == v) return e.name;
            return v;
        }
        case FieldKind::Ref:
            return WriteReference(static_cast<const RefBase*>(member)->id());
        case FieldKind::List: {
            Json a = Json::array();
            const size_t n = type.listSize(member);
            // The const is cast away only to call listAt; the elements are just read.
            for (size_t i = 0; i < n; ++i)
                a.push_back(WriteValue(*type.element, type.listAt(const_cast<void*>(member), i)));
            return a;
        }
        case FieldKind::Struct: {
            Json o = Json::object();
            for (const FieldEntry& f : CollectStructFields(type, const_cast<void*>(member)))
                o[f.name] = WriteValue(*f.type, f.member);
            return o;
        }
        case FieldKind::Event: {
            Json a = Json::array();
            for (const EventBinding& b : static_cast<const AuthoredEvent*>(member)->bindings) {
                Json j{{"target", WriteReference(b.target.id())}, {"handler", b.handler}};
                // Written only when set, so a binding without an argument stays distinct from one
                // with an empty argument.
                if (b.hasArgument) j["argument"] = b.argument;
                a.push_back(j);
            }
            return a;
        }
    }
    // Each case returns, so only a kind without a case gets here.
    return nullptr;
}

}  // namespace engine::content

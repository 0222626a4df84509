/*
 * Builds template nodes from JSON in two passes. BuildNodes creates the nodes and their components
 * but only queues each component's "fields" in _pending; ReadFields must follow once the file's
 * nodes exist, so that a field can refer to a node written further down. The FieldReader is given
 * this builder, whose ResolveReference turns a reference into a node, a component, a template or
 * an asset. Paths are resolved through _byName, an index of names shared by the lookups. Faults
 * are collected as problems, and building carries on where it can.
 */
#include "platform/content/scene_builder.h"

#include <algorithm>

#include "platform/content/asset_references.h"
#include "platform/content/class_names.h"
#include "platform/content/content_loader.h"
#include "platform/core/authored_check.h"
#include "platform/core/behaviour.h"
#include "platform/core/field_list.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"

namespace engine::content {

namespace {

const std::vector<std::string> NODE_KEYS = {"name",     "active", "layer",      "position",
                                            "rotation", "scale",  "components", "children"};
const std::vector<std::string> COMPONENT_KEYS = {"class", "enabled", "fields"};

std::string Keys(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out;
}

// Keeps empty parts, so that FindPath can refuse them: "Root/Child" gives two names, "A/" gives
// "A" and "", and an empty path gives one empty name.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        parts.push_back(
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Whether a field of this Ref type can hold a node (Ref<Node>), as opposed to a
// behaviour or an asset.
bool AcceptsNodes(const FieldType& type) {
    // The type is asked about a sample object; one node, made on the first call, serves all later
    // ones. A type with no `accepts` test counts as not holding nodes.
    static Node probe;
    return type.accepts && type.accepts(&probe);
}

}  // namespace

// Only records the problem. Whether to stop or go on is left to the caller, which has to return by
// itself.
void SceneBuilder::Fail(const std::string& pointer, std::string reason, bool atKey) {
    _problems.push_back(_file.At(pointer, std::move(reason), atKey));
}

// Elements that BuildNode refuses are left out, so the result can be shorter than the array: [A,
// 5, B] gives A and B, with the problem placed at index 1. Pointers use the position in the JSON,
// not the position in the result.
std::vector<Node*> SceneBuilder::BuildNodes(const Json& nodes, const std::string& pointer,
                                            Node* parent) {
    std::vector<Node*> out;
    if (!nodes.is_array()) {
        Fail(pointer, "expected an array of nodes, found " + Describe(nodes));
        return out;
    }
    for (size_t i = 0; i < nodes.size(); ++i)
        if (Node* n = BuildNode(nodes[i], JsonFile::Child(pointer, i), parent)) out.push_back(n);
    return out;
}

// Returns nullptr only for a value that is not an object. With other faults, even a missing name,
// the node is still created, so that its components and children are checked in the same pass.
Node* SceneBuilder::BuildNode(const Json& node, const std::string& pointer, Node* parent) {
    if (!node.is_object()) {
        Fail(pointer, "a node is an object with \"name\", found " + Describe(node));
        return nullptr;
    }
    for (const auto& [key, _] : node.items())
        if (std::find(NODE_KEYS.begin(), NODE_KEYS.end(), key) == NODE_KEYS.end())
            Fail(JsonFile::Child(pointer, key),
                 "unknown key '" + key + "' in a node (keys: " + Keys(NODE_KEYS) + ")", true);
    // Stays empty when "name" is missing or not a string; the node then exists without a usable
    // name, and the problem is already recorded.
    std::string name;
    if (!node.contains("name")) {
        Fail(pointer, "a node needs \"name\"");
    } else if (!node["name"].is_string()) {
        Fail(pointer + "/name", "a node's name is a string, not " + Describe(node["name"]));
    } else {
        name = node["name"].get<std::string>();
        if (name.empty()) Fail(pointer + "/name", "a node's name must not be empty");
        if (name.find('/') != std::string::npos)
            Fail(pointer + "/name",
                 "a node's name must not contain '/': references use it to separate names");
    }
    World& world = _loader.world();
    Node* n = world.CreateTemplateNode(name, parent);
    // Only a root is tracked by the asset library; a node with a parent is not tracked on its own.
    if (!parent) _loader.assets().Track(n);
    if (node.contains("active")) {
        if (node["active"].is_boolean())
            n->SetActive(node["active"].get<bool>());
        else
            Fail(pointer + "/active",
                 "\"active\" is true or false, not " + Describe(node["active"]));
    }
    if (node.contains("layer")) {
        const Json& layer = node["layer"];
        // The type test has to come first, since get<int64_t>() throws on a string. LAYER_COUNT
        // itself is already out of range.
        if (layer.is_number_integer() && layer.get<int64_t>() >= 0 &&
            layer.get<int64_t>() < Node::LAYER_COUNT)
            n->SetLayer(static_cast<int>(layer.get<int64_t>()));
        else
            Fail(pointer + "/layer", "\"layer\" is a whole number from 0 to " +
                                         std::to_string(Node::LAYER_COUNT - 1) + ", not " +
                                         Describe(layer));
    }
    ReadTransform(node, pointer, n);
    if (node.contains("components")) {
        const Json& comps = node["components"];
        if (!comps.is_array()) {
            Fail(pointer + "/components",
                 "expected an array of components, found " + Describe(comps));
        } else {
            for (size_t i = 0; i < comps.size(); ++i)
                BuildComponent(comps[i], JsonFile::Child(pointer + "/components", i), n);
        }
    }
    // The returned nodes are not needed, as each child was created with `n` as its parent. Because
    // this follows the components, _pending lists a node's own components before those of its
    // children.
    if (node.contains("children")) BuildNodes(node["children"], pointer + "/children", n);
    return n;
}

// Each part starts from the node's current value and is written back as a whole; a key left out
// leaves its part alone. The values go through the same FieldReader as component fields, so a
// vector is written the same way in both.
void SceneBuilder::ReadTransform(const Json& node, const std::string& pointer, Node* n) {
    FieldReader reader(_file, _problems, *this);
    if (node.contains("position")) {
        glm::vec3 p = n->localPosition();
        reader.Read(FieldTypeOf<glm::vec3>(), &p, node["position"], pointer + "/position");
        n->SetLocalPosition(p);
    }
    if (node.contains("rotation")) {
        glm::quat q = n->localRotation();
        reader.Read(FieldTypeOf<glm::quat>(), &q, node["rotation"], pointer + "/rotation");
        n->SetLocalRotation(q);
    }
    if (node.contains("scale")) {
        glm::vec3 s = n->localScale();
        reader.Read(FieldTypeOf<glm::vec3>(), &s, node["scale"], pointer + "/scale");
        n->SetLocalScale(s);
    }
}

// Creates the component at once but leaves its fields for ReadFields, because a reference in them
// may name a node that does not exist yet.
void SceneBuilder::BuildComponent(const Json& component, const std::string& pointer, Node* n) {
    if (!component.is_object()) {
        Fail(pointer, "a component is an object with \"class\", found " + Describe(component));
        return;
    }
    for (const auto& [key, _] : component.items())
        if (std::find(COMPONENT_KEYS.begin(), COMPONENT_KEYS.end(), key) == COMPONENT_KEYS.end())
            Fail(JsonFile::Child(pointer, key),
                 "unknown key '" + key + "' in a component (keys: " + Keys(COMPONENT_KEYS) + ")",
                 true);
    // A missing "class" is reported at the component, one of the wrong type at the value itself.
    // In both cases there is nothing to create, so "enabled" and "fields" are not looked at.
    if (!component.contains("class") || !component["class"].is_string()) {
        Fail(component.contains("class") ? pointer + "/class" : pointer,
             "a component needs \"class\": a behaviour class name");
        return;
    }
    const std::string cls = component["class"].get<std::string>();
    if (!TypeRegistry::Get().FindBehaviour(cls)) {
        Fail(pointer + "/class", UnknownClassReason(cls, ClassKind::Behaviour));
        // Reported once: references to the missing component are not faults of their own.
        _unknownClasses[n].push_back(cls);
        return;
    }
    Behaviour* b = _loader.world().AddComponentByName(n, cls);
    if (component.contains("enabled")) {
        if (component["enabled"].is_boolean())
            b->SetEnabled(component["enabled"].get<bool>());
        else
            Fail(pointer + "/enabled",
                 "\"enabled\" is true or false, not " + Describe(component["enabled"]));
    }
    // The queue keeps a pointer into the parsed JSON, not a copy, so that tree must stay alive and
    // unchanged until ReadFields has run.
    if (component.contains("fields"))
        _pending.push_back({b, &component["fields"], pointer + "/fields"});
}

// Runs over the queue twice: the first loop sets fields, the second asks behaviours that implement
// AuthoredCheck to judge them. Merging the loops would let a check see components whose fields are
// not read yet.
void SceneBuilder::ReadFields() {
    FieldReader reader(_file, _problems, *this);
    for (const Pending& p : _pending)
        reader.ReadFields(CollectFields(*p.behaviour), *p.fields, p.pointer,
                          p.behaviour->ClassName());
    // Once every field of the file is set: fields that must agree with each
    // other or with the assets they name.
    for (const Pending& p : _pending)
        if (const auto* check = dynamic_cast<const AuthoredCheck*>(p.behaviour))
            for (const AuthoredFieldProblem& problem : check->CheckAuthored())
                Fail(NearestWritten(p.pointer, problem.field), problem.reason);
    // Emptied so that another call would not read the same fields again.
    _pending.clear();
}

// Finds the closest place that the author really wrote, for a problem in a field that may have
// been left at its default. With `field` "range/max" it tries fields/range/max, then fields/range,
// then `fields` itself, and returns the first one in the file. `field` must be in JSON pointer
// form, as json_pointer throws on a bad escape.
std::string SceneBuilder::NearestWritten(const std::string& fields,
                                         const std::string& field) const {
    std::string pointer = field.empty() ? fields : fields + "/" + field;
    // The length test stops the cutting at `fields`, so the result never climbs above the
    // component's own fields.
    while (pointer.size() > fields.size() && !_file.root().contains(Json::json_pointer(pointer)))
        pointer.erase(pointer.rfind('/'));
    return pointer;
}

// Walks the path one name at a time, starting among the roots, and needs exactly one match at each
// step. Nodes may share a name as long as no path goes through it: for "Root/Child", two roots
// called "Root" make the path ambiguous, while two called "Other" do not matter.
Node* SceneBuilder::FindPath(const Json& value, const std::string& pointer) {
    if (!value.is_string()) {
        Fail(pointer, "a node path is a string such as \"Root/Child\", not " + Describe(value));
        return nullptr;
    }
    const std::string path = value.get<std::string>();
    const std::vector<std::string> parts = SplitPath(path);
    if (std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); })) {
        Fail(pointer, "node path '" + path + "' has an empty name");
        return nullptr;
    }
    // nullptr stands for the level above the roots, which is how NodesNamed understands it.
    Node* found = nullptr;
    std::string walked;
    for (const std::string& part : parts) {
        const std::vector<Node*>& matches = NodesNamed(found, part);
        if (matches.empty()) {
            Fail(pointer,
                 "no node '" + path + "' in this file: " +
                     (walked.empty() ? "no root node is named '" + part + "'"
                                     : "'" + walked + "' has no child named '" + part + "'"));
            return nullptr;
        }
        if (matches.size() > 1) {
            Fail(pointer,
                 "node path '" + path + "' is ambiguous: " + std::to_string(matches.size()) +
                     " nodes named '" + part + "'" +
                     (walked.empty() ? " are roots" : " are children of '" + walked + "'"));
            return nullptr;
        }
        found = matches.front();
        // Holds the part already matched, for the messages: when "A/B/C" fails at its last name,
        // they say that 'A/B' has no child named 'C'.
        walked += (walked.empty() ? "" : "/") + part;
    }
    return found;
}

// Returns the nodes of that name directly under `parent`, or among the roots when it is nullptr. A
// level is indexed once and not refreshed, so _roots must be filled and the nodes named before the
// first lookup; a node added to an indexed level later would not be found.
const std::vector<Node*>& SceneBuilder::NodesNamed(const Node* parent, const std::string& name) {
    // Each level is indexed by name on first use: a file whose nodes refer to
    // one another by path then costs its node count, not its square.
    auto [level, fresh] = _byName.try_emplace(parent);
    // `fresh` is true only when try_emplace has just inserted the level, so the index is filled a
    // single time.
    if (fresh) {
        if (!parent)
            for (Node* n : _roots) level->second[n->name].push_back(n);
        else
            for (const Ref<Node>& c : parent->children())
                if (Node* k = c.get()) level->second[k->name].push_back(k);
    }
    // A shared empty list lets a miss be returned by reference too, without adding an entry for
    // the unknown name.
    static const std::vector<Node*> NONE;
    auto it = level->second.find(name);
    return it == level->second.end() ? NONE : it->second;
}

// Gathers the components that match, by class name if one is given and otherwise by what the
// field's type accepts, then takes the one at "index". On a node with components A, B, A, class
// "A" and index 1 give the third component. Without "index" the first match is taken, even if
// there are more.
Behaviour* SceneBuilder::PickComponent(Node* node, const Json& reference,
                                       const std::string& pointer, const FieldType& type,
                                       const std::string& where) {
    std::string cls;
    if (reference.contains("class")) {
        if (!reference["class"].is_string()) {
            Fail(pointer + "/class",
                 "\"class\" is a class name, not " + Describe(reference["class"]));
            return nullptr;
        }
        cls = reference["class"].get<std::string>();
    }
    long long index = 0;
    if (reference.contains("index")) {
        if (!reference["index"].is_number_integer() || reference["index"].get<long long>() < 0) {
            Fail(pointer + "/index",
                 "\"index\" is a whole number of 0 or more, not " + Describe(reference["index"]));
            return nullptr;
        }
        index = reference["index"].get<long long>();
    }
    std::vector<Behaviour*> matches;
    for (const Ref<Behaviour>& r : node->components()) {
        Behaviour* b = r.get();
        if (!b) continue;
        // A given class must equal the component's own ClassName(); whether that component suits
        // the field is only tested at the end.
        if (!cls.empty() ? cls == b->ClassName() : (type.accepts && type.accepts(b)))
            matches.push_back(b);
    }
    // With a class named, silence needs that same class among the node's unknown ones; with none
    // named, one unknown component is enough, since it might have been the one that fits.
    if (matches.empty()) {
        // A component of an unknown class is reported where it is written; a
        // reference that may have meant it would only repeat that.
        if (auto it = _unknownClasses.find(node); it != _unknownClasses.end())
            if (cls.empty() ||
                std::find(it->second.begin(), it->second.end(), cls) != it->second.end())
                return nullptr;
        Fail(pointer, cls.empty() ? "no component on " + where + " fits " + type.name
                                  : "no component of class " + cls + " on " + where);
        return nullptr;
    }
    // The index counts matches, not all components of the node: with 2 matches, 0 and 1 are valid
    // and 2 is refused.
    if (index >= static_cast<long long>(matches.size())) {
        Fail(pointer + "/index", "index " + std::to_string(index) + " is out of range: " + where +
                                     " has " + std::to_string(matches.size()) +
                                     " such component(s)");
        return nullptr;
    }
    Behaviour* b = matches[static_cast<size_t>(index)];
    // Still needed after the search, because a match by class name says nothing about the type of
    // the field.
    return CheckAccepts(_file, pointer, type, b,
                        "component " + std::string(b->ClassName()) + " on " + where, _problems)
               ? b
               : nullptr;
}

// First settles which form the reference takes, then follows that form's own path. A nullptr
// result means that the reference was not resolved.
Object* SceneBuilder::ResolveReference(const Json& reference, const std::string& pointer,
                                       const FieldType& type, std::vector<Problem>& problems) {
    const std::string form = ReferenceForm(_file, reference, pointer,
                                           {"node", "component", "template", "asset", "primitive"},
                                           {"class", "index"}, problems);
    if (form.empty()) return nullptr;
    // A "node", "asset" or "primitive" reference has no component to choose, so these keys are
    // refused there and not silently ignored.
    if ((reference.contains("class") || reference.contains("index")) && form != "component" &&
        form != "template") {
        problems.push_back(_file.At(pointer,
                                    "\"class\" and \"index\" choose a component: they go with "
                                    "\"component\" or \"template\""));
        return nullptr;
    }
    // These two forms do not depend on the nodes of this file, so they leave before any path
    // lookup.
    if (form == "asset" || form == "primitive")
        return ResolveAssetReference(_loader.assets(), _file, reference, pointer, type, problems);
    const bool wantsNode = AcceptsNodes(type);
    if (form == "node") {
        Node* n = FindPath(reference["node"], pointer + "/node");
        if (!n) return nullptr;
        // The node was found but the field cannot hold one, so the message offers the "component"
        // form with the same path. get<std::string>() cannot throw here, as FindPath returns
        // nullptr for a value that is not a string.
        if (!wantsNode) {
            problems.push_back(_file.At(pointer, WrongTypeFor(type, pointer) + ": node '" +
                                                     reference["node"].get<std::string>() +
                                                     "' is a node; write {\"component\": \"" +
                                                     reference["node"].get<std::string>() +
                                                     "\"} for one of its components"));
            return nullptr;
        }
        return n;
    }
    if (form == "component") {
        Node* n = FindPath(reference["component"], pointer + "/component");
        if (!n) return nullptr;
        return PickComponent(n, reference, pointer, type,
                             "node '" + reference["component"].get<std::string>() + "'");
    }
    // A template: its root node, or a component of the root.
    const Json& path = reference["template"];
    if (!path.is_string()) {
        problems.push_back(
            _file.At(pointer + "/template",
                     "\"template\" is a path to a template file, not " + Describe(path)));
        return nullptr;
    }
    // The lambda places a reason given by the template's load at the "template" value of this
    // file.
    Node* root = _loader.TemplateFor(
        path.get<std::string>(), problems,
        [&](const std::string& reason) { return _file.At(pointer + "/template", reason); });
    if (!root) return nullptr;
    const std::string where = "the root of template '" + path.get<std::string>() + "'";
    // A field that takes nodes gets the template's root itself; naming a class, or a field that
    // takes no nodes, leads to a component of that root.
    if (wantsNode && !reference.contains("class")) return root;
    return PickComponent(root, reference, pointer, type, where);
}

}  // namespace engine::content

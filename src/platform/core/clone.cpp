// Cloning a node tree: nodes with their placement and activity, behaviours with
// their described fields; references that point inside the original tree are
// redirected onto the clone, all others (assets, nodes outside) kept.
#include <unordered_map>

#include "platform/core/field_list.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"

namespace engine {

namespace {

// Slot and generation are kept in separate halves: with a 64-bit size_t, slot 3 and generation 2
// give 0x300000002.
struct IdHash {
    size_t operator()(ObjectId id) const { return (size_t(id.slot) << 32) ^ id.generation; }
};
using CloneMap = std::unordered_map<ObjectId, ObjectId, IdHash>;

// An id missing from the map comes back unchanged, which is what leaves references out of the tree
// alone. The untyped context, here a CloneMap, fits the RemapFn signature.
ObjectId Remap(const void* context, ObjectId id) {
    const auto& map = *static_cast<const CloneMap*>(context);
    auto it = map.find(id);
    return it == map.end() ? id : it->second;
}

}  // namespace

// Works in two passes that share map and pairs: Copy builds the tree and records which clone
// stands for which original, then CopyFields fills in the values. They cannot be merged, because a
// field may refer to a node or behaviour later in the tree, whose clone exists only once Copy has
// finished.
struct Cloner {
    World& world;
    CloneMap map;
    std::vector<std::pair<Behaviour*, Behaviour*>> pairs;  // (original, clone)

    Node* Copy(Node* src, Node* parent, Scene* scene, World::NodeMaker make) {
        Node* n = (world.*make)(src->name, parent, scene);
        n->_activeSelf = src->_activeSelf;
        n->_layer = src->_layer;
        n->_localPosition = src->_localPosition;
        n->_localRotation = src->_localRotation;
        n->_localScale = src->_localScale;
        map[src->id()] = n->id();
        for (auto& c : src->_components) {
            Behaviour* b = c.get();
            if (!b) continue;
            // Clones are made by class name, so one unregistered class ends the whole clone with
            // an error.
            const BehaviourClass* cls = TypeRegistry::Get().Find(b->ClassName());
            if (!cls)
                throw EngineError(std::string("cannot clone '") + src->Path() + "': class " + b->ClassName() +
                                  " is not registered");
            Behaviour* copy = world.AddComponentByName(n, cls->name);
            // Written directly instead of through SetEnabled, so no Refresh is asked for while the
            // clone is half built.
            copy->_enabled = b->_enabled;
            map[b->id()] = copy->id();
            pairs.emplace_back(b, copy);
        }
        for (auto& c : std::vector<Ref<Node>>(src->_children))
            if (Node* k = c.get()) Copy(k, n, scene, make);
        return n;
    }

    // Original and clone have the same class, so entry i of one list is matched with entry i of
    // the other.
    void CopyFields() {
        for (auto& [src, dst] : pairs) {
            auto s = CollectFields(*src);
            auto d = CollectFields(*dst);
            for (size_t i = 0; i < s.size() && i < d.size(); ++i)
                CopyFieldValue(*s[i].type, d[i].member, s[i].member, &Remap, &map);
        }
    }
};

Node* World::CloneTree(Node* original, Node* parent, const std::function<void(Node*)>& place) {
    if (!original || original->isDestroyed())
        throw MissingReferenceError("missing reference: the original to clone is not set or destroyed");
    // A null parent passes this test; only a destroyed one is refused.
    if (parent && parent->isDestroyed())
        throw MissingReferenceError("missing reference: the parent of a clone has been destroyed");
    Cloner cloner{*this, {}, {}};
    Node* root;
    // Lifecycle waits until every field is copied (and the clone placed), so
    // Awake sees the clone as authored.
    ++_suppressLifecycle;
    try {
        root = cloner.Copy(original, parent, _activeScene, &World::MakeNode);
        cloner.CopyFields();
        if (place) place(root);
    } catch (...) {
        // The count has to come down on failure too, or lifecycle would stay suppressed after the
        // exception leaves.
        --_suppressLifecycle;
        throw;
    }
    --_suppressLifecycle;
    // Only the root gets the suffix; the nodes below were made with their plain original names.
    root->name = original->name + "(Clone)";
    // Copy set _activeSelf as a bare value, so the hierarchy state is brought up to date before
    // the subtree is refreshed.
    root->UpdateActiveInHierarchy();
    RefreshSubtree(root);
    return root;
}

Node* World::Instantiate(Node* original, Node* parent) { return CloneTree(original, parent, {}); }

Node* World::Instantiate(Node* original, const glm::vec3& position, const glm::quat& rotation, Node* parent) {
    return CloneTree(original, parent, [&](Node* root) {
        root->SetPosition(position);
        root->SetRotation(rotation);
    });
}

// Clones the component's whole node with its children, then returns the counterpart by position:
// for the second of three components, index is 1 and after[1] is the result.
Behaviour* InstantiateComponent(World& world, Behaviour* component, Node* parent) {
    if (!component || component->isDestroyed())
        throw MissingReferenceError("missing reference: the behaviour to clone is not set or destroyed");
    Node* src = component->node();
    // The clone's components in tree order mirror the original's: find the index.
    std::vector<Behaviour*> before = src->GetComponentsInChildren<Behaviour>(true);
    size_t index = 0;
    while (index < before.size() && before[index] != component) ++index;
    Node* root = world.Instantiate(src, parent);
    std::vector<Behaviour*> after = root->GetComponentsInChildren<Behaviour>(true);
    return index < after.size() ? after[index] : nullptr;
}

}  // namespace engine

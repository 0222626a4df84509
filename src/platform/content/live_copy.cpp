/*
 * Duplicates node trees in two passes. The first creates the nodes and behaviours and notes which
 * new id stands for which old one; the second copies the behaviours' fields, translating
 * references through that table. Both run while the world's lifecycle is held, and waking the
 * returned roots is a separate, later call.
 */
#include "platform/content/live_copy.h"

#include <unordered_map>

#include "platform/core/field_list.h"
#include "platform/core/world.h"

namespace engine::content {

namespace {

struct IdHash {
    size_t operator()(ObjectId id) const { return (size_t(id.slot) << 32) ^ id.generation; }
};
using IdMap = std::unordered_map<ObjectId, ObjectId, IdHash>;

// An id missing from the table comes back unchanged, so a reference to an object outside the
// copied trees keeps its target.
ObjectId Remap(const void* context, ObjectId id) {
    const auto& map = *static_cast<const IdMap*>(context);
    auto it = map.find(id);
    return it == map.end() ? id : it->second;
}

struct Copier {
    World& world;
    IdMap map;
    std::vector<std::pair<Behaviour*, Behaviour*>> pairs;

    // Copies a node before its children, so that each child has its new parent to attach to; a
    // null parent makes a root of the scene.
    Node* Copy(Node* src, Node* parent, Scene& scene) {
        Node* n = parent ? world.CreateNode(src->name, parent)
                         : world.CreateNodeInScene(src->name, &scene);
        n->SetActive(src->activeSelf());
        n->SetLayer(src->layer());
        n->SetLocalPosition(src->localPosition());
        n->SetLocalRotation(src->localRotation());
        n->SetLocalScale(src->localScale());
        map[src->id()] = n->id();
        for (const Ref<Behaviour>& c : src->components()) {
            Behaviour* b = c.get();
            if (!b) continue;
            Behaviour* copy = world.AddComponentByName(n, b->ClassName());
            if (!copy)
                throw EngineError(std::string("class ") + b->ClassName() + " is not registered");
            copy->SetEnabled(b->enabled());
            map[b->id()] = copy->id();
            pairs.emplace_back(b, copy);
        }
        // Iterates over a snapshot of the child list, independent of changes while nodes are
        // created.
        for (const Ref<Node>& c : std::vector<Ref<Node>>(src->children()))
            if (Node* k = c.get()) Copy(k, n, scene);
        return n;
    }
};

// Releases the lifecycle in its destructor, so also when an unregistered class makes the copy
// throw.
struct Hold {
    World& world;
    explicit Hold(World& w) : world(w) { world.HoldLifecycle(); }
    ~Hold() { world.ReleaseLifecycle(); }
};

}  // namespace

std::vector<Node*> CopyIntoScene(World& world, const std::vector<Node*>& staged, Scene& scene) {
    Copier copier{world, {}, {}};
    std::vector<Node*> roots;
    {
        Hold hold(world);
        for (Node* s : staged) roots.push_back(copier.Copy(s, nullptr, scene));
        // Fields wait until every tree is copied: a behaviour in the first tree may refer to a
        // node in the last, whose new id is unknown before then.
        for (auto& [src, dst] : copier.pairs) {
            auto from = CollectFields(*src);
            auto to = CollectFields(*dst);
            // Fields are matched by position, as both objects are of the same class.
            for (size_t i = 0; i < from.size() && i < to.size(); ++i)
                CopyFieldValue(*from[i].type, to[i].member, from[i].member, &Remap, &copier.map);
        }
    }
    return roots;
}

void WakeRoots(World& world, const std::vector<Node*>& roots) {
    for (Node* r : roots) world.WakeTree(r);
}

}  // namespace engine::content

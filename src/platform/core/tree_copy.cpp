// Copying node trees: the one copy behind cloning (World::Instantiate) and the
// content loader's copy of staged scenes into a live scene.
#include <unordered_map>

#include "platform/core/field_list.h"
#include "platform/core/world.h"

namespace engine {

namespace {

using IdMap = std::unordered_map<ObjectId, ObjectId>;

ObjectId Remap(const void* context, ObjectId id) {
    const auto& map = *static_cast<const IdMap*>(context);
    auto it = map.find(id);
    return it == map.end() ? id : it->second;
}

struct TreeCopier {
    World& world;
    IdMap map;                                             // original id -> copy id
    std::vector<std::pair<Behaviour*, Behaviour*>> pairs;  // (original, copy)
    std::vector<Node*> roots;                              // each as soon as it exists

    void CopyRoot(Node* src, Node* parent, Scene* scene) {
        Node* n = parent ? world.CreateNode(src->name, parent)
                         : world.CreateNodeInScene(src->name, scene);
        roots.push_back(n);
        Fill(n, src);
    }

    void Fill(Node* n, Node* src) {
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
                throw EngineError("cannot copy '" + src->Path() + "': class " + b->ClassName() +
                                  " is not registered");
            copy->SetEnabled(b->enabled());
            map[b->id()] = copy->id();
            pairs.emplace_back(b, copy);
        }
        for (const Ref<Node>& c : std::vector<Ref<Node>>(src->children()))
            if (Node* k = c.get()) Fill(world.CreateNode(k->name, n), k);
    }

    // After every tree is copied, so that references between the trees find
    // their copies too.
    void CopyFields() const {
        for (const auto& [src, dst] : pairs) {
            const auto from = CollectFields(*src);
            const auto to = CollectFields(*dst);
            for (size_t i = 0; i < from.size() && i < to.size(); ++i)
                CopyFieldValue(*from[i].type, to[i].member, from[i].member, &Remap, &map);
        }
    }
};

}  // namespace

std::vector<Node*> World::CopyTrees(const std::vector<Node*>& originals, Node* parent,
                                    Scene* scene) {
    for (Node* o : originals)
        if (!o || o->isDestroyed())
            throw MissingReferenceError(
                "missing reference: a tree to copy is not set or destroyed");
    if (parent && parent->isDestroyed())
        throw MissingReferenceError("missing reference: the parent of a copy has been destroyed");
    TreeCopier copier{*this, {}, {}, {}};
    auto hold = HoldLifecycle();
    try {
        for (Node* o : originals) copier.CopyRoot(o, parent, scene ? scene : _activeScene);
        copier.CopyFields();
    } catch (...) {
        // Nothing of a failed copy has woken: destroyed now, it leaves no trace.
        for (Node* r : copier.roots) Destroy(r);
        throw;
    }
    return copier.roots;
}

}  // namespace engine

// Cloning: one copied tree (see tree_copy.cpp), renamed, placed, then woken in
// tree order, so that Awake sees the clone as authored.
#include "platform/core/world.h"

namespace engine {

Node* World::CloneTree(Node* original, Node* parent, const std::function<void(Node*)>& place) {
    if (!original || original->isDestroyed())
        throw MissingReferenceError(
            "missing reference: the original to clone is not set or destroyed");
    Node* root = CopyTrees({original}, parent, nullptr).front();
    root->name = original->name + "(Clone)";
    if (place) place(root);
    WakeTree(root);
    return root;
}

Node* World::Instantiate(Node* original, Node* parent) {
    return CloneTree(original, parent, {});
}

Node* World::Instantiate(Node* original, const glm::vec3& position, const glm::quat& rotation,
                         Node* parent) {
    return CloneTree(original, parent, [&](Node* root) {
        root->SetPosition(position);
        root->SetRotation(rotation);
    });
}

Behaviour* InstantiateComponent(World& world, Behaviour* component, Node* parent) {
    if (!component || component->isDestroyed())
        throw MissingReferenceError(
            "missing reference: the behaviour to clone is not set or destroyed");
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

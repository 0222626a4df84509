/*
 * Keeps the node tree and its placement consistent. Only local position, rotation and scale are
 * stored; world values are worked out on demand by walking up the parents, so moving a node needs
 * no update of its children. Activity in the hierarchy is the opposite: it is cached in each node
 * and must be pushed down after a change. SetActive and SetParent therefore update the flags first
 * and then have the World refresh the subtree.
 */
#include "platform/core/node.h"

#include "platform/core/world.h"
#include "platform/math/math.h"

namespace engine {

bool Node::IsTemplate() const {
    return _scene && _scene->kind == Scene::Kind::Templates;
}

void Node::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    UpdateActiveInHierarchy();
    if (World* w = world()) w->RefreshSubtree(this);
}

void Node::SetLayer(int layer) {
    if (layer < 0 || layer >= LAYER_COUNT)
        throw OutOfRangeError("layer " + std::to_string(layer) + " of '" + Path() +
                              "' is out of range: layers are 0 to " +
                              std::to_string(LAYER_COUNT - 1));
    _layer = layer;
}

// Relies on the parent's cached flag being right already, which is why it sets this node before
// its children. A child with its own flag on, under a node just switched off, becomes inactive but
// keeps activeSelf, so it returns with its parent.
void Node::UpdateActiveInHierarchy() {
    const Node* p = _parent.get();
    _activeInHierarchy = _activeSelf && (!p || p->_activeInHierarchy);
    for (auto& c : _children)
        if (Node* n = c.get()) n->UpdateActiveInHierarchy();
}

void Node::SetSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& c : _children)
        if (Node* n = c.get()) n->SetSceneRecursive(scene);
}

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw OutOfRangeError("child index " + std::to_string(index) + " is out of range for '" +
                              Path() + "' with " + std::to_string(childCount()) + " children");
    // Null when the child at this place has been destroyed but is still listed.
    return _children[static_cast<size_t>(index)].get();
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == _parent.get()) {
        // Re-parenting under the same parent changes nothing (placement kept).
        return;
    }
    // The walk starts at the new parent itself, so a node cannot become its own parent either. A
    // cycle would keep the upward walks in Path and rotation from ending.
    for (Node* p = parent; p; p = p->parent())
        if (p == this) throw EngineError("cannot parent '" + Path() + "' under its own descendant");
    // Read before relinking, because these values depend on the old parents.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    if (Node* old = _parent.get()) {
        std::erase(old->_children, Ref<Node>(this));
    } else if (_scene) {
        std::erase(_scene->roots, Ref<Node>(this));
    }
    if (parent) {
        _parent = parent;
        parent->_children.push_back(this);
        if (parent->_scene != _scene) SetSceneRecursive(parent->_scene);
    } else {
        // Without a parent the node stays in its scene and becomes the last root.
        _parent.Reset();
        if (_scene) _scene->roots.push_back(this);
    }
    if (worldPositionStays) {
        // The setters convert through the new parent, so the links must be in place by now.
        SetPosition(wp);
        SetRotation(wr);
        const glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
        // World scale 2 under a parent of scale 4 gives local scale 0.5; a parent axis of 0 gives
        // 0 instead of a division by zero.
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        _localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    UpdateActiveInHierarchy();
    if (World* w = world()) w->RefreshSubtree(this);
}

// Goes down one name per turn: "A/B" looks for A among the children, then B among A's. Among
// children of the same name the first wins, and an empty path returns this node.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (auto& c : cur->_children) {
            const Node* n = c.get();
            if (n && n->name == part) {
                next = n;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Node*>(cur);
}

std::string Node::Path() const {
    std::string out = name;
    for (const Node* p = parent(); p; p = p->parent()) out = p->name + "/" + out;
    return out;
}

void Node::SetLocalPosition(const glm::vec3& p) {
    _localPosition = p;
}
void Node::SetLocalRotation(const glm::quat& q) {
    _localRotation = q;
}
void Node::SetLocalScale(const glm::vec3& s) {
    _localScale = s;
}
glm::vec3 Node::localEulerAngles() const {
    return math::ToEuler(_localRotation);
}
void Node::SetLocalEulerAngles(const glm::vec3& d) {
    _localRotation = math::Euler(d);
}

glm::mat4 Node::localToWorldMatrix() const {
    glm::mat4 m = math::TRS(_localPosition, _localRotation, _localScale);
    // Each ancestor goes on the left, so a point passes through the nearest parent first and the
    // root last.
    for (const Node* p = parent(); p; p = p->parent())
        m = math::TRS(p->_localPosition, p->_localRotation, p->_localScale) * m;
    return m;
}

glm::mat4 Node::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Node::position() const {
    const Node* p = parent();
    if (!p) return _localPosition;
    return glm::vec3(p->localToWorldMatrix() * glm::vec4(_localPosition, 1.0f));
}

glm::quat Node::rotation() const {
    glm::quat q = _localRotation;
    for (const Node* p = parent(); p; p = p->parent()) q = p->_localRotation * q;
    return q;
}

// Multiplies axis by axis and leaves rotations out.
glm::vec3 Node::lossyScale() const {
    glm::vec3 s = _localScale;
    for (const Node* p = parent(); p; p = p->parent()) s *= p->_localScale;
    return s;
}

glm::vec3 Node::eulerAngles() const {
    return math::ToEuler(rotation());
}

void Node::SetPosition(const glm::vec3& p) {
    const Node* par = parent();
    // Needs a parent matrix that can be inverted, so no scale of 0 among the ancestors.
    _localPosition =
        par ? glm::vec3(glm::inverse(par->localToWorldMatrix()) * glm::vec4(p, 1.0f)) : p;
}

void Node::SetRotation(const glm::quat& q) {
    const Node* par = parent();
    // Undoes the parent's rotation, so that parent times local gives q again.
    _localRotation = par ? glm::inverse(par->rotation()) * q : q;
}

void Node::SetEulerAngles(const glm::vec3& d) {
    SetRotation(math::Euler(d));
}

glm::vec3 Node::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Node::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Node::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}

void Node::Translate(const glm::vec3& d, bool worldSpace) {
    // A local step is turned but not scaled: under a parent of scale 2, a step of 1 moves the node
    // 1 in the world and 0.5 locally.
    SetPosition(position() + (worldSpace ? d : rotation() * d));
}

void Node::Rotate(const glm::vec3& e, bool worldSpace) {
    const glm::quat r = math::Euler(e);
    // Multiplying on the left turns about the world's axes, on the right about the node's own.
    if (worldSpace)
        SetRotation(r * rotation());
    else
        _localRotation = _localRotation * r;
}

void Node::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    SetRotation(math::LookRotation(target - position(), worldUp));
}

}  // namespace engine

#pragma once
// A scene node: name, active flag, parent and ordered children, local placement
// (position, rotation, scale) and the world values derived from it, and the
// behaviours attached to it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fwd.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace engine {

class Node : public Object {
  public:
    const char* ClassName() const override { return "Node"; }

    // Activity
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // Layer 0..31: ray casts and other queries choose nodes by a mask of layers.
    static constexpr int LAYER_COUNT = 32;
    int layer() const { return _layer; }
    // Throws OutOfRangeError outside 0..31.
    void SetLayer(int layer);

    // Hierarchy
    Node* parent() const { return _parent.get(); }
    Ref<Node> parentRef() const { return _parent; }
    const std::vector<Ref<Node>>& children() const { return _children; }
    int childCount() const { return static_cast<int>(_children.size()); }
    Node* GetChild(int index) const;  // throws OutOfRangeError
    // worldPositionStays: keep the world placement (true) or the local values (false).
    void SetParent(Node* parent, bool worldPositionStays = true);
    // A descendant by slash-separated path of child names ("Containers/A_Container"),
    // active or not; nullptr when there is none.
    Node* Find(std::string_view path) const;
    // "Root/Child/Grandchild", for diagnostics.
    std::string Path() const;
    Scene* scene() const { return _scene; }
    bool IsTemplate() const;

    // Local placement
    const glm::vec3& localPosition() const { return _localPosition; }
    const glm::quat& localRotation() const { return _localRotation; }
    const glm::vec3& localScale() const { return _localScale; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World placement
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    glm::vec3 eulerAngles() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetEulerAngles(const glm::vec3& degrees);
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 forward() const;
    glm::vec3 up() const;
    glm::vec3 right() const;
    void Translate(const glm::vec3& delta, bool worldSpace = false);
    void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

    // Behaviours
    const std::vector<Ref<Behaviour>>& components() const { return _components; }
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T, class... Args>
    T* AddComponent(Args&&... args);

  private:
    friend class World;
    void UpdateActiveInHierarchy();
    void SetSceneRecursive(Scene* scene);

    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    int _layer = 0;
    Ref<Node> _parent;
    std::vector<Ref<Node>> _children;
    std::vector<Ref<Behaviour>> _components;
    Scene* _scene = nullptr;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1, 0, 0, 0};
    glm::vec3 _localScale{1.0f};
};

}  // namespace engine

#pragma once
// Helpers for the small behaviours' tests: authored fields set by name (as a
// scene file sets them, private ones included), vectors compared with a
// readable failure, and a behaviour that moves a node in its own frame step.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/field_list.h"
#include "support/vec_expect.h"
#include "support/world_fixture.h"

namespace vztest {

template <class T>
void SetField(engine::Behaviour& b, const std::string& name, const T& value) {
    for (const engine::FieldEntry& f : engine::CollectFields(b))
        if (f.name == name) {
            ASSERT_EQ(f.type, &engine::FieldTypeOf<T>()) << name;
            *static_cast<T*>(f.member) = value;
            return;
        }
    FAIL() << b.ClassName() << " has no field " << name;
}

template <class T>
void SetRef(engine::Behaviour& b, const std::string& name, T* target) {
    SetField(b, name, engine::Ref<T>(target));
}

// Moves `node` to the local position `to` in its frame step, at the default
// order number.
class Mover : public engine::Behaviour {
    VZ_BEHAVIOUR(Mover)
  public:
    engine::Node* node = nullptr;
    glm::vec3 to{0.0f};
    void Update() override { node->SetLocalPosition(to); }
};

}  // namespace vztest

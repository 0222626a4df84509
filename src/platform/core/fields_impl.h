/*
 * Turns a member type into a run-time descriptor: its kind, its name and, where the kind needs
 * them, callbacks that reach the member through a void pointer. The first branch that matches T
 * decides, and the rest are discarded at compile time. A list asks FieldTypeOf for its element's
 * descriptor, so a list of lists is described from the inside out.
 */
#pragma once
// Construction of FieldType descriptors for the supported member types.
#include "platform/core/authored_event.h"
#include "platform/core/color.h"

namespace engine::detail {

template <class T>
FieldType MakeFieldType() {
    FieldType t{};
    if constexpr (std::is_same_v<T, bool>) {
        t.kind = FieldKind::Bool, t.name = "bool";
    } else if constexpr (std::is_same_v<T, int>) {
        t.kind = FieldKind::Int, t.name = "int";
    } else if constexpr (std::is_same_v<T, float>) {
        t.kind = FieldKind::Float, t.name = "float";
    } else if constexpr (std::is_same_v<T, double>) {
        t.kind = FieldKind::Double, t.name = "double";
    } else if constexpr (std::is_same_v<T, std::string>) {
        t.kind = FieldKind::String, t.name = "string";
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        t.kind = FieldKind::Vec2, t.name = "vec2";
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        t.kind = FieldKind::Vec3, t.name = "vec3";
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        t.kind = FieldKind::Vec4, t.name = "vec4";
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        t.kind = FieldKind::Quat, t.name = "quat";
    } else if constexpr (std::is_same_v<T, Color>) {
        t.kind = FieldKind::Color, t.name = "color";
    } else if constexpr (std::is_same_v<T, AuthoredEvent>) {
        t.kind = FieldKind::Event, t.name = "event";
    } else if constexpr (std::is_enum_v<T>) {
        t.kind = FieldKind::Enum, t.name = TypeName<T>();
        t.enumValues = EnumNames<T>::Values();
        // The enum callbacks cast p straight to T, so p must point at a T; values travel as int in
        // both directions.
        t.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); };
        t.setEnum = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
    } else if constexpr (std::is_base_of_v<RefBase, T>) {
        using E = typename T::element_type;
        t.kind = FieldKind::Ref, t.name = "Ref<" + TypeName<E>() + ">";
        // False for a null object too, since dynamic_cast of null gives null.
        t.accepts = [](Object* o) { return dynamic_cast<E*>(o) != nullptr; };
    } else if constexpr (IsCheckedList<T>::value) {
        using E = typename T::value_type;
        t.kind = FieldKind::List;
        // Only the address is kept, so the element's descriptor must live as long as this one.
        t.element = &FieldTypeOf<E>();
        t.name = "list<" + t.element->name + ">";
        t.listSize = [](const void* p) { return static_cast<const T*>(p)->size(); };
        t.listResize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
        // The index is passed on unchecked here; callers keep it below listSize.
        t.listAt = [](void* p, size_t i) -> void* { return &static_cast<T*>(p)->items()[i]; };
    } else if constexpr (HasDescribe<T>) {
        t.kind = FieldKind::Struct, t.name = TypeName<T>();
        t.describe = [](void* p, FieldVisitor& v) { static_cast<T*>(p)->Describe(v); };
    } else {
        // The condition depends on T, so it is tested only when a type reaches this branch.
        static_assert(sizeof(T) == 0, "this member type cannot be a described field");
    }
    return t;
}

}  // namespace engine::detail

#pragma once
// Described fields: every behaviour lists its authored settings once, in
// Describe(FieldVisitor&). The same list serves cloning, scene files and printing
// a node. A FieldType tells a visitor how to read and write one member without
// knowing its C++ type.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/checked_list.h"
#include "platform/core/ref.h"
#include "platform/core/type_name.h"

namespace engine {

enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Enum,
    Ref,
    List,
    Struct,
    Event
};

struct EnumValue {
    const char* name;
    int value;
};

struct FieldType {
    FieldKind kind;
    std::string name;  // for messages: "float", "Ref<Node>", "list<Ref<Fx>>"
    // Ref: whether an object may be stored in the field.
    bool (*accepts)(Object*) = nullptr;
    // Enum
    std::vector<EnumValue> enumValues;
    int (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, int) = nullptr;
    // List
    const FieldType* element = nullptr;
    size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, size_t) = nullptr;
    void* (*listAt)(void*, size_t) = nullptr;
    // Struct: a plain type with its own Describe(FieldVisitor&).
    void (*describe)(void*, FieldVisitor&) = nullptr;
};

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    template <class T>
    void Field(std::string_view name, T& member);
    // One field: its name, its type and the address of the member.
    virtual void OnField(std::string_view name, const FieldType& type, void* member) = 0;
};

// Enumerations used in fields declare their names once with VZ_ENUM_NAMES.
template <class E>
struct EnumNames;

#define VZ_ENUM_NAMES(E, ...)                                                    \
    template <>                                                                  \
    struct engine::EnumNames<E> {                                                \
        static std::vector<engine::EnumValue> Values() { return {__VA_ARGS__}; } \
    }

template <class T>
const FieldType& FieldTypeOf();

namespace detail {

template <class T>
struct IsCheckedList : std::false_type {};
template <class T>
struct IsCheckedList<CheckedList<T>> : std::true_type {};

template <class T>
concept HasDescribe = requires(T& t, FieldVisitor& v) {
    t.Describe(v);
};

template <class T>
FieldType MakeFieldType();

}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
    static const FieldType type = detail::MakeFieldType<T>();
    return type;
}

template <class T>
void FieldVisitor::Field(std::string_view name, T& member) {
    OnField(name, FieldTypeOf<T>(), &member);
}

}  // namespace engine

#include "platform/core/fields_impl.h"
#include "platform/core/fwd.h"

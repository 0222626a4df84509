/*
 * Turns Describe calls into flat lists and copies single values by their FieldType. A Collector
 * gathers the name, type and address of each member; CopyFieldValue switches on the kind and calls
 * itself for list elements and struct fields. Object references pass through the optional remap,
 * however deeply they are nested.
 */
#include "platform/core/field_list.h"

#include "platform/core/behaviour.h"

namespace engine {

namespace {
struct Collector : FieldVisitor {
    std::vector<FieldEntry> out;
    void OnField(std::string_view name, const FieldType& type, void* member) override {
        // The entry holds the member's address, not its value, so it is usable only while the
        // described object lives.
        out.push_back({std::string(name), &type, member});
    }
};
}  // namespace

std::vector<FieldEntry> CollectFields(Behaviour& b) {
    Collector c;
    b.Describe(c);
    return std::move(c.out);
}

std::vector<FieldEntry> CollectStructFields(const FieldType& type, void* value) {
    Collector c;
    // A type without a describe function yields an empty list.
    if (type.describe) type.describe(value, c);
    return std::move(c.out);
}

void CopyFieldValue(const FieldType& type, void* dst, const void* src, RemapFn remap,
                    const void* context) {
    // With no remap function, ids are copied as they are.
    auto map = [&](ObjectId id) { return remap ? remap(context, id) : id; };
    switch (type.kind) {
        case FieldKind::Bool:
            *static_cast<bool*>(dst) = *static_cast<const bool*>(src);
            break;
        case FieldKind::Int:
            *static_cast<int*>(dst) = *static_cast<const int*>(src);
            break;
        case FieldKind::Float:
            *static_cast<float*>(dst) = *static_cast<const float*>(src);
            break;
        case FieldKind::Double:
            *static_cast<double*>(dst) = *static_cast<const double*>(src);
            break;
        case FieldKind::String:
            *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src);
            break;
        case FieldKind::Vec2:
            *static_cast<glm::vec2*>(dst) = *static_cast<const glm::vec2*>(src);
            break;
        case FieldKind::Vec3:
            *static_cast<glm::vec3*>(dst) = *static_cast<const glm::vec3*>(src);
            break;
        case FieldKind::Vec4:
            *static_cast<glm::vec4*>(dst) = *static_cast<const glm::vec4*>(src);
            break;
        case FieldKind::Quat:
            *static_cast<glm::quat*>(dst) = *static_cast<const glm::quat*>(src);
            break;
        case FieldKind::Color:
            *static_cast<Color*>(dst) = *static_cast<const Color*>(src);
            break;
        case FieldKind::Enum:
            // The value travels as an int through the type's own accessors, because the C++ enum
            // type is not known here.
            type.setEnum(dst, type.getEnum(src));
            break;
        case FieldKind::Ref:
            // Every Ref<T> is a RefBase and nothing more.
            static_cast<RefBase*>(dst)->AssignId(map(static_cast<const RefBase*>(src)->id()));
            break;
        case FieldKind::List: {
            const size_t n = type.listSize(src);
            // Resizing comes first so that each index has an element to copy into; copying 3
            // elements over a list of 5 leaves 3.
            type.listResize(dst, n);
            for (size_t i = 0; i < n; ++i)
                CopyFieldValue(*type.element, type.listAt(dst, i),
                               type.listAt(const_cast<void*>(src), i), remap, context);
            break;
        }
        case FieldKind::Struct: {
            auto d = CollectStructFields(type, dst);
            // Describing takes a mutable pointer, hence the cast; the copy below only reads
            // through it.
            auto s = CollectStructFields(type, const_cast<void*>(src));
            for (size_t i = 0; i < d.size() && i < s.size(); ++i)
                CopyFieldValue(*d[i].type, d[i].member, s[i].member, remap, context);
            break;
        }
        case FieldKind::Event: {
            auto& de = *static_cast<AuthoredEvent*>(dst);
            // The assignment brings over handler names and arguments along with the original
            // targets, so the targets are redirected afterwards.
            de = *static_cast<const AuthoredEvent*>(src);
            for (EventBinding& b : de.bindings) b.target.AssignId(map(b.target.id()));
            break;
        }
    }
}

}  // namespace engine

#pragma once
// Exposed references: a timeline asset is shared by every scene that plays it,
// so a clip cannot hold a scene object itself. It holds a key instead, and the
// director that plays the asset resolves the key through its own reference
// table when it builds the timeline.
//
//     class MyClip : public engine::TimelineClipAsset {
//         engine::ExposedReference<engine::Node> target;
//         void DescribeExposed(engine::ExposedVisitor& v) override { v.Exposed("target", target); }
//     };
#include <string>
#include <string_view>

#include "platform/core/ref.h"
#include "platform/core/type_name.h"

namespace engine {

class ExposedReferenceResolver {
  public:
    virtual ~ExposedReferenceResolver() = default;
    // The object the table holds under `key`, or nullptr.
    virtual Object* ResolveExposed(const std::string& key) const = 0;
};

template <class T>
struct ExposedReference {
    std::string exposedName;  // the key in the director's reference table
    // Empty when the table has no such key or its object is not a T.
    Ref<T> Resolve(const ExposedReferenceResolver& table) const {
        return Ref<T>(dynamic_cast<T*>(table.ResolveExposed(exposedName)));
    }
};

// Lists a clip's exposed references: its name for them, the key and the type.
class ExposedVisitor {
  public:
    virtual ~ExposedVisitor() = default;
    template <class T>
    void Exposed(std::string_view name, ExposedReference<T>& reference) {
        OnExposed(name, reference.exposedName, TypeName<T>(),
                  [](Object* o) { return dynamic_cast<T*>(o) != nullptr; });
    }
    virtual void OnExposed(std::string_view name, std::string& key, const std::string& typeName,
                           bool (*accepts)(Object*)) = 0;
};

}  // namespace engine

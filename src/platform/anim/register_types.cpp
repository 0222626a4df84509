/*
 * Makes the animation behaviours known to the type registry and adds loaders for clip and
 * controller files. Both loaders come from one template, which creates the asset in the current
 * World, fills it through its Describe and validates it where its type can.
 */
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/fwd.h"
#include "platform/anim/mesh_animator.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"

namespace engine::anim {

namespace {

// Files of a T's described fields, read as the content reads scene fields.
template <class T>
AssetLoader DescribedFile(const char* suffix, const char* kind) {
    // kind is captured by value because the loader runs after this function has returned; the text
    // it points to has to outlive the loader, as string literals do.
    return {{suffix}, [kind](AssetFile& file) {
                return file.ReadDescribed(
                    kind,
                    [&]() -> Object* {
                        T* asset = World::Require().CreateObject<T>();
                        asset->name = file.name;
                        return asset;
                    },
                    [](Object* o, FieldVisitor& v) { static_cast<T*>(o)->Describe(v); },
                    [](Object* o) {
                        // Decided at compile time: AnimationClip has a Validate and gets checked,
                        // AnimatorController has none and skips this step.
                        if constexpr (requires(T * t) { t->Validate(); })
                            static_cast<T*>(o)->Validate();
                    });
            }};
}

}  // namespace

void RegisterTypes(TypeRegistry& types) {
    types.Register<Animator>("Animator",
                             "Plays named states of authored clips on layers and moves nodes along "
                             "the clips' transform curves");
    types.Register<MeshAnimator>(
        "MeshAnimator",
        "Plays named frame ranges of a mesh animated by a vertex animation texture");
    types.RegisterLoader(DescribedFile<AnimationClip>(".clip.json", "AnimationClip"));
    types.RegisterLoader(
        DescribedFile<AnimatorController>(".controller.json", "AnimatorController"));
}

}  // namespace engine::anim

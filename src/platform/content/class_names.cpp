/*
 * Looks a class name up in the type registry and words why it does not fit: a class of the wrong
 * kind first, then an unknown name with a near match or a list.
 */
#include "platform/content/class_names.h"

#include <vector>

#include "platform/content/nearest_name.h"

namespace engine::content {

namespace {

// How a place names the classes it takes.
std::string PlaceName(ClassKind kind) {
    return kind == ClassKind::Behaviour ? "component class" : "clip class";
}

}  // namespace

std::string UnknownClassReason(const std::string& name, ClassKind wanted) {
    const TypeRegistry& types = TypeRegistry::Get();
    const ClassInfo* found = types.Find(name);
    if (found && found->kind != wanted)
        return "'" + name + "' is a " + ClassKindName(found->kind) + ", not a " + PlaceName(wanted);
    const std::vector<std::string> known = types.Names(wanted);
    const std::string reason = "unknown " + PlaceName(wanted) + " '" + name + "'";
    const std::string near = DidYouMean(name, known);
    // Only a wanted kind other than Behaviour, with names to show and no near match, goes on to
    // the list; there PlaceName plus "es" reads "clip classes".
    if (!near.empty() || wanted == ClassKind::Behaviour || known.empty()) return reason + near;
    std::string list;
    for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
    return reason + " (" + PlaceName(wanted) + "es: " + list + ")";
}

}  // namespace engine::content

#pragma once
// The timeline module's names, declared, and the registration of its behaviours.
namespace engine {

class TypeRegistry;
class TimelineAsset;
class TimelineClipAsset;
class PlayableDirector;
class DirectorRunner;

namespace timeline {

// PlayableDirector.
void RegisterTypes(TypeRegistry& types);

}  // namespace timeline
}  // namespace engine

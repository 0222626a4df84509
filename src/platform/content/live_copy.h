#pragma once
// Copies staged node trees (built in the template store) into a live scene:
// nodes with their activity and placement, behaviours with their enabled flag
// and described fields, references between the copied objects redirected onto
// the copies. Nothing wakes during the copy; WakeRoots then wakes the roots in
// order, so that no behaviour wakes before the whole scene exists.
#include <vector>

namespace engine {
class Node;
class Scene;
class World;
}  // namespace engine

namespace engine::content {

std::vector<Node*> CopyIntoScene(World& world, const std::vector<Node*>& staged, Scene& scene);
void WakeRoots(World& world, const std::vector<Node*>& roots);

}  // namespace engine::content

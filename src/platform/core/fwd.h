#pragma once
// The core's names, declared: for headers that only mention them.
namespace engine {

class Object;
struct ObjectId;
class Node;
class Behaviour;
class Scene;
class World;
class TypeRegistry;
class FieldVisitor;
struct FieldType;
struct Color;
class AuthoredEvent;
class LogBuffer;
class RandomGenerator;
template <class T>
class Ref;
template <class T>
class CheckedList;
template <class T>
class PerWorld;

}  // namespace engine

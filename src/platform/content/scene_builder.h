#pragma once
// Builds the nodes of one scene or template file in the World's template
// store, where nothing runs: first every node and component (so that
// references can point anywhere in the file), then every component's fields.
// Problems are collected, not thrown; the caller decides what happens to the
// nodes (kept as a template, copied into a live scene, or destroyed).
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/content/field_reader.h"
#include "platform/content/fwd.h"
#include "platform/content/json_file.h"
#include "platform/core/fwd.h"

namespace engine::content {

class SceneBuilder : public ReferenceResolver {
  public:
    SceneBuilder(ContentLoader& loader, const JsonFile& file, std::vector<Problem>& problems)
        : _loader(loader), _file(file), _problems(problems) {}

    // Pass 1. `nodes` is an array of node objects at `pointer`, built as
    // children of `parent` (a template node), or as template roots when
    // `parent` is nullptr. Returns the nodes made from the array.
    std::vector<Node*> BuildNodes(const Json& nodes, const std::string& pointer, Node* parent);
    Node* BuildNode(const Json& node, const std::string& pointer, Node* parent);
    // Pass 2: the fields of every component made by pass 1.
    void ReadFields();

    // The file's roots, as paths in references start from them.
    void SetRoots(std::vector<Node*> roots) {
        _roots = std::move(roots);
        _byName.clear();
    }

    Object* ResolveReference(const Json& reference, const std::string& pointer,
                             const FieldType& type, std::vector<Problem>& problems) override;

  private:
    struct Pending {
        Behaviour* behaviour;
        const Json* fields;
        std::string pointer;
    };
    void Fail(const std::string& pointer, std::string reason, bool atKey = false);
    void ReadTransform(const Json& node, const std::string& pointer, Node* n);
    void BuildComponent(const Json& component, const std::string& pointer, Node* n);
    // `fields` + "/" + `field` (a slash path below a component's fields), or the
    // nearest part of it that the file writes.
    std::string NearestWritten(const std::string& fields, const std::string& field) const;
    // The node at a slash path from the file's roots, or nullptr after a problem.
    Node* FindPath(const Json& path, const std::string& pointer);
    // The roots (parent nullptr) or children of `parent` called `name`.
    const std::vector<Node*>& NodesNamed(const Node* parent, const std::string& name);
    Behaviour* PickComponent(Node* node, const Json& reference, const std::string& pointer,
                             const FieldType& type, const std::string& where);

    ContentLoader& _loader;
    const JsonFile& _file;
    std::vector<Problem>& _problems;
    std::vector<Node*> _roots;
    std::vector<Pending> _pending;
    // Per node, the classes of components that could not be made.
    std::map<const Node*, std::vector<std::string>> _unknownClasses;
    std::unordered_map<const Node*, std::unordered_map<std::string, std::vector<Node*>>> _byName;
};

}  // namespace engine::content

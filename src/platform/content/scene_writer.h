#pragma once
// Writes node trees back in the scene-file format: names, activity, placement
// (rotation as Euler degrees), components with every described field.
// References are written as a scene file would write them: nodes and
// components inside the written trees by path, assets by their file (or
// primitive name), templates by their file. Anything else is written as
// {"object": "<Class> '<name>'"}, which no scene file accepts: the writer
// serves diagnostics and round trips, not saving.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/content/fwd.h"
#include "platform/content/json_file.h"
#include "platform/core/fields.h"
#include "platform/core/fwd.h"

namespace engine::content {

class SceneWriter {
  public:
    // `loader` names assets and templates; may be nullptr.
    explicit SceneWriter(ContentLoader* loader) : _loader(loader) {}
    // {"nodes": [...]}
    Json WriteScene(const std::vector<Node*>& roots);
    Json WriteNode(Node* node);
    Json WriteValue(const FieldType& type, const void* member);

  private:
    void Index(Node* node, const std::string& path);
    Json WriteReference(ObjectId id);
    struct Place {
        std::string path;
        std::string cls;
        int index = 0;  // among the components of that class on the node
        bool isNode = true;
    };
    ContentLoader* _loader;
    std::unordered_map<ObjectId, Place> _places;
};

}  // namespace engine::content

#pragma once
// References to assets as content files write them:
//     {"asset": "materials/glitch.material.json"}   a file, by root-relative path
//     {"primitive": "Cube"}                          a primitive mesh
// Asset files (materials, clips, controllers) may hold only these; scene and
// template files add references to their nodes, components and templates.
#include "platform/content/asset_library.h"
#include "platform/content/field_reader.h"

namespace engine::content {

// The asset `reference` names, checked against the field's `type`; nullptr after
// adding a problem. `reference` must hold "asset" or "primitive".
Object* ResolveAssetReference(AssetLibrary& assets, const JsonFile& file, const Json& reference,
                              const std::string& pointer, const FieldType& type,
                              std::vector<Problem>& problems);

// A problem when `object` cannot be stored in a field of `type`; true when it can.
bool CheckAccepts(const JsonFile& file, const std::string& pointer, const FieldType& type,
                  const Object* object, const std::string& what, std::vector<Problem>& problems);

// Checks that `reference` has one of `forms` and otherwise only keys of `extra`;
// adds a problem for each other key. Returns the form found, or "".
std::string ReferenceForm(const JsonFile& file, const Json& reference, const std::string& pointer,
                          const std::vector<std::string>& forms,
                          const std::vector<std::string>& extra, std::vector<Problem>& problems);

class AssetReferences : public ReferenceResolver {
  public:
    AssetReferences(AssetLibrary& assets, const JsonFile& file) : _assets(assets), _file(file) {}
    Object* ResolveReference(const Json& reference, const std::string& pointer,
                             const FieldType& type, std::vector<Problem>& problems) override;

  private:
    AssetLibrary& _assets;
    const JsonFile& _file;
};

}  // namespace engine::content

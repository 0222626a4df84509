#pragma once
// The render API's names, declared, and the registration of its behaviours.
namespace engine {

class TypeRegistry;
class Camera;
class CameraFrame;
class Light;
class MeshRenderer;
class SkinnedMeshRenderer;
class Skin;
class PostProcessing;
class Material;
class Mesh;
class Shader;
class Texture;
class RenderTexture;
class ComputeBuffer;
class FrameRenderer;
class ShadowMap;
struct CameraRay;
struct Image;
struct IndirectDraw;

namespace render {

class Device;

// Camera, Light, MeshRenderer, PostProcessing.
void RegisterTypes(TypeRegistry& types);

}  // namespace render
}  // namespace engine

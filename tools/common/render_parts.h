#pragma once
// Parts for the walks' places, built as engine nodes for the GL renderer:
// pictures turned into textures, plain surface textures, lit materials, and
// meshes drawn at a pose.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <opencv2/core.hpp>
#include <string>

#include "platform/core/color.h"

namespace engine {
struct Image;
class Material;
class Mesh;
class Texture;
class World;
}  // namespace engine

namespace slopetools {

// An OpenCV BGR or BGRA picture as an engine RGBA image.
engine::Image ToImage(const cv::Mat& bgr);
// A surface texture: a base colour with soft, large blotches, and lines
// (tile joints or panel seams) every `cell` pixels. Low in fine detail on
// purpose: fine noise shimmers at a distance and swells the video.
cv::Mat Surface(cv::Scalar base, int cell, cv::Scalar joint, bool horizontalOnly, uint32_t seed);
// The picture as a texture that repeats, with smooth sampling.
engine::Texture* RepeatingTexture(const cv::Mat& bgr);
// An Engine/Lit material with the texture (may be null) and the colour.
engine::Material* Lit(engine::Texture* texture, engine::Color colour = {1, 1, 1, 1});
// A node named `name` with a mesh renderer, at a local pose.
void Draw(engine::World& world, const std::string& name, engine::Mesh* mesh,
          engine::Material* material, const glm::vec3& position, const glm::quat& rotation,
          const glm::vec3& scale);
// A grid of quads on a surface given by a point function of (u, v) in metres;
// uv coordinates in metres, so a repeating texture tiles at `tile` metres.
engine::Mesh* Sheet(const std::string& name, float u0, float u1, float v0, float v1, float step,
                    float tile, const std::function<glm::vec3(float, float)>& at, glm::vec3 normal);

}  // namespace slopetools

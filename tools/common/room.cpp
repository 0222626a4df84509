/*
 * Builds a walkway between two walls, then a picture, a board and a post for each entry of the
 * facts. The pictures' positions set how far the place extends, and path.FloorAt gives the one
 * floor height that walkway, walls and posts share, so they meet along the slope. The surroundings
 * use lit materials, the pictures unlit ones.
 */
#include "common/room.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "common/picture_file.h"
#include "common/render_parts.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/texture.h"

namespace slopetools {

void BuildRoom(engine::World& world, const SlopeSceneFacts& facts, const WalkPath& path,
               const std::filesystem::path& pictures, float pictureWidth) {
    // The bounds start inverted so that the first picture replaces them; facts.pictures must
    // therefore not be empty.
    float zMin = 1e9f, zMax = -1e9f, xMax = -1e9f;
    for (const SlopePicture& p : facts.pictures) {
        zMin = std::min(zMin, p.position.z);
        zMax = std::max(zMax, p.position.z);
        xMax = std::max(xMax, p.position.x);
    }
    zMin -= 5, zMax += 5;
    // Both walls are placed from the rightmost picture: with xMax at 2 they stand at 3.1 and -1.4,
    // 4.5 m apart.
    const float wallRight = xMax + 1.1f, wallLeft = xMax - 3.4f;

    engine::Node* sun = world.CreateNode("Sun");
    sun->SetLocalRotation(engine::math::Euler(55, 40, 0));
    auto* light = sun->AddComponent<engine::Light>();
    light->intensity = 0.55f;

    engine::Material* floor =
        Lit(RepeatingTexture(Surface({128, 138, 140}, 128, {95, 100, 104}, false, 11)));
    engine::Material* wall =
        Lit(RepeatingTexture(Surface({200, 214, 222}, 256, {150, 160, 170}, false, 12)));
    engine::Material* farWall =
        Lit(RepeatingTexture(Surface({96, 124, 156}, 64, {70, 92, 118}, true, 13)));
    engine::Material* board = Lit(nullptr, {0.08f, 0.08f, 0.09f, 1});
    engine::Material* post = Lit(nullptr, {0.35f, 0.36f, 0.38f, 1});

    Draw(world, "Walkway",
         Sheet("Walkway", wallLeft, wallRight, zMin, zMax, 0.5f, 1.0f,
               [&](float x, float z) { return glm::vec3(x, path.FloorAt(z), z); }, {0, 1, 0}),
         floor, {}, {1, 0, 0, 0}, {1, 1, 1});
    // The inner function copies x, since the outer parameter is gone by the time Sheet calls it.
    // Heights count from the local floor, so the walls follow the slope.
    auto wallAt = [&](float x) {
        return [&, x](float z, float h) { return glm::vec3(x, path.FloorAt(z) + h, z); };
    };
    Draw(world, "WallBehindPictures",
         Sheet("Wall", zMin, zMax, 0, 3.5f, 0.5f, 2.0f, wallAt(wallRight), {-1, 0, 0}), wall, {},
         {1, 0, 0, 0}, {1, 1, 1});
    Draw(world, "WallOpposite",
         Sheet("Wall", zMin, zMax, 0, 3.5f, 0.5f, 1.0f, wallAt(wallLeft), {1, 0, 0}), farWall, {},
         {1, 0, 0, 0}, {1, 1, 1});

    engine::Mesh* quad = engine::Mesh::Quad();
    engine::Mesh* cube = engine::Mesh::Cube();
    for (const SlopePicture& p : facts.pictures) {
        const std::filesystem::path file = pictures / (p.targetName + ".png");
        cv::Mat img = slopetools::ReadPictureBgr(file);
        // Area averaging avoids aliasing when shrinking. A picture that is not square would be
        // squeezed into one.
        cv::resize(img, img, {512, 512}, 0, 0, cv::INTER_AREA);
        // One material per picture, as each carries its own texture; boards and posts share
        // theirs.
        engine::Material* m =
            engine::Material::Create(engine::render::BuiltinShader("Engine/Unlit"));
        m->SetTexture("_MainTex", engine::Texture::Create(ToImage(img), p.targetName));
        // The printed picture lies in its display's x-y plane, facing -z.
        Draw(world, "Picture " + p.targetName, quad, m, p.position, p.rotation,
             {pictureWidth, pictureWidth, 1});
        // Leaves a 3 cm rim on each side. The board is 2 cm thick and centred 1.3 cm behind the
        // picture, so its front lies 3 mm behind the print.
        const float b = pictureWidth + 0.06f;
        Draw(world, "Board " + p.targetName, cube, board,
             p.position + p.rotation * glm::vec3(0, 0, 0.013f), p.rotation, {b, b, 0.02f});
        // The post fills the gap from the floor to the board's lower edge: with the floor at 0,
        // the picture at 1.5 and a width of 0.6, b is 0.66, top is 1.17 and the post's centre is
        // at 0.585.
        const float floorY = path.FloorAt(p.position.z);
        const float top = p.position.y - b / 2;
        const glm::vec3 foot = p.position + p.rotation * glm::vec3(0, 0, 0.05f);
        Draw(world, "Post " + p.targetName, cube, post, {foot.x, (floorY + top) / 2, foot.z},
             p.rotation, {0.05f, top - floorY, 0.05f});
    }
}

}  // namespace slopetools

/*
 * Loads two scenes one after the other into a temporary world and copies out what the walk needs
 * as plain values, which outlive that world. The field of view comes from the base scene, the
 * animations and the button position from the series scene. A missing manager, director, player
 * list or button image throws with the scene's path, while a missing camera or canvas falls back
 * to a default.
 */
#include "common/facade_scene_facts.h"

#include <stdexcept>

#include "facade/facade_image_target_manager.h"
#include "platform/content/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/field_list.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/recording/recording_device.h"
#include "platform/services/standard_services.h"
#include "platform/timeline/playable_director.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_button.h"

namespace facadetools {

// Whole rounds first, then the animations before this one: with lengths 4, 6 and 5, index 1 in
// round 2 starts at 2 * 15 + 4 = 34 seconds.
double FacadeSceneFacts::StartOf(size_t index, int round) const {
    double roundLength = 0, before = 0;
    for (size_t i = 0; i < series.size(); ++i) {
        roundLength += series[i].seconds;
        if (i < index) before += series[i].seconds;
    }
    return round * roundLength + before;
}

namespace {

void Load(engine::content::ContentLoader& loader, const std::string& scene) {
    try {
        loader.LoadScene(scene);
    } catch (const engine::EngineError& e) {
        throw std::runtime_error(e.what());
    }
}

}  // namespace

FacadeSceneFacts ReadFacadeSceneFacts(const std::filesystem::path& content, const std::string& base,
                                      const std::string& series, glm::vec2 screen) {
    // Locals are destroyed in reverse order, so the device outlives the world it is lent to, and
    // the world outlives the loader.
    engine::render::RecordingDevice device;
    engine::World world;
    engine::InstallStandardServices(world);
    const engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    engine::content::ContentLoader loader(world, content);
    FacadeSceneFacts facts;
    Load(loader, base);
    // Read before the second load, so the value comes from the base scene.
    if (engine::Camera* camera = engine::Camera::main()) facts.verticalFov = camera->fieldOfView;

    // Loaded on its own, as the cycling tool's first scene; the manager's
    // players come in its order.
    Load(loader, series);
    const std::string where = (content / series).string() + ": ";
    auto* manager = world.FindObjectOfType<FacadeImageTargetManager>();
    if (!manager) throw std::runtime_error(where + "no FacadeImageTargetManager");
    // The list is reached through the engine's field list by name. The cast has no check, so it
    // must change together with the type of _players; if the field is renamed, nothing matches and
    // the empty-series error below is thrown.
    for (const engine::FieldEntry& f : engine::CollectFields(*manager)) {
        if (f.name != "_players") continue;
        for (const auto& player :
             *static_cast<engine::CheckedList<engine::Ref<TimelineAnimationPlayer>>*>(f.member)) {
            auto* director =
                player.get() ? player->GetComponent<engine::PlayableDirector>() : nullptr;
            if (!director) throw std::runtime_error(where + "a player without its director");
            facts.series.push_back({player->node()->name, director->duration()});
        }
    }
    if (facts.series.empty()) throw std::runtime_error(where + "the manager has no players");

    auto* button = world.FindObjectOfType<engine::UIButton>();
    auto* image = button ? button->GetComponent<engine::UIImage>() : nullptr;
    if (!image) throw std::runtime_error(where + "no button with an image");
    // The nearest canvas above the button sets the scale.
    engine::Canvas* canvas = nullptr;
    for (engine::Node* n = button->node()->parent(); n && !canvas; n = n->parent())
        canvas = n->GetComponent<engine::Canvas>();
    const float scale = canvas ? canvas->ScaleFactor(screen) : 1.0f;
    // The rectangle is resolved in canvas units and scaled back to pixels: at scale 2, a 1920 by
    // 1080 screen is a 960 by 540 canvas, and a centre at (480, 100) becomes (960, 200).
    const glm::vec2 size = screen / scale;
    facts.foundButton = (image->rect.Min(size) + image->rect.Max(size)) * 0.5f * scale;
    return facts;
}

}  // namespace facadetools

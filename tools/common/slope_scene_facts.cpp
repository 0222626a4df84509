/*
 * Loads the slope scene into a temporary world and copies out the walk's facts as plain values.
 * Each anchor of the controller yields one picture, its name taken from the anchor's image target
 * and its pose from the display it refers to. Missing parts that the walk depends on throw with
 * the scene's path; camera, button and canvas are optional and leave the defaults in place.
 * ButtonCentre later turns the stored canvas position into pixels for a given screen.
 */
#include "common/slope_scene_facts.h"

#include <cmath>
#include <stdexcept>

#include "overlay/ui_controller_script.h"
#include "platform/ar/image_target.h"
#include "platform/content/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/recording/recording_device.h"
#include "platform/services/standard_services.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "slope/slope_controller.h"
#include "slope/slope_display_reference.h"

namespace slopetools {

glm::vec2 SlopeSceneFacts::ButtonCentre(glm::vec2 screen) const {
    // The canvas's scale factor, as Canvas::ScaleFactor blends width and height.
    const float w = std::log2(screen.x / canvasReference.x),
                h = std::log2(screen.y / canvasReference.y);
    return buttonCentreCanvas * std::exp2(w + (h - w) * canvasMatch);
}

SlopeSceneFacts ReadSlopeSceneFacts(const std::filesystem::path& content,
                                    const std::string& scene) {
    // Declared before the world so that it is destroyed after it, as the world holds it on loan.
    engine::render::RecordingDevice device;
    engine::World world;
    engine::InstallStandardServices(world);
    const engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    engine::content::ContentLoader loader(world, content);
    try {
        loader.LoadScene(scene);
    } catch (const engine::EngineError& e) {
        throw std::runtime_error(e.what());
    }
    const std::string where = (content / scene).string() + ": ";

    SlopeSceneFacts facts;
    SlopeController* controller = world.FindObjectOfType<SlopeController>();
    if (!controller) throw std::runtime_error(where + "no SlopeController");
    SlopeDisplayReference* displays = world.FindObjectOfType<SlopeDisplayReference>();
    if (!displays) throw std::runtime_error(where + "no SlopeDisplayReference");
    // Pictures keep the anchors' order, and two anchors at one display give two pictures.
    for (int i = 0; i < controller->anchors.Count(); ++i) {
        SlopeImageAnchorV* anchor = controller->anchors[i].get();
        if (!anchor)
            throw std::runtime_error(where + "anchor " + std::to_string(i) +
                                     " of the SlopeController is empty");
        auto* target = anchor->GetComponent<engine::ar::ImageTarget>();
        if (!target)
            throw std::runtime_error(where + "anchor '" + anchor->node()->name +
                                     "' has no ImageTarget on its node");
        // Displays are numbered from 1, so 0 is refused as well as anything above the count,
        // before DisplayAt is asked.
        const int d = anchor->displayReferenceAt;
        if (d < 1 || d > displays->NumDisplay())
            throw std::runtime_error(where + "anchor '" + anchor->node()->name +
                                     "' stands at display " + std::to_string(d) + ", outside the " +
                                     std::to_string(displays->NumDisplay()) + " displays");
        engine::Node* display = displays->DisplayAt(d);
        // The pose is the display's, not that of the anchor's own node.
        facts.pictures.push_back({target->targetName, d, display->position(), display->rotation()});
    }

    UIcontrollerScript* overlay = world.FindObjectOfType<UIcontrollerScript>();
    if (!overlay) throw std::runtime_error(where + "no UIcontrollerScript");
    facts.sceneChangeTime = overlay->SceneChangeTime;
    if (engine::Camera* camera = engine::Camera::main()) facts.verticalFov = camera->fieldOfView;

    if (engine::Node* button = overlay->Button.get()) {
        if (auto* image = button->GetComponent<engine::UIImage>()) {
            // The nearest canvas above the button counts. If there is none, the default reference
            // size and match stay and are used below.
            engine::Canvas* canvas = nullptr;
            for (engine::Node* n = button->parent(); n && !canvas; n = n->parent())
                canvas = n->GetComponent<engine::Canvas>();
            if (canvas) {
                facts.canvasReference = canvas->referenceResolution;
                facts.canvasMatch = canvas->matchWidthOrHeight;
            }
            // Resolved against the reference size instead of a real screen, so the centre is in
            // canvas units and fits any screen later: (400, 60) here becomes (800, 120) where
            // ButtonCentre finds a scale of 2.
            const glm::vec2 size = facts.canvasReference;
            facts.buttonCentreCanvas = (image->rect.Min(size) + image->rect.Max(size)) * 0.5f;
        }
    }
    return facts;
}

}  // namespace slopetools

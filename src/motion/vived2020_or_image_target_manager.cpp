/*
 * Turns found and lost events of four image targets into one shown motion at a time, together with
 * its sound, video segment, bloom and a glitch burst. Awake looks up the nodes, hides the
 * containers and shuffles the motion table, so it has to run before any event. A find draws the
 * next motion from that table and stores target and motion as current; a loss compares its target
 * with the stored one to decide what to hide. Between the two, Update copies the current target's
 * pose to the containers' root each frame.
 */
#include "motion/vived2020_or_image_target_manager.h"

#include <cstdio>
#include <string>

#include "ar/extend_tracking_manager.h"
#include "effects/post_processing_bloom_manager.h"
#include "effects/post_processing_glitch_manager.h"
#include "motion/i_enumerable_extension.h"
#include "motion/video_player_loop.h"
#include "platform/media/audio_source.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween.h"

namespace {
constexpr const char* ALL_CONTAINER_PATH = "Containers";
// Indexed by motion number. MotionName cuts the name out after the first slash, so each path needs
// a parent part before the container's name.
constexpr std::array<const char*, Vived2020ORImageTargetManager::CONTAINER_NUM> CONTAINER_PATHS{
    "Containers/A_Container", "Containers/B_Container", "Containers/C_Container",
    "Containers/D_Container"};
constexpr const char* IMAGE_TARGET_PREFIX = "ImageTarget";
constexpr const char* TEXTURE_DENSITY_PROPERTY = "_TextureDensity";

// Set directly when a burst starts and held only until the rise tween first reports a value; that
// tween runs from 0, not from here.
constexpr float GLITCH_START = 0.5f;
constexpr float GLITCH_PEAK = 1.0f;
constexpr double RISE_SECONDS = 0.1;
constexpr double FALL_SECONDS = 0.2;
constexpr float BLOOM_INTENSITY = 2.0f;

constexpr const char* LOG_PREFIX = "Vived2020ORImageTargetManager: ";

// "motion 2 'C_Container'", as the log names a motion.
std::string MotionName(int motion) {
    // Expects a motion from 0 to 3, since the index is not checked. The -1 that stands for no
    // motion must be ruled out by the caller.
    const std::string path = CONTAINER_PATHS[size_t(motion)];
    return "motion " + std::to_string(motion) + " '" + path.substr(path.find('/') + 1) + "'";
}

std::string Number(float value) {
    char text[32];
    // %g drops trailing zeros, so a density is logged as 6.28, where std::to_string would give
    // 6.280000.
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}
}  // namespace

void Vived2020ORImageTargetManager::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("videoPlayerLoop", videoPlayerLoop);
    v.Field("glitchManager", glitchManager);
    v.Field("bloomManager", bloomManager);
    v.Field("glitchSound", glitchSound);
    v.Field("animationSounds", animationSounds);
    v.Field("renderers", renderers);
}

void Vived2020ORImageTargetManager::DescribeHandlers(engine::HandlerList& h) {
    h.push_back({"handleTrackerFound", true, [this](int i) { handleTrackerFound(i); }});
    h.push_back({"handleTrackerLost", true, [this](int i) { handleTrackerLost(i); }});
}

void Vived2020ORImageTargetManager::Awake() {
    std::string missing;
    auto find = [&](const std::string& path) {
        engine::Node* found = node()->Find(path);
        // Paths are gathered rather than thrown one by one, so a single error names them all, for
        // example 'Containers/B_Container', 'ImageTarget3'.
        if (!found) missing += (missing.empty() ? "'" : ", '") + path + "'";
        return engine::Ref<engine::Node>(found);
    };
    _allContainer = find(ALL_CONTAINER_PATH);
    for (int i = 0; i < CONTAINER_NUM; ++i) {
        _containers[size_t(i)] = find(CONTAINER_PATHS[size_t(i)]);
        _imageTargets[size_t(i)] = find(IMAGE_TARGET_PREFIX + std::to_string(i));
    }
    // A container that was not found is an empty reference here, hence the null test: the throw
    // comes only at the end, after the containers present are hidden and the table is filled.
    for (const engine::Ref<engine::Node>& container : _containers)
        if (engine::Node* n = container.get()) n->SetActive(false);
    _initRandomMotionIndex();
    if (!missing.empty())
        throw engine::MissingReferenceError("no node " + missing + " below '" + node()->Path() +
                                            "'");
}

void Vived2020ORImageTargetManager::Update() {
    if (!_isTracked) return;
    // _isTracked is set only together with a checked _currentIndex, so the index is 0 to 3 here
    // even though it starts at -1.
    const engine::Node* target = _imageTargets[size_t(_currentIndex)].Checked();
    engine::Node* root = _allContainer.Checked();
    root->SetPosition(target->position());
    root->SetRotation(target->rotation());
    root->SetLocalScale(target->localScale());
}

void Vived2020ORImageTargetManager::_initRandomMotionIndex() {
    for (int m = 0; m < CONTAINER_NUM; ++m) _randomTable[size_t(m)] = m;
    // Shuffle hands back a new vector and the result is copied over the table. The copy has no
    // bounds check, so the result must not hold more than CONTAINER_NUM entries.
    const std::vector<int> shuffled = IEnumerableExtension::Shuffle(_randomTable);
    std::copy(shuffled.begin(), shuffled.end(), _randomTable.begin());
}

// Reads the table at _currentCount and reshuffles as soon as the fourth entry is taken, which
// keeps the count within 0 to 3 between calls. With the table 2, 0, 3, 1 four finds show those
// motions in that order; the next table may begin with 1 again, so the same motion can come twice
// in a row across two runs.
int Vived2020ORImageTargetManager::_pickupRandomMotionIndex() {
    const int motion = _randomTable[size_t(_currentCount)];
    ++_currentCount;
    if (_currentCount >= CONTAINER_NUM) {
        const std::vector<int> shuffled = IEnumerableExtension::Shuffle(_randomTable);
        std::copy(shuffled.begin(), shuffled.end(), _randomTable.begin());
        _currentCount = 0;
        ++_run;
    }
    return motion;
}

void Vived2020ORImageTargetManager::firePostEffect() {
    engine::Debug::Log(std::string(LOG_PREFIX) + "glitch burst" +
                       (_bursting ? ", restarting the one under way" : ""));
    // Serves the log alone: no decision depends on it. It stays true when a burst is cancelled, as
    // the new burst takes over at once.
    _bursting = true;
    glitchSound->Play();
    glitchManager->SetEffectEnabled(true);
    glitchManager->SetIntensity(GLITCH_START);
    // Has to precede the new tween, because it acts on the whole node. Without it the older burst
    // would go on writing intensities and its completion would switch the glitch off in the middle
    // of the new one.
    engine::Tween::Cancel(node());
    auto setIntensity = [this](float v) { glitchManager->SetIntensity(v); };
    engine::Tween::Value(node(), 0.0f, GLITCH_PEAK, RISE_SECONDS)
        .SetEase(engine::Ease::Linear)
        .OnUpdate(setIntensity)
        .OnComplete([this, setIntensity] {
            // The fall is created only when the rise completes, so the two never write the
            // intensity at the same time; a burst left alone lasts 0.1 + 0.2 = 0.3 s.
            engine::Tween::Value(node(), GLITCH_PEAK, 0.0f, FALL_SECONDS)
                .SetEase(engine::Ease::Linear)
                .OnUpdate(setIntensity)
                .OnComplete([this] {
                    glitchManager->SetEffectEnabled(false);
                    _bursting = false;
                    engine::Debug::Log(std::string(LOG_PREFIX) + "glitch burst over, glitch off");
                });
        });
}

void Vived2020ORImageTargetManager::_CheckIndex(int index) {
    if (index < 0 || index >= CONTAINER_NUM)
        throw engine::OutOfRangeError("target " + std::to_string(index) +
                                      " is out of range: the targets are 0 to " +
                                      std::to_string(CONTAINER_NUM - 1));
}

void Vived2020ORImageTargetManager::handleTrackerFound(int index) {
    _CheckIndex(index);
    ExtendTrackingManager::instance.get()->off();
    firePostEffect();
    _currentIndex = index;
    _isTracked = true;
    // Saved before the pick overwrites it, so that a late loss of the earlier target can still
    // hide its motion. It is -1 on the first find.
    _prevMotionIndex = _currentMotionIndex;
    // The take's place in its run, before the pick moves on.
    const int take = _currentCount + 1, run = _run;
    // The fourth pick of a run sets the count back to 0 and raises _run. With the copies taken
    // above, the log says take 4 of run 1 and not take 1 of run 2.
    _currentMotionIndex = _pickupRandomMotionIndex();
    engine::Debug::Log(std::string(LOG_PREFIX) + "target " + std::to_string(index) +
                       " found: " + MotionName(_currentMotionIndex) + " (take " +
                       std::to_string(take) + " of run " + std::to_string(run) + "), density " +
                       Number(TEXTURE_DENSITY[size_t(index)]) + ", video segment " +
                       std::to_string(index));
    const size_t motion = size_t(_currentMotionIndex);
    _containers[motion]->SetActive(true);
    animationSounds[_currentMotionIndex]->Play();
    // The density goes into the shared material, so every renderer drawing with it changes too,
    // and the value stays after the motion is hidden until a later find writes it again.
    renderers[_currentMotionIndex]->sharedMaterial->SetFloat(TEXTURE_DENSITY_PROPERTY,
                                                             TEXTURE_DENSITY[size_t(index)]);
    // Seeks and plays at once: target 3 starts at frame 3 × 300 = 900.
    videoPlayerLoop->setVideoIndex(index);
    bloomManager->SetEffectEnabled(true);
    bloomManager->SetIntensity(BLOOM_INTENSITY);
}

void Vived2020ORImageTargetManager::_HideMotion(int motion) {
    _containers[size_t(motion)]->SetActive(false);
    animationSounds[motion]->Stop();
}

void Vived2020ORImageTargetManager::handleTrackerLost(int index) {
    _CheckIndex(index);
    const std::string lost = std::string(LOG_PREFIX) + "target " + std::to_string(index) + " lost";
    // Targets can overlap: say target 0 shows motion 2, then target 1 is found and shows motion 0.
    // The loss of target 0 arrives with 1 as current, so only motion 2 is hidden, while bloom and
    // tracking go on for target 1.
    if (index != _currentIndex) {
        // The motion shown before the current one; not when the shuffle drew
        // the current motion twice in a row, which the current target shows.
        if (_prevMotionIndex != -1 && _prevMotionIndex != _currentMotionIndex) {
            _HideMotion(_prevMotionIndex);
            engine::Debug::Log(lost + " while target " + std::to_string(_currentIndex) +
                               " is current: " + MotionName(_prevMotionIndex) +
                               " hidden, no burst");
        } else {
            engine::Debug::Log(lost + (_currentIndex == -1 ? " before any find" : "") +
                               ": nothing to hide, no burst");
        }
        return;
    }
    engine::Debug::Log(lost + ": " + MotionName(_currentMotionIndex) + " hidden, bloom off");
    firePostEffect();
    if (_currentMotionIndex != -1) _HideMotion(_currentMotionIndex);
    bloomManager->SetEffectEnabled(false);
    bloomManager->SetIntensity(0.0f);
    // Only the tracking ends: the root keeps its last pose, and the current target and motion keep
    // their numbers. A second loss of the same target therefore comes through this branch again,
    // burst included.
    _isTracked = false;
}

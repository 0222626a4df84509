/*
 * Looks its light up anew on each update and overwrites the intensity, without smoothing between
 * values.
 */
#include "misc/light_tick.h"

#include "platform/core/required.h"
#include "platform/render/light.h"

void LightTick::Update() {
    engine::Light* light = engine::Required(GetComponent<engine::Light>(), node(), "Light");
    light->intensity = engine::Random::Range(MIN_INTENSITY, MAX_INTENSITY);
}

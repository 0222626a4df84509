/*
 * Implements the behaviour's single step, a deactivation made from Start.
 */
#include "misc/unactive_after_playing.h"

void UnactiveAfterPlaying::Start() {
    node()->SetActive(false);
}

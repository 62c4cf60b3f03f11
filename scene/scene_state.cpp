/*
 * Holds the single scene record; scene_reset reassigns its member defaults.
 */
#include "scene/scene_state.h"

SceneState scene;

void scene_reset() { scene = SceneState{}; }

#include "scene/scene_state.h"

SceneState scene_state;

void scene_reset() { scene_state = SceneState{}; }

#pragma once
// Puts every piece of scene state (mesh, fish, generator, camera, matrices,
// wave tables, draw list) back to its start values, as before scene_init.
void scene_reset();

#include "assets/asset_state.h"

AssetState asset_state;

void assets_reset() { asset_state = AssetState{}; }

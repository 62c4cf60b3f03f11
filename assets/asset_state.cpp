/*
 * Holds the one global asset record; resetting assigns a freshly default-built record.
 */
#include "assets/asset_state.h"

AssetState assets;

void assets_reset() { assets = AssetState{}; }

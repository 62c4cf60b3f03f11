#pragma once
// The demo as start-up leaves it, for tests that draw real frames.
#include <gtest/gtest.h>

// Both built-in pictures unpacked (fails the test if they do not unpack to
// their sizes) and a fresh rasteriser.
void unpack_pictures();

// unpack_pictures, then the palette and tables, as before the title.
void prepare_demo_tables();

// The scene set up at tick 0, as scene_init leaves it.
void start_scene();

// Tests of the scene: it starts as before scene_init, with tick_count at 0,
// and is put back so afterwards.
class FreshScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

#include "scene/camera.h"

#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "raster/raster_state.h"

namespace {

constexpr int32_t camera_x_limit = 31457280;      // 480 units
constexpr int32_t camera_y_limit = 27525120;      // 420 units
constexpr int32_t camera_x_quotient_limit = 160;  // background pixels
constexpr int32_t camera_y_quotient_limit = 140;

// The limits keep the scrolled 640x480 background window inside the picture.
// They test the quotient, so a position just beyond the limit whose quotient
// is exactly the limit passes through.
int32_t follow(int32_t fish_coordinate, int32_t quotient_limit, int32_t camera_limit) {
    const int32_t q = fish_coordinate / units_per_background_pixel;
    if (q < -quotient_limit) return -camera_limit;
    if (q > quotient_limit) return camera_limit;
    return fish_coordinate;
}

}  // namespace

const EulerAngles camera_angles = {0, 0, 0};
const EulerAngles light_angles = {0, -1879048192, INT32_MIN};  // heading -157.5 deg, roll half a turn
const Vec3i light_position = {0, 0, 0};

void camera_follow() {
    scene.camera_position.x = follow(scene.fish.position.x, camera_x_quotient_limit, camera_x_limit);
    scene.camera_position.y = follow(scene.fish.position.y, camera_y_quotient_limit, camera_y_limit);
}

void view_update() {
    matrix_from_angles(camera_angles, scene.camera_position, scene.camera_matrix);
    matrix_invert(scene.camera_matrix, scene.view_matrix);
    matrix_multiply(scene.view_matrix, scene.body_matrix, scene.nose_matrix);
    for (int s = 0; s < segment_count; ++s) {
        matrix_multiply(scene.view_matrix, scene.segment_matrices[s], scene.ring_matrices[s]);
    }
    matrix_from_angles(light_angles, light_position, scene.light_matrix);
    Matrix4d light_inverse;
    matrix_invert(scene.light_matrix, light_inverse);
    matrix_multiply(light_inverse, scene.body_matrix, scene.nose_normal_matrix);
}

namespace {

// At K > 1 a position the 1x clamp lets through (its quotient is exactly the
// limit) can lie up to K - 1 finer pixels beyond it: held at the limit.
int32_t camera_pixel(int32_t coordinate, int32_t quotient_limit) {
    const int64_t k = raster.detail;
    const int64_t p = int64_t{coordinate} * k / units_per_background_pixel;
    const int64_t limit = quotient_limit * k;
    return static_cast<int32_t>(p < -limit ? -limit : (p > limit ? limit : p));
}

}  // namespace

int32_t camera_pixel_x() { return camera_pixel(scene.camera_position.x, camera_x_quotient_limit); }

int32_t camera_pixel_y() { return camera_pixel(scene.camera_position.y, camera_y_quotient_limit); }

const uint8_t* background_window() { return background_window_at(scene.camera_position); }

const uint8_t* background_window_at(const Vec3i& camera) {
    const int64_t k = raster.detail;
    const int64_t cx = camera_pixel(camera.x, camera_x_quotient_limit);
    const int64_t cy = camera_pixel(camera.y, camera_y_quotient_limit);
    const int64_t row_bytes = background_width * k;
    return assets.background_image.data() + image_pixel_offset + (140 * k - cy) * row_bytes + (160 * k + cx);
}

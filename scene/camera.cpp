#include "scene/camera.h"

#include "assets/packed_image.h"
#include "assets/pictures.h"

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
    camera_position.x = follow(fish.position.x, camera_x_quotient_limit, camera_x_limit);
    camera_position.y = follow(fish.position.y, camera_y_quotient_limit, camera_y_limit);
}

void view_update() {
    matrix_from_angles(camera_angles, camera_position, camera_matrix);
    matrix_invert(camera_matrix, view_matrix);
    matrix_multiply(view_matrix, body_matrix, nose_matrix);
    for (int s = 0; s < segment_count; ++s) {
        matrix_multiply(view_matrix, segment_matrices[s], ring_matrices[s]);
    }
    matrix_from_angles(light_angles, light_position, light_matrix);
    Matrix4d light_inverse;
    matrix_invert(light_matrix, light_inverse);
    matrix_multiply(light_inverse, body_matrix, nose_normal_matrix);
}

const uint8_t* background_window() {
    const int32_t cx = camera_position.x / units_per_background_pixel;
    const int32_t cy = camera_position.y / units_per_background_pixel;
    return background_image.data() + image_pixel_offset + (140 - cy) * background_width + (160 + cx);
}

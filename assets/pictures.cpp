/*
 * Global byte vectors for the background and font pictures, empty until filled.
 */
#include "assets/pictures.h"

std::vector<uint8_t> background_image;
std::vector<uint8_t> font_image;

#include "tools/pictures/background_painter.h"

#include <algorithm>
#include <cmath>

#include "tools/pictures/noise.h"

namespace {

// The scene is laid out in 1x pixels (W x H); it is painted at `detail` times
// that, each painted pixel sampling the scene at its centre.  At detail 1 the
// centres are the whole 1x pixel positions and every step below computes
// exactly what the 1x painting always did.
constexpr int W = painting_width;
constexpr int H = painting_height;

// A wide canvas adds painted columns at both sides of the 640x480 scene:
// painted columns run from `first` (negative) to `end`, column 0 still being
// the scene's column 0, so every pixel of the middle computes what it always
// did and the sides continue the same scene.
struct Grid {
    int detail = 1;
    double k = 1.0;       // painted pixels per 1x pixel
    double offset = 0.0;  // (k - 1) / 2: a painted pixel's centre in its block
    int first = 0;        // painted columns first..end-1
    int end = W;
    int width = W;        // end - first
    int height = H;
    // Columns the things being painted may touch: the whole canvas, or one
    // side for what is painted only there.
    int clip_first = 0;
    int clip_end = W;
};
Grid grid;

// Scene position of a painted pixel's centre, and the painted position (in
// painted pixels, not rounded) of a scene position.
double scene_at(int painted) { return (painted - grid.offset) / grid.k; }
double painted_at(double scene) { return scene * grid.k + grid.offset; }

size_t at(int px, int py) { return size_t(py) * size_t(grid.width) + size_t(px - grid.first); }

// While an object for a side is tried out, its stamps only widen the scene
// columns it would reach (its discs' bounding boxes) and paint nothing.
struct Probe {
    bool active = false;
    double low = 0.0;
    double high = 0.0;
};
Probe probe;

// True while probing, after noting the reach [low, high] in scene columns.
bool probed(double low, double high) {
    if (!probe.active) return false;
    probe.low = std::min(probe.low, low);
    probe.high = std::max(probe.high, high);
    return true;
}

constexpr double pi = 3.14159265358979323846;

// Light falls in from a point above the surface, up and to the left, so the
// shafts fan out as they go down.
constexpr double sun_x = 110.0;
constexpr double sun_y = -320.0;

// Shapes are painted into a layer (coverage and tone), then laid over the
// picture through haze: far things fade into the water behind them.
struct Layer {
    std::vector<double> cover;
    std::vector<double> tone;
};

Layer make_layer() {
    size_t size = size_t(grid.width) * size_t(grid.height);
    return {std::vector<double>(size, 0.0), std::vector<double>(size, 0.0)};
}

// Open water: bright under the surface, falling off with depth (light is
// absorbed on its way down) to dark water over the floor, with a slow
// cloudiness so no stretch of it is flat.
double water_tone(double x, double y) {
    double tone = 0.07 + 0.50 * std::exp(-y / 140.0);
    tone += (fractal_noise(x / 210.0, y / 150.0, 11, 3, 0.5) - 0.5) * 0.08;
    // Drifting veils of silt, stretched along the current.
    tone += (fractal_noise(x / 120.0, y / 28.0, 13, 3, 0.55) - 0.5) * 0.05;
    return tone;
}

// Bright net of light focused by the waves; 1 on the lines, 0 between them.
double caustic_net(double x, double y, uint32_t seed, double sharpness) {
    double wx = x + 0.9 * (fractal_noise(x * 0.6, y * 0.6, seed + 1, 2, 0.5) - 0.5);
    double wy = y + 0.9 * (fractal_noise(x * 0.6 + 5.3, y * 0.6 - 2.1, seed + 2, 2, 0.5) - 0.5);
    CellDistances c = cell_noise(wx, wy, seed);
    double edge = c.second - c.nearest;
    double line = 1.0 - smoothstep(0.0, sharpness, edge);
    return line * line;
}

// Soft shafts of light, strongest near the surface.
double shaft_light(double x, double y) {
    double a = (x - sun_x) / (y - sun_y);
    double n = fractal_noise_1d(a * 5.2 + 3.0, 21, 3, 0.45);
    double fine = fractal_noise_1d(a * 13.0 + 7.0, 22, 2, 0.5);
    double shaft = 0.7 * smoothstep(0.45, 0.78, n) + 0.35 * smoothstep(0.5, 0.85, fine);
    double along = 0.55 + 0.45 * fractal_noise(a * 9.0, y / 130.0, 23, 2, 0.5);
    double falloff = 0.12 + 0.88 * std::exp(-y / 160.0);
    return shaft * along * falloff;
}

void composite(std::vector<double>& light, const Layer& layer, double haze) {
    for (int py = 0; py < grid.height; ++py) {
        double y = scene_at(py);
        for (int px = grid.first; px < grid.end; ++px) {
            size_t i = at(px, py);
            double c = layer.cover[i];
            if (c <= 0.0) continue;
            double x = scene_at(px);
            double behind = water_tone(x, y) + 0.25 * shaft_light(x, y);
            double seen = mix(layer.tone[i], behind, haze);
            light[i] = mix(light[i], seen, std::min(c, 1.0));
        }
    }
}

// Anti-aliased disc into a layer, its rim one painted pixel wide;
// tone_at(dx, dy, r) gives the disc's tone at an offset (in 1x pixels) from
// its centre.
template <typename ToneAt>
void stamp_disc(Layer& layer, double cx, double cy, double r, ToneAt tone_at) {
    if (probed(cx - r - 1.0, cx + r + 1.0)) return;
    int x0 = std::max(grid.clip_first, static_cast<int>(std::floor(painted_at(cx - r - 1.0))));
    int x1 = std::min(grid.clip_end - 1, static_cast<int>(std::ceil(painted_at(cx + r + 1.0))));
    int y0 = std::max(0, static_cast<int>(std::floor(painted_at(cy - r - 1.0))));
    int y1 = std::min(grid.height - 1, static_cast<int>(std::ceil(painted_at(cy + r + 1.0))));
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            double dx = scene_at(px) - cx;
            double dy = scene_at(py) - cy;
            double d = std::sqrt(dx * dx + dy * dy);
            double c = clamp01(r * grid.k + 0.5 - d * grid.k);
            if (c <= 0.0) continue;
            size_t i = at(px, py);
            // A later stamp paints over an earlier one where it covers as much.
            if (c >= layer.cover[i]) layer.tone[i] = tone_at(dx, dy, r);
            layer.cover[i] = std::max(layer.cover[i], c);
        }
    }
}

// Rounded tube from (xa, ya) to (xb, yb), radius ra to rb, lit from the
// upper left.
void stamp_segment(Layer& layer, double xa, double ya, double ra, double xb, double yb, double rb,
                   double base, double lit, uint32_t seed) {
    double len = std::sqrt((xb - xa) * (xb - xa) + (yb - ya) * (yb - ya));
    // Two discs per painted pixel of length keep the sides straight.
    int steps = std::max(1, static_cast<int>(len * 2.0 * grid.k));
    for (int s = 0; s <= steps; ++s) {
        double t = static_cast<double>(s) / steps;
        double cx = mix(xa, xb, t);
        double cy = mix(ya, yb, t);
        double r = mix(ra, rb, t);
        stamp_disc(layer, cx, cy, r, [&](double dx, double dy, double rr) {
            double side = rr > 0.0 ? clamp01((-dx * 0.8 - dy * 0.6) / (rr + 0.5)) : 0.0;
            // One speck per painted pixel.
            double speck = hash_unit(static_cast<int32_t>(painted_at(cx + dx)), static_cast<int32_t>(painted_at(cy + dy)),
                                     seed);
            return base + lit * side + 0.05 * (speck - 0.5);
        });
    }
}

// ---- the surface -------------------------------------------------------

void paint_water(std::vector<double>& light) {
    for (int py = 0; py < grid.height; ++py) {
        double y = scene_at(py);
        for (int px = grid.first; px < grid.end; ++px) {
            double x = scene_at(px);
            double tone = water_tone(x, y);
            // The underside of the surface: rippled, wide bands of light
            // seen at a grazing angle.
            double s = clamp01(1.0 - y / 95.0);
            if (s > 0.0) {
                double sx = x / 44.0 + 0.8 * fractal_noise(x / 120.0, y / 40.0, 31, 2, 0.5);
                double sy = (y + 4.0) / 11.0 + 0.3 * value_noise(x / 60.0, y / 20.0, 32);
                double net = caustic_net(sx, sy * 1.3, 33, 0.22);
                tone += std::pow(s, 1.7) * (0.06 + 0.26 * net) + std::pow(s, 4.0) * 0.08;
            }
            // A broad glow where the light comes through.
            double gx = (x - 230.0) / 300.0;
            double gy = y / 260.0;
            tone += 0.08 * std::exp(-(gx * gx + gy * gy));
            tone += 0.30 * shaft_light(x, y);
            light[at(px, py)] = tone;
        }
    }
}

// ---- rocks -------------------------------------------------------------

struct RockRange {
    double base;       // row of the rock feet
    double height;     // tallest peak above the feet
    double frequency;  // peaks per pixel
    uint32_t seed;
    double haze;
    double threshold;  // skyline noise below this lies under the feet
};

double rock_skyline(const RockRange& range, double x) {
    double n = fractal_noise_1d(x * range.frequency, range.seed, 5, 0.5);
    double h = clamp01((n - range.threshold) / (1.0 - range.threshold));
    return range.base - range.height * std::pow(h, 1.25);
}

void paint_rocks(std::vector<double>& light, const RockRange& range) {
    Layer layer = make_layer();
    for (int px = grid.first; px < grid.end; ++px) {
        double x = scene_at(px);
        double sky = rock_skyline(range, x);
        double slope = rock_skyline(range, x + 2.0) - rock_skyline(range, x - 2.0);
        for (int py = std::max(0, static_cast<int>(painted_at(sky)) - 1); py < grid.height; ++py) {
            double y = scene_at(py);
            double inside = y - sky;
            double c = clamp01(inside * grid.k + 0.5);
            if (c <= 0.0) continue;
            // Dark against the lit water behind, so the ranges stand as
            // silhouettes; the haze lifts the far ones towards the water.
            double tone = 0.08;
            tone += (fractal_noise(x / 34.0, y / 26.0, range.seed + 3, 5, 0.55) - 0.5) * 0.14;
            // Layered stone with a few dark veins.
            tone += 0.025 * std::sin(y / 5.0 + 6.0 * fractal_noise(x / 60.0, y / 40.0, range.seed + 4, 2, 0.5));
            double vein = 1.0 - std::fabs(2.0 * fractal_noise(x / 22.0, y / 16.0, range.seed + 5, 3, 0.5) - 1.0);
            tone -= 0.05 * std::pow(vein, 10.0);
            // Light from above catches the tops; faces turned to the light
            // (skyline falling to the right) are a little brighter.
            tone += 0.20 * std::exp(-inside / 6.0) + 0.06 * std::exp(-inside / 50.0);
            tone += 0.03 * std::clamp(slope * 0.15, -1.0, 1.0);
            tone += 0.09 * caustic_net(x / 23.0, y / 15.0, range.seed + 7, 0.1) * std::exp(-inside / 40.0);
            size_t i = at(px, py);
            layer.cover[i] = c;
            layer.tone[i] = tone;
        }
    }
    composite(light, layer, range.haze);
}

// ---- the floor ---------------------------------------------------------

constexpr double floor_horizon = 352.0;

double floor_line(double x) {
    return 426.0 + 16.0 * (fractal_noise_1d(x / 170.0, 77, 3, 0.5) - 0.5);
}

void paint_floor(std::vector<double>& light) {
    Layer layer = make_layer();
    for (int px = grid.first; px < grid.end; ++px) {
        double x = scene_at(px);
        double top = floor_line(x);
        for (int py = std::max(0, static_cast<int>(painted_at(top)) - 1); py < grid.height; ++py) {
            double y = scene_at(py);
            double c = clamp01((y - top) * grid.k + 0.5);
            if (c <= 0.0) continue;
            // Ground coordinates seen in perspective from above the floor.
            double fy = y - floor_horizon;
            double gx = (x - 320.0) / fy * 60.0;
            double gz = 5200.0 / fy;
            double ripple = std::sin(gz * 1.7 + 1.3 * std::sin(gx * 0.09) +
                                     4.0 * fractal_noise(gx / 40.0, gz / 15.0, 81, 2, 0.5));
            double net = 0.6 * caustic_net(gx / 11.0, gz / 5.0, 83, 0.11) +
                         0.4 * caustic_net(gx / 7.3 + 3.1, gz / 3.6, 84, 0.11);
            // Dark sand; the caustics are what light reaches the floor.
            double tone = 0.09 + 0.03 * ripple + 0.24 * net;
            tone += (fractal_noise(gx / 9.0, gz / 4.0, 85, 3, 0.5) - 0.5) * 0.07;
            // Grains of sand, one to a painted pixel.
            tone += (hash_unit(px, py, 87) - 0.5) * 0.04;
            // Pebbles: small dark spots scattered on the sand.
            CellDistances pebble = cell_noise(gx / 3.0, gz / 1.4, 89);
            if (hash_unit(static_cast<int32_t>(std::floor(gx / 3.0)), static_cast<int32_t>(std::floor(gz / 1.4)), 90) < 0.25)
                tone -= 0.06 * (1.0 - smoothstep(0.12, 0.22, pebble.nearest));
            size_t i = at(px, py);
            layer.cover[i] = c;
            // Far sand fades into the water.
            double far = clamp01((H - 1.0 - y) / 70.0);
            layer.tone[i] = mix(tone, water_tone(x, y), 0.45 * far);
        }
    }
    composite(light, layer, 0.0);
}

// ---- weed, coral, bubbles, specks ---------------------------------------

// A clump of ribbon weed: long flat blades that sway up from one root,
// twisting now and then so their lit edge changes side.
void paint_weed(Layer& layer, Random& random, double x0, double y0, double height, double width) {
    int blades = 3 + static_cast<int>(random_unit(random) * 4.0);
    for (int b = 0; b < blades; ++b) {
        double length = height * random_range(random, 0.55, 1.0);
        double lean = random_range(random, -0.35, 0.35) + (b - blades * 0.5) * 0.08;
        double sway = random_range(random, 6.0, 22.0) * (random_unit(random) < 0.5 ? -1.0 : 1.0);
        double waves = random_range(random, 1.8, 3.6);
        double phase = random_range(random, 0.0, 2.0 * pi);
        double twist = random_range(random, 2.0, 5.0);
        double twist_phase = random_range(random, 0.0, 2.0 * pi);
        double w0 = width * random_range(random, 0.7, 1.2);
        double root_x = x0 + random_range(random, -4.0, 4.0);
        auto point_at = [&](double t, double& x, double& y) {
            x = root_x + lean * t * length + sway * std::sin(t * waves + phase) * t * std::sqrt(t);
            y = y0 - t * length * (1.0 - 0.12 * lean * lean);
        };
        int steps = static_cast<int>(length * 2.0 * grid.k);
        for (int s = 0; s <= steps; ++s) {
            double t = static_cast<double>(s) / steps;
            double x, y, xn, yn;
            point_at(t, x, y);
            point_at(std::min(1.0, t + 0.01), xn, yn);
            double tx = xn - x;
            double ty = yn - y;
            double tl = std::sqrt(tx * tx + ty * ty) + 1e-9;
            // Normal to the blade, pointing to its right-hand edge.
            double nx = -ty / tl;
            double ny = tx / tl;
            double turn = std::cos(t * twist + twist_phase);
            double r = 0.5 * w0 * (0.35 + 0.65 * std::fabs(turn)) * std::min(1.0, (1.0 - t) * 6.0) + 0.3;
            double lit_side = turn >= 0.0 ? 1.0 : -1.0;
            stamp_disc(layer, x, y, r, [&](double dx, double dy, double rr) {
                double across = (dx * nx + dy * ny) / (rr + 0.5);
                double rib = 1.0 - std::fabs(across);
                return 0.05 + 0.05 * t - 0.03 * rib * rib * rib + 0.12 * clamp01(across * lit_side) +
                       0.03 * std::fabs(turn);
            });
        }
    }
}

void paint_branch(Layer& layer, Random& random, double x, double y, double angle, double length,
                  double radius, int depth, uint32_t seed) {
    double xb = x + std::sin(angle) * length;
    double yb = y - std::cos(angle) * length;
    double rb = radius * 0.72;
    stamp_segment(layer, x, y, radius, xb, yb, rb, 0.08, 0.16, seed);
    if (depth == 0) {
        // Polyp tips catch the light.
        stamp_disc(layer, xb, yb, rb + 0.6, [](double dx, double dy, double r) {
            return 0.22 + 0.15 * clamp01((-dx - dy) / (r + 0.5));
        });
        return;
    }
    int branches = random_unit(random) < 0.35 ? 3 : 2;
    for (int b = 0; b < branches; ++b) {
        double spread = (b - (branches - 1) * 0.5) * random_range(random, 0.35, 0.65);
        paint_branch(layer, random, xb, yb, angle + spread + random_range(random, -0.15, 0.15),
                     length * random_range(random, 0.62, 0.82), rb, depth - 1, seed);
    }
}

void paint_sea_fan(Layer& layer, Random& random, double x, double y, double size, uint32_t seed) {
    // Many fine ribs from one foot, spread in a fan, crossed by faint rings.
    int ribs = 15;
    for (int r = 0; r < ribs; ++r) {
        double angle = -1.05 + 2.1 * r / (ribs - 1) + random_range(random, -0.05, 0.05);
        double length = size * random_range(random, 0.75, 1.0) * (1.0 - 0.25 * std::fabs(angle));
        double wob = random_range(random, -0.25, 0.25);
        double px = x, py = y;
        int steps = 10;
        for (int k = 1; k <= steps; ++k) {
            double u = static_cast<double>(k) / steps;
            double a = angle * (0.55 + 0.45 * u) + wob * u * u;
            double qx = x + std::sin(a) * u * length;
            double qy = y - std::cos(a) * u * length;
            stamp_segment(layer, px, py, mix(1.4, 0.6, u - 0.1), qx, qy, mix(1.4, 0.6, u), 0.09, 0.12, seed);
            px = qx;
            py = qy;
        }
    }
    for (int ring = 1; ring <= 5; ++ring) {
        double u = ring / 5.6;
        double prev_x = 0, prev_y = 0;
        for (int k = 0; k <= 24; ++k) {
            double a = -1.0 + 2.0 * k / 24.0;
            double rr = u * size * (1.0 - 0.25 * std::fabs(a)) * 0.92;
            double qx = x + std::sin(a * (0.55 + 0.45 * u)) * rr;
            double qy = y - std::cos(a * (0.55 + 0.45 * u)) * rr;
            if (k > 0) stamp_segment(layer, prev_x, prev_y, 0.45, qx, qy, 0.45, 0.10, 0.07, seed);
            prev_x = qx;
            prev_y = qy;
        }
    }
}

void paint_mound(Layer& layer, double cx, double cy, double rx, double ry, uint32_t seed) {
    // Brain coral: a dome with winding grooves, lit from the upper left.
    if (probed(cx - rx - 2, cx + rx + 2)) return;
    int y0 = std::max(0, static_cast<int>(painted_at(cy - ry - 2)));
    int y1 = std::min(grid.height - 1, static_cast<int>(painted_at(cy + 2)));
    // Floored: the same as the truncation always used for columns from 0 on.
    int x0 = std::max(grid.clip_first, static_cast<int>(std::floor(painted_at(cx - rx - 2))));
    int x1 = std::min(grid.clip_end - 1, static_cast<int>(std::floor(painted_at(cx + rx + 2))));
    for (int py = y0; py <= y1; ++py) {
        double y = scene_at(py);
        for (int px = x0; px <= x1; ++px) {
            double x = scene_at(px);
            double nx = (x - cx) / rx;
            double ny = (y - cy) / ry;
            double d = std::sqrt(nx * nx + ny * ny);
            double c = clamp01((1.0 - d) * std::min(rx, ry) * grid.k + 0.5);
            if (y > cy) c = 0.0;
            if (c <= 0.0) continue;
            double groove = std::sin(9.0 * (nx + 0.6 * fractal_noise(nx * 2.5, ny * 2.5, seed, 3, 0.5)) +
                                     7.0 * ny * ny);
            double tone = 0.10 + 0.04 * groove + 0.14 * clamp01(-nx * 0.6 - ny * 0.8) - 0.06 * clamp01(d - 0.75);
            size_t i = at(px, py);
            if (c >= layer.cover[i]) layer.tone[i] = tone;
            layer.cover[i] = std::max(layer.cover[i], c);
        }
    }
}

void add_bubble(std::vector<double>& light, double cx, double cy, double r) {
    if (probed(cx - r - 3, cx + r + 3)) return;
    int x0 = std::max(grid.clip_first, static_cast<int>(std::floor(painted_at(cx - r - 3))));
    int x1 = std::min(grid.clip_end - 1, static_cast<int>(std::floor(painted_at(cx + r + 3))));
    int y0 = std::max(0, static_cast<int>(painted_at(cy - r - 3)));
    int y1 = std::min(grid.height - 1, static_cast<int>(painted_at(cy + r + 3)));
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            double dx = scene_at(px) - cx;
            double dy = scene_at(py) - cy;
            double d = std::sqrt(dx * dx + dy * dy);
            double rim = std::exp(-((d - r) * (d - r)) / 0.7);
            double fill = d < r ? 0.05 : 0.0;
            double hx = dx + 0.4 * r;
            double hy = dy + 0.4 * r;
            double spot = std::exp(-(hx * hx + hy * hy) / (0.12 * r * r + 0.3));
            light[at(px, py)] += 0.26 * rim + fill + 0.38 * spot;
        }
    }
}

void paint_life(std::vector<double>& light) {
    Random random{0x7A1u};

    // A loose school of small fish far off in the haze.
    {
        Layer layer = make_layer();
        for (int f = 0; f < 34; ++f) {
            // A loose band, rising a little to the right.
            double cx = 330.0 + random_range(random, -150.0, 170.0);
            double cy = 210.0 + random_range(random, -55.0, 45.0) + 0.075 * (cx - 330.0);
            double size = random_range(random, 3.0, 5.0);
            double tilt = random_range(random, -0.12, 0.12);
            for (int k = -4; k <= 4; ++k) {
                double u = k / 4.0;
                double r = size * 0.42 * std::sqrt(std::max(0.0, 1.0 - u * u)) + 0.2;
                stamp_disc(layer, cx + u * size, cy + u * size * tilt, r, [](double, double dy, double rr) {
                    return 0.10 - 0.05 * clamp01(dy / (rr + 0.5));
                });
            }
            // Tail fin.
            stamp_segment(layer, cx - size * 1.05, cy, 0.4, cx - size * 1.6, cy - size * 0.45, 0.5, 0.28, 0.0, 5);
            stamp_segment(layer, cx - size * 1.05, cy, 0.4, cx - size * 1.6, cy + size * 0.45, 0.5, 0.28, 0.0, 5);
        }
        composite(light, layer, 0.62);
    }
}

// ---- the sides of a wide canvas ------------------------------------------

// Things painted only at a side: each is drawn from that side's own stream,
// so the middle's things, their numbers and their order stay as they were.
// It is first tried at 1x without painting (so every detail makes the same
// choice) and drawn again from the next numbers until it keeps a pixel clear
// of the middle; then it is painted clipped to its side all the same.
constexpr int left_side = -1;
constexpr int right_side = 1;

template <typename Draw>
void paint_at_side(int side, Random& random, Draw draw) {
    if (grid.first == 0) return;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const Random start = random;
        const Grid painting = grid;
        grid.detail = 1;
        grid.k = 1.0;
        grid.offset = 0.0;
        probe = {true, 1e9, -1e9};
        draw(random);
        probe.active = false;
        grid = painting;
        const bool clear = side == left_side ? probe.high <= -1.0 : probe.low >= W + 1.0;
        if (!clear) continue;
        random = start;
        grid.clip_first = side == left_side ? grid.first : W * grid.detail;
        grid.clip_end = side == left_side ? 0 : grid.end;
        draw(random);
        grid.clip_first = grid.first;
        grid.clip_end = grid.end;
        return;
    }
}

// The scene column `from_border` 1x columns out from the old border at a side.
double side_x(int side, double from_border) { return side == left_side ? -from_border : W + from_border; }

struct SideStreams {
    Random left{0x51DE0001u};
    Random right{0x51DE0002u};
    Random& of(int side) { return side == left_side ? left : right; }
};

void paint_far_weed_at_sides(Layer& layer, SideStreams& streams) {
    // The middle's clumps stand 82 apart from x = 30: carried on past both
    // borders (x = -52, -134 and 686, 768).
    const double from_border[2][2] = {{52.0, 134.0}, {46.0, 128.0}};
    for (int side : {left_side, right_side})
        for (double centre : from_border[side == left_side ? 0 : 1])
            paint_at_side(side, streams.of(side), [&](Random& random) {
                double x = side_x(side, centre) + random_range(random, -25.0, 25.0);
                double height = random_range(random, 50.0, 120.0);
                paint_weed(layer, random, x, floor_line(x) + 3.0, height, 3.5);
            });
}

void paint_coral_at_sides(Layer& layer, SideStreams& streams) {
    paint_at_side(left_side, streams.left, [&](Random& random) {
        double x = side_x(left_side, 78.0) + random_range(random, -15.0, 15.0);
        double y = H - random_range(random, 6.0, 18.0);
        for (int stem = -1; stem <= 1; ++stem) {
            double angle = stem * 0.45 + random_range(random, -0.15, 0.15);
            double length = random_range(random, 14.0, 20.0);
            double radius = random_range(random, 2.8, 3.6);
            paint_branch(layer, random, x + stem * 3.0, y, angle, length, radius, 4, 204);
        }
    });
    paint_at_side(right_side, streams.right, [&](Random& random) {
        double x = side_x(right_side, 76.0) + random_range(random, -10.0, 10.0);
        double size = random_range(random, 50.0, 62.0);
        paint_sea_fan(layer, random, x, H - 6.0, size, 303);
    });
}

void paint_tall_weed_at_sides(Layer& layer, SideStreams& streams) {
    for (int side : {left_side, right_side})
        paint_at_side(side, streams.of(side), [&](Random& random) {
            double x = side_x(side, side == left_side ? 84.0 : 62.0) + random_range(random, -10.0, 10.0);
            double height = (side == left_side ? 230.0 : 270.0) * random_range(random, 0.85, 1.1);
            double width = random_range(random, 5.0, 8.0);
            paint_weed(layer, random, x, H + 4.0, height, width);
        });
}

void paint_bubbles_at_sides(std::vector<double>& light, SideStreams& streams) {
    for (int side : {left_side, right_side}) {
        Random& random = streams.of(side);
        const double sx = side_x(side, side == left_side ? 64.0 : 72.0);
        double y = random_range(random, 410.0, 460.0);
        double phase = random_range(random, 0.0, 2.0 * pi);
        while (y > -8.0) {
            double rise = (H - y) / H;
            paint_at_side(side, random, [&](Random& r) {
                double radius = 1.0 + 2.8 * rise * random_range(r, 0.5, 1.3);
                double x = sx + 6.0 * std::sin(y / 23.0 + phase) + random_range(r, -2.0, 2.0);
                add_bubble(light, x, y, radius);
            });
            y -= random_range(random, 22.0, 70.0) * (0.6 + rise);
        }
        // As many strays for the side's width as the middle has for its own.
        for (int k = 0; k < 14 * painting_side_width / W; ++k)
            paint_at_side(side, random, [&](Random& r) {
                double x = side_x(side, random_range(r, 0.0, painting_side_width));
                double by = random_range(r, 10.0, H - 60.0);
                double radius = random_range(r, 0.9, 2.6);
                add_bubble(light, x, by, radius);
            });
    }
}

// A speck drifting in the water catches the light.
void add_speck(std::vector<double>& light, double x, double y, double amp, double s2) {
    if (probed(x - 3.0, x + 3.0)) return;
    // The 5x5 1x pixels around the speck, in painted pixels.
    int reach = 2 * grid.detail;
    int sy = static_cast<int>(painted_at(y));
    int sx = static_cast<int>(std::floor(painted_at(x)));
    for (int py = std::max(0, sy - reach); py <= std::min(grid.height - 1, sy + reach); ++py) {
        for (int px = std::max(grid.clip_first, sx - reach); px <= std::min(grid.clip_end - 1, sx + reach); ++px) {
            double dx = scene_at(px) - x;
            double dy = scene_at(py) - y;
            light[at(px, py)] += amp * std::exp(-(dx * dx + dy * dy) / s2);
        }
    }
}

void paint_foreground(std::vector<double>& light) {
    Random random{0xC0FFEE01u};
    SideStreams sides;

    // Weed far back, in the haze behind the near rocks.
    {
        Layer layer = make_layer();
        for (int k = 0; k < 8; ++k) {
            double x = 30.0 + k * 82.0 + random_range(random, -25.0, 25.0);
            paint_weed(layer, random, x, floor_line(x) + 3.0, random_range(random, 50.0, 120.0), 3.5);
        }
        paint_far_weed_at_sides(layer, sides);
        composite(light, layer, 0.5);
    }

    // Near rocks stand on the floor between the plants.
    paint_rocks(light, {486.0, 120.0, 1.0 / 92.0, 41, 0.12, 0.42});

    // Coral, then tall weed in front of everything.
    {
        Layer layer = make_layer();
        const double coral_x[] = {70.0, 262.0, 420.0, 585.0};
        for (int k = 0; k < 4; ++k) {
            double x = coral_x[k] + random_range(random, -20.0, 20.0);
            double y = H - random_range(random, 6.0, 18.0);
            // Staghorn coral: several stems fanning out from one foot.
            for (int stem = -1; stem <= 1; ++stem)
                paint_branch(layer, random, x + stem * 3.0, y, stem * 0.45 + random_range(random, -0.15, 0.15),
                             random_range(random, 14.0, 20.0), random_range(random, 2.8, 3.6), 4,
                             static_cast<uint32_t>(200 + k));
        }
        paint_sea_fan(layer, random, 165.0, H - 4.0, 78.0, 301);
        paint_sea_fan(layer, random, 505.0, H - 10.0, 60.0, 302);
        paint_mound(layer, 340.0, H - 2.0, 46.0, 30.0, 401);
        paint_mound(layer, 20.0, H - 1.0, 34.0, 22.0, 402);
        paint_mound(layer, 630.0, H - 2.0, 36.0, 24.0, 403);
        paint_coral_at_sides(layer, sides);
        composite(light, layer, 0.08);
    }
    {
        Layer layer = make_layer();
        // Kept sparse on the left, where the title's window lies, so the
        // text has calm water behind it.
        const double weed_x[] = {4.0, 236.0, 376.0, 458.0, 548.0, 632.0};
        const double weed_height[] = {300.0, 110.0, 200.0, 300.0, 190.0, 240.0};
        for (int k = 0; k < 6; ++k) {
            double x = weed_x[k] + random_range(random, -10.0, 10.0);
            paint_weed(layer, random, x, H + 4.0, weed_height[k] * random_range(random, 0.85, 1.1),
                       random_range(random, 5.0, 8.0));
        }
        paint_tall_weed_at_sides(layer, sides);
        composite(light, layer, 0.04);
    }

    // Bubbles rising to the surface, wobbling as they go: a few streams from
    // the floor and some strays.
    const double stream_x[] = {96.0, 352.0, 590.0};
    for (double sx : stream_x) {
        double y = random_range(random, 410.0, 460.0);
        double phase = random_range(random, 0.0, 2.0 * pi);
        while (y > -8.0) {
            double rise = (H - y) / H;
            double r = 1.0 + 2.8 * rise * random_range(random, 0.5, 1.3);
            add_bubble(light, sx + 6.0 * std::sin(y / 23.0 + phase) + random_range(random, -2.0, 2.0), y, r);
            y -= random_range(random, 22.0, 70.0) * (0.6 + rise);
        }
    }
    for (int k = 0; k < 14; ++k)
        add_bubble(light, random_range(random, 8.0, W - 8.0), random_range(random, 10.0, H - 60.0),
                   random_range(random, 0.9, 2.6));
    paint_bubbles_at_sides(light, sides);

    // Specks drifting in the water catch the light.
    for (int k = 0; k < 1600; ++k) {
        double x = random_range(random, 0.0, W);
        double y = random_range(random, 0.0, H);
        double amp = random_range(random, 0.03, 0.12) * (1.3 - 0.9 * y / H);
        double s2 = random_range(random, 0.25, 1.1);
        add_speck(light, x, y, amp, s2);
    }
    // The same density at the sides.
    for (int side : {left_side, right_side})
        for (int k = 0; k < 1600 * painting_side_width / W; ++k)
            paint_at_side(side, sides.of(side), [&](Random& r) {
                double x = side_x(side, random_range(r, 0.0, painting_side_width));
                double y = random_range(r, 0.0, H);
                double amp = random_range(r, 0.03, 0.12) * (1.3 - 0.9 * y / H);
                double s2 = random_range(r, 0.25, 1.1);
                add_speck(light, x, y, amp, s2);
            });
}

// The light of a canvas `side` 1x columns wider than the scene at each side.
std::vector<double> paint_light(int detail, int side) {
    grid = Grid{};
    grid.detail = detail;
    grid.k = static_cast<double>(detail);
    grid.offset = (detail - 1) * 0.5;
    grid.first = -side * detail;
    grid.end = (W + side) * detail;
    grid.width = grid.end - grid.first;
    grid.height = H * detail;
    grid.clip_first = grid.first;
    grid.clip_end = grid.end;
    std::vector<double> light(size_t(grid.width) * size_t(grid.height), 0.0);
    paint_water(light);
    // Ranges of rock, the farthest palest in the haze.
    paint_rocks(light, {390.0, 250.0, 1.0 / 230.0, 3, 0.78, 0.38});
    paint_rocks(light, {372.0, 190.0, 1.0 / 170.0, 7, 0.58, 0.22});
    paint_life(light);
    paint_rocks(light, {420.0, 130.0, 1.0 / 118.0, 19, 0.34, 0.30});
    paint_floor(light);
    paint_foreground(light);
    // Fine grain everywhere: through the ripple it reads as moving water.
    for (int py = 0; py < grid.height; ++py)
        for (int px = grid.first; px < grid.end; ++px)
            light[at(px, py)] += (fractal_noise(scene_at(px) / 3.0, scene_at(py) / 3.0, 97, 2, 0.5) - 0.5) * 0.04;
    // Keep clear of pure black and white, where the fish would vanish: the
    // darkest tone lands on entry 19 of the ramp.
    for (double& v : light) v = 0.15 + 0.82 * clamp01(v);
    return light;
}

// Floyd-Steinberg on the 128 levels over columns [begin, end) of every row,
// alternating direction per row, with a pinch of noise (hashed at the
// column's distance from `origin`) so the error never settles into regular
// worms.  Error leaving the band is added to the canvas beside it if `spill`
// is set, else dropped.
void dither_band(std::vector<double>& level, std::vector<uint8_t>& pixels, int width, int height, int begin,
                 int end, int origin, bool spill) {
    auto takes = [&](int x) { return (x >= begin && x < end) || (spill && x >= 0 && x < width); };
    for (int y = 0; y < height; ++y) {
        bool forward = (y % 2) == 0;
        for (int k = 0; k < end - begin; ++k) {
            int x = forward ? begin + k : end - 1 - k;
            int i = y * width + x;
            double want = level[i];
            double jitter = (hash_unit(x - origin, y, 1234) - 0.5) * 0.5;
            double q = std::floor(want + 0.5 + jitter);
            q = std::clamp(q, 0.0, 127.0);
            pixels[i] = static_cast<uint8_t>(q);
            double err = want - q;
            int dir = forward ? 1 : -1;
            if (takes(x + dir)) level[i + dir] += err * 7.0 / 16.0;
            if (y + 1 < height) {
                if (takes(x - dir)) level[i + width - dir] += err * 3.0 / 16.0;
                level[i + width] += err * 5.0 / 16.0;
                if (takes(x + dir)) level[i + width + dir] += err * 1.0 / 16.0;
            }
        }
    }
}

}  // namespace

std::vector<double> paint_underwater_light(int detail) { return paint_light(detail, 0); }

std::vector<double> paint_wide_underwater_light(int detail) { return paint_light(detail, painting_side_width); }

std::vector<uint8_t> dither_to_cyan_ramp(const std::vector<double>& light, int width, int height, int side) {
    std::vector<double> level(light.size());
    for (size_t i = 0; i < light.size(); ++i) level[i] = light[i] * 127.0;
    std::vector<uint8_t> pixels(light.size());
    // The middle first, as if it were the whole picture; the error it would
    // have dropped at its borders goes on into the sides, which are dithered
    // after it and never give any back.
    dither_band(level, pixels, width, height, side, width - side, side, true);
    if (side > 0) {
        dither_band(level, pixels, width, height, 0, side, side, false);
        dither_band(level, pixels, width, height, width - side, width, side, false);
    }
    return pixels;
}

std::vector<uint8_t> paint_background(int detail) {
    return dither_to_cyan_ramp(paint_underwater_light(detail), W * detail, H * detail);
}

std::vector<uint8_t> paint_wide_background(int detail) {
    return dither_to_cyan_ramp(paint_wide_underwater_light(detail), wide_painting_width * detail, H * detail,
                               painting_side_width * detail);
}

#include "raster/clip.h"

#include <initializer_list>

#include "raster/filler.h"
#include "raster/raster_state.h"
#include "raster/wrap32.h"

namespace {

// An edge owns copies of both endpoints, so a corner shared by two edges is
// moved independently in each.
struct ClipEdge {
    FillVertex start;
    FillVertex end;
    bool dropped;
};

// Three edges in, at most six after the row pass (twelve endpoints).
constexpr int max_edges = 6;
static_assert(max_clip_corners == 2 * max_edges);

inline int16_t low16(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}

inline int32_t wrapping_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// floor(a * b / 65536) of the exact product, kept to 32 bits.
inline int32_t scaled(int32_t a, int64_t b) { return low32((int64_t{a} * b) >> 16); }

// u and v move by the view-space parameter t (16.16); their difference and
// result are 16-bit.
inline int16_t move_light(int16_t p, int16_t q, int32_t t) {
    const int16_t d = low16(int32_t{q} - p);
    return low16(int32_t{p} - scaled(d, t));
}

// Moves p onto row `row` (towards q).  False when the view-space crossing
// cannot be found: the caller then drops the edge.
bool move_to_row(FillVertex& p, const FillVertex& q, int32_t row) {
    // On the screen: linear, 64-bit products (at detail 1 they stay below
    // 2^31, as the projection keeps corners within 30000 pixels of the
    // centre; at detail 8 they reach 2^37).  The new column lies between
    // the endpoints' columns.
    const int64_t py = p.screen_y;
    const int64_t shift = (int64_t{q.screen_x} - p.screen_x) * (py - row);
    p.screen_x = low32(p.screen_x + shift / (py - q.screen_y));
    p.screen_y = row;

    // In view space: where the edge meets the plane through the eye and the
    // border; the later column pass needs the moved position.
    const int32_t f = raster.projection.focal_length;
    const int32_t k = raster.projection.centre_y - row;
    const int32_t dx = wrapping_sub(q.view_x, p.view_x);
    const int32_t dy = wrapping_sub(q.view_y, p.view_y);
    const int32_t dz = wrapping_sub(q.view_z, p.view_z);
    const int32_t den = low32(int64_t{scaled(dy, f)} + scaled(dz, k));
    if (den == 0) return false;
    const int64_t num = int64_t{p.view_y} * f + int64_t{p.view_z} * k;
    const int32_t t = low32(num / den);
    p.view_x = wrapping_sub(p.view_x, scaled(dx, t));
    p.view_y = wrapping_sub(p.view_y, scaled(dy, t));
    p.view_z = wrapping_sub(p.view_z, scaled(dz, t));
    p.u = move_light(p.u, q.u, t);
    p.v = move_light(p.v, q.v, t);
    return true;
}

// Moves p onto column `column` (towards q); only the screen position, u and
// v change.
bool move_to_column(FillVertex& p, const FillVertex& q, int32_t column) {
    const int64_t px = p.screen_x;
    const int64_t shift = (int64_t{q.screen_y} - p.screen_y) * (px - column);
    p.screen_y = low32(p.screen_y + shift / (px - q.screen_x));
    p.screen_x = column;

    const int32_t f = raster.projection.focal_length;
    const int32_t k = raster.projection.centre_x - column;
    const int32_t dx = wrapping_sub(q.view_x, p.view_x);
    const int32_t dz = wrapping_sub(q.view_z, p.view_z);
    const int32_t den = low32(int64_t{scaled(dx, f)} - scaled(dz, k));
    if (den == 0) return false;
    const int64_t num = int64_t{p.view_x} * f - int64_t{p.view_z} * k;
    const int32_t t = low32(num / den);
    p.u = move_light(p.u, q.u, t);
    p.v = move_light(p.v, q.v, t);
    return true;
}

// One pass against a pair of borders (rows 0 and clip_y_max, or columns 0
// and clip_x_max).
template <bool rows>
void clip_pass(ClipEdge* edges, int count) {
    const int32_t high = rows ? raster.clip_y_max : raster.clip_x_max;
    auto coord = [](const FillVertex& v) -> int32_t { return rows ? v.screen_y : v.screen_x; };
    auto move = [](FillVertex& p, const FillVertex& q, int32_t border) {
        return rows ? move_to_row(p, q, border) : move_to_column(p, q, border);
    };
    for (int i = 0; i < count; ++i) {
        ClipEdge& e = edges[i];
        if (coord(e.start) < 0) {
            if (coord(e.end) < 0 || !move(e.start, e.end, 0)) {
                e.dropped = true;
                continue;
            }
        } else if (coord(e.start) > high) {
            if (coord(e.end) > high || !move(e.start, e.end, high)) {
                e.dropped = true;
                continue;
            }
        }
        if (coord(e.end) < 0) {
            if (!move(e.end, e.start, 0)) e.dropped = true;
        } else if (coord(e.end) > high) {
            if (!move(e.end, e.start, high)) e.dropped = true;
        }
    }
}

inline bool same_position(const FillVertex& a, const FillVertex& b) {
    return a.screen_x == b.screen_x && a.screen_y == b.screen_y;
}

// Endpoints in walk order that belong to kept edges and differ from the
// endpoint walked just before them (a dropped edge's endpoints match nothing).
int gather_survivors(const ClipEdge* edges, int count, FillVertex* out) {
    int n = 0;
    const FillVertex* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        if (edges[i].dropped) {
            previous = nullptr;
            continue;
        }
        for (const FillVertex* point : {&edges[i].start, &edges[i].end}) {
            if (previous == nullptr || !same_position(*point, *previous)) out[n++] = *point;
            previous = point;
        }
    }
    return n;
}

}  // namespace

int clip_corners(const FillTriangle& triangle, FillVertex* corners) {
    ClipEdge first[3];
    for (int i = 0; i < 3; ++i) first[i] = ClipEdge{triangle.vertex[i], triangle.vertex[(i + 1) % 3], false};
    clip_pass<true>(first, 3);

    int n = gather_survivors(first, 3, corners);
    if (n == 0) return 0;

    ClipEdge second[max_edges];
    int edge_count = 0;
    for (int i = 0; i + 1 < n; ++i) second[edge_count++] = ClipEdge{corners[i], corners[i + 1], false};
    if (!same_position(corners[n - 1], corners[0])) second[edge_count++] = ClipEdge{corners[n - 1], corners[0], false};
    if (edge_count == 0) return 0;
    clip_pass<false>(second, edge_count);

    n = gather_survivors(second, edge_count, corners);
    if (n > 0 && same_position(corners[0], corners[n - 1])) --n;
    return n < 3 ? 0 : n;
}

void clip_to_window(const FillTriangle& triangle, const uint8_t* shade) {
    FillVertex corners[max_clip_corners];
    const int n = clip_corners(triangle, corners);

    FillTriangle fan;
    fan.map = triangle.map;
    fan.pitch = triangle.pitch;
    fan.vertex[0] = corners[0];
    for (int i = 1; i + 1 < n; ++i) {
        fan.vertex[1] = corners[i];
        fan.vertex[2] = corners[i + 1];
        fill_shaded_triangle(fan, shade);
    }
}

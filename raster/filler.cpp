#include "raster/filler.h"

#include "assets/light_tables.h"
#include "raster/clip.h"
#include "raster/raster_state.h"
#include "raster/wrap32.h"

namespace {

// Light-map reads are checked against the whole run of both maps; anything
// outside reads as light level 0.
constexpr int64_t light_maps_size = sizeof assets.light_maps;

// Per-row advance of an edge's column, 8.8.
int32_t edge_step(const FillVertex& from, const FillVertex& to) {
    const int64_t dy = to.screen_y - from.screen_y;
    return low32((int64_t{to.screen_x} - from.screen_x) * 256 / dy);
}

// Light-map position following the left edge: s is 24.8 relative to the map
// (integer part v * pitch + u), vf the 16-bit fraction of v carried apart.
struct LightWalk {
    int32_t s;
    uint32_t vf;
    int32_t ds;
    uint32_t dvf;
};

LightWalk light_walk(const FillVertex& from, const FillVertex& to, int32_t pitch) {
    const int64_t dy = to.screen_y - from.screen_y;
    // The start counts u and v as unsigned 16-bit values; the sum wraps.
    const uint32_t start =
        (uint32_t{static_cast<uint16_t>(from.v)} * static_cast<uint32_t>(pitch) + static_cast<uint16_t>(from.u)) *
            256u +
        128u;
    const int64_t du_row = (int64_t{to.u} - from.u) * 256 / dy;
    const int64_t dv_row = (int64_t{to.v} - from.v) * 65536 / dy;
    LightWalk walk;
    walk.s = static_cast<int32_t>(start);
    walk.vf = 32768;
    walk.ds = low32(du_row + (dv_row >> 16) * pitch * 256);
    walk.dvf = static_cast<uint32_t>(dv_row & 0xFFFF);
    return walk;
}

struct TriangleSetup {
    const uint8_t* shade;
    uint8_t* frame;
    int64_t map_offset;  // map - light_maps
    int32_t row_step;    // pitch * 256: one light-map row in 24.8
    int32_t width;       // w: texel_offsets[0 .. w-1] belong to this triangle
    int32_t offset_min;  // over texel_offsets[0 .. w-1]
    int32_t offset_max;
};

void draw_span(const TriangleSetup& tri, uint8_t* dst, int32_t n, int32_t s) {
    const uint8_t* shade = tri.shade;
    const int64_t base = tri.map_offset + (s >> 8);
    if (n <= tri.width && base + tri.offset_min >= 0 && base + tri.offset_max < light_maps_size) {
        // Every read of this span lies inside the maps (texel_offsets[0] is 0,
        // so base itself does too).
        const uint8_t* map = assets.light_maps + base;
        for (int32_t p = 0; p < n; ++p) dst[p] = shade[(map[raster.scratch.texel_offsets[p]] << 8) | dst[p]];
        return;
    }
    for (int32_t p = 0; p < n; ++p) {
        const int64_t index = base + raster.scratch.texel_offsets[p];
        const uint32_t light = (index >= 0 && index < light_maps_size) ? assets.light_maps[index] : 0;
        dst[p] = shade[(light << 8) | dst[p]];
    }
}

// Rows first_row .. end_row - 1 between a left edge (l, with the light-map
// walk) and a right edge (r); both advance once per row.
void draw_rows(const TriangleSetup& tri, int32_t first_row, int32_t end_row, int32_t& l, int32_t dl, int32_t& r,
               int32_t dr, LightWalk& walk) {
    const size_t width = static_cast<size_t>(raster.screen_width);
    uint8_t* row = tri.frame + static_cast<size_t>(first_row) * width;
    for (int32_t y = first_row; y < end_row; ++y, row += width) {
        const int32_t left = l >> 8;
        const int32_t n = (r >> 8) - left - 1;
        if (n >= 1) draw_span(tri, row + left, n, walk.s);
        walk.s = low32(int64_t{walk.s} + walk.ds);
        walk.vf += walk.dvf;
        if (walk.vf >= 65536) {
            walk.vf -= 65536;
            walk.s = low32(int64_t{walk.s} + tri.row_step);
        }
        l += dl;
        r += dr;
    }
}

bool inside_window(const FillVertex& c) {
    return c.screen_x >= 0 && c.screen_x <= raster.screen_width && c.screen_y >= 0 &&
           c.screen_y <= raster.screen_height;
}

}  // namespace

void fill_shaded_polygon(const FillTriangle& triangle, const uint8_t* shade) { clip_to_window(triangle, shade); }

void fill_shaded_triangle(const FillTriangle& triangle, const uint8_t* shade) {
    const FillVertex* c = triangle.vertex;
    // The clipper only hands on corners inside the window; anything else
    // would write outside the draw buffer.
    if (!inside_window(c[0]) || !inside_window(c[1]) || !inside_window(c[2])) return;

    // Top corner: smallest row, then smallest column, then first received.
    int top = 0;
    for (int i = 1; i < 3; ++i) {
        if (c[i].screen_y < c[top].screen_y || (c[i].screen_y == c[top].screen_y && c[i].screen_x < c[top].screen_x))
            top = i;
    }
    const FillVertex& t = c[top];
    const FillVertex& p1 = c[(top + 1) % 3];
    const FillVertex& p2 = c[(top + 2) % 3];
    const bool middle_left = p1.screen_y <= p2.screen_y;
    const FillVertex& m = middle_left ? p1 : p2;  // middle corner
    const FillVertex& z = middle_left ? p2 : p1;  // bottom corner
    if (z.screen_y == t.screen_y) return;

    // Pixels of the middle row from the middle corner to the long edge, both
    // ends counted; not positive when the corners run clockwise.
    const int64_t h = z.screen_y - t.screen_y;
    const int64_t mid = m.screen_y - t.screen_y;
    int64_t w;
    if (middle_left) {
        const int64_t q = 2 * (int64_t{z.screen_x} - t.screen_x) * mid / h;
        w = t.screen_x + ((q + 1) >> 1) - m.screen_x + 1;
    } else {
        const int64_t q = 2 * (int64_t{t.screen_x} - z.screen_x) * mid / h;
        w = m.screen_x - t.screen_x + ((q + 1) >> 1) + 1;
    }
    if (w <= 0) return;

    // Light-map step per pixel along a row, the same on every row.
    const int64_t u_long = t.u + (int64_t{z.u} - t.u) * mid / h;
    const int64_t v_long = t.v + (int64_t{z.v} - t.v) * mid / h;
    const int64_t du = middle_left ? u_long - m.u : m.u - u_long;
    const int64_t dv = middle_left ? v_long - m.v : m.v - v_long;
    const int64_t su = du * 256 / w;    // 8.8
    const int64_t sv = dv * 65536 / w;  // 16.16
    const int32_t pitch = triangle.pitch;
    const int32_t row_step = pitch * 256;

    const uint32_t step = static_cast<uint32_t>(low32(su + (sv >> 16) * row_step));
    const uint32_t frac = static_cast<uint32_t>(sv & 0xFFFF);
    uint32_t acc = 128;
    uint32_t vacc = 32768;
    int32_t offset_min = 0;
    int32_t offset_max = 0;
    for (int64_t p = 0; p < w; ++p) {
        const int32_t offset = static_cast<int32_t>(acc) >> 8;
        raster.scratch.texel_offsets[p] = offset;
        offset_min = offset < offset_min ? offset : offset_min;
        offset_max = offset > offset_max ? offset : offset_max;
        acc += step;
        vacc += frac;
        if (vacc >= 65536) {
            vacc -= 65536;
            acc += static_cast<uint32_t>(row_step);
        }
    }

    TriangleSetup tri;
    tri.shade = shade;
    tri.frame = raster.frame_buffers[0];
    tri.map_offset = triangle.map - assets.light_maps;
    tri.row_step = row_step;
    tri.width = static_cast<int32_t>(w);
    tri.offset_min = offset_min;
    tri.offset_max = offset_max;

    int32_t l;
    int32_t r;
    int32_t dl;
    int32_t dr;
    LightWalk walk;
    if (middle_left) {
        // The long edge on the right runs from top to bottom.
        r = (t.screen_x + 1) * 256 + 128;
        dr = edge_step(t, z);
        if (m.screen_y > t.screen_y) {
            l = t.screen_x * 256 + 128;
            dl = edge_step(t, m);
            walk = light_walk(t, m, pitch);
            draw_rows(tri, t.screen_y, m.screen_y, l, dl, r, dr, walk);
        }
        if (z.screen_y > m.screen_y) {
            l = m.screen_x * 256 + 128;
            dl = edge_step(m, z);
            walk = light_walk(m, z, pitch);
            draw_rows(tri, m.screen_y, z.screen_y, l, dl, r, dr, walk);
        }
    } else {
        // The long edge on the left, and the light-map walk with it.
        l = t.screen_x * 256 + 128;
        dl = edge_step(t, z);
        walk = light_walk(t, z, pitch);
        if (m.screen_y > t.screen_y) {
            r = (t.screen_x + 1) * 256 + 128;
            dr = edge_step(t, m);
            draw_rows(tri, t.screen_y, m.screen_y, l, dl, r, dr, walk);
        }
        r = (m.screen_x + 1) * 256 + 128;
        dr = edge_step(m, z);
        draw_rows(tri, m.screen_y, z.screen_y, l, dl, r, dr, walk);
    }
}

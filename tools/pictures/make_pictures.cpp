// Makes the program's two pictures: the underwater background and the title
// font sheet, packed as data/background.pak and data/font.pak, plus PNG
// previews for the README and docs/, and the program's icon in DATA_DIR/icons.  For
// the sharper details it paints the background at 2, 3 and 4 times the size
// and renders the font at 2 to 8 times, packed as DATA_DIR/detail/
// background_K.pak and font_K.pak.  The output is the same, byte for byte,
// on every run.
//
//   make_pictures [--font FILE] [--no-detail] DATA_DIR [DOCS_DIR]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/detail_pictures.h"
#include "assets/packed_image.h"
#include "tools/pictures/background_painter.h"
#include "tools/pictures/font_renderer.h"
#include "tools/pictures/icon_maker.h"
#include "tools/pictures/picture_palette.h"
#include "tools/pictures/png_writer.h"
#include "tools/pictures/title_preview.h"

#ifndef TALUVERN_DEFAULT_FONT
#define TALUVERN_DEFAULT_FONT "DejaVuSansMono-Bold.ttf"
#endif

namespace {

// Header, palette, pixels: the layout the program unpacks.
std::vector<uint8_t> unpacked_picture(int width, int height, const uint8_t* palette, const std::vector<uint8_t>& pixels) {
    // The header is copied in as the raw bytes of ImageHeader. The palette and the pixels are then
    // placed at the fixed offsets the program reads them from.
    ImageHeader header = make_image_header(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    std::vector<uint8_t> image(image_pixel_offset + pixels.size());
    std::memcpy(image.data(), &header, sizeof header);
    std::memcpy(image.data() + image_palette_offset, palette, palette_bytes);
    std::memcpy(image.data() + image_pixel_offset, pixels.data(), pixels.size());
    return image;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test means a failure while flushing the buffered bytes also makes the
    // function return false.
    out.close();
    return static_cast<bool>(out);
}

// Packs and proves the blob unpacks to the same bytes before writing it.
bool write_packed(const std::string& path, const std::vector<uint8_t>& image) {
    // Round trip: the packed bytes are unpacked with the expected size and compared with the
    // original. This catches a packer fault before a bad file is written.
    std::vector<uint8_t> packed = pack_image(image.data(), image.size());
    std::vector<uint8_t> check;
    UnpackResult result = unpack_image(PackedImage{packed.data(), packed.size()}, image.size(), check);
    // The message also prints when unpacking reports ok but the bytes differ; in that case the
    // result text reads as success.
    if (result != UnpackResult::ok || check != image) {
        std::fprintf(stderr, "make_pictures: %s does not unpack to the picture (%s)\n", path.c_str(),
                     unpack_result_text(result));
        return false;
    }
    if (!write_file(path, packed)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s: %zu bytes, unpacks to %zu\n", path.c_str(), packed.size(), image.size());
    return true;
}

// The write has already run by the time this is called. This only reports a failure and passes the
// result on.
bool write_preview(const std::string& path, bool ok) {
    if (!ok) std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    return ok;
}

// Exit code 2 means bad arguments; the other failures return 1.
int usage() {
    std::fprintf(stderr, "usage: make_pictures [--font FILE] [--no-detail] DATA_DIR [DOCS_DIR]\n");
    return 2;
}

// The same place of the background at detail 1 (each pixel drawn as a 4x4
// block) and at detail 4, side by side with a dark gap between them.
constexpr int compare_left = 300;  // 1x pixels: bubbles and the far school of fish
constexpr int compare_top = 136;
constexpr int compare_width = 88;
constexpr int compare_height = 88;
constexpr int compare_detail = 4;
constexpr int compare_gap = 8;

std::vector<uint8_t> detail_comparison(const std::vector<uint8_t>& background_1x,
                                       const std::vector<uint8_t>& background_k) {
    // With 88 columns at detail 4, each half is 352 pixels wide, so the picture is 712 x 352. The
    // left half repeats every 1x pixel as a 4x4 block.
    const int side = compare_width * compare_detail;
    const int width = 2 * side + compare_gap;
    const int height = compare_height * compare_detail;
    std::vector<uint8_t> picture(size_t(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < side; ++x) {
            picture[size_t(y) * width + x] =
                background_1x[size_t(compare_top + y / compare_detail) * painting_width + compare_left +
                              x / compare_detail];
            // The detail-4 painting has rows of 2560 pixels. This half therefore reads rows 544..
            // and columns 1200.., the same place as the 1x crop at 136, 300.
            picture[size_t(y) * width + side + compare_gap + x] =
                background_k[size_t(compare_top * compare_detail + y) * painting_width * compare_detail +
                             compare_left * compare_detail + x];
        }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    std::string font_path = TALUVERN_DEFAULT_FONT;
    std::vector<std::string> dirs;
    bool details = true;
    // Options and directories may come in any order. --font takes the next argument, and every
    // other argument is a directory. The first directory is DATA_DIR and the optional second is
    // DOCS_DIR.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--font") == 0) {
            // A --font with nothing after it is a usage error.
            if (++i == argc) return usage();
            font_path = argv[i];
        } else if (std::strcmp(argv[i], "--no-detail") == 0) {
            details = false;
        } else {
            dirs.emplace_back(argv[i]);
        }
    }
    if (dirs.empty() || dirs.size() > 2) return usage();

    uint8_t palette[palette_bytes];
    make_picture_palette(palette);

    // The 1x background and 1x sheet feed the packs, the icons and the previews, so both are made
    // before anything is written.
    std::vector<uint8_t> background = paint_background();
    std::vector<uint8_t> sheet;
    std::string error;
    if (!render_font_sheet(font_path, sheet, error)) {
        std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
        return 1;
    }

    // The || short-circuits, so font.pak is not written if background.pak fails.
    if (!write_packed(dirs[0] + "/background.pak",
                      unpacked_picture(painting_width, painting_height, palette, background)) ||
        !write_packed(dirs[0] + "/font.pak", unpacked_picture(sheet_width, sheet_height, palette, sheet)))
        return 1;
    if (!write_icons(dirs[0] + "/icons", background, sheet, palette)) return 1;

    std::vector<uint8_t> background_compared;
    if (details) {
        const std::string detail_dir = dirs[0] + "/detail";
        std::error_code made;
        std::filesystem::create_directories(detail_dir, made);
        // Fonts are rendered at every detail from 2 to max_detail. Backgrounds are painted only up
        // to painted_detail_limit.
        for (int detail = 2; detail <= max_detail; ++detail) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "_%d.pak", detail);
            if (detail <= painted_detail_limit) {
                std::vector<uint8_t> painted = paint_background(detail);
                if (!write_packed(detail_dir + "/background" + suffix,
                                  unpacked_picture(painting_width * detail, painting_height * detail, palette, painted)))
                    return 1;
                // The detail-4 painting is moved out only after it has been packed. If
                // painted_detail_limit is below 4, or --no-detail is given, it stays empty and the
                // comparison preview is skipped.
                if (detail == compare_detail) background_compared = std::move(painted);
            }
            std::vector<uint8_t> detail_sheet;
            if (!render_font_sheet(font_path, detail_sheet, error, detail)) {
                std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
                return 1;
            }
            if (!write_packed(detail_dir + "/font" + suffix,
                              unpacked_picture(sheet_width * detail, sheet_height * detail, palette, detail_sheet)))
                return 1;
        }
    }

    // The PNG previews are written only when DOCS_DIR is given.
    if (dirs.size() == 2) {
        const std::string& docs = dirs[1];
        bool ok = write_preview(docs + "/background.png",
                                write_indexed_png(docs + "/background.png", background.data(), painting_width,
                                                  painting_height, palette, 1, 1));
        // Each write comes before && ok, so every preview is still tried after an earlier one
        // fails. The exit code reports the failure only once all have been tried.
        ok = write_preview(docs + "/font.png", write_indexed_png(docs + "/font.png", sheet.data(), sheet_width,
                                                                 sheet_height, palette, 2, 2)) && ok;
        if (!background_compared.empty()) {
            std::vector<uint8_t> compared = detail_comparison(background, background_compared);
            ok = write_preview(docs + "/background_detail.png",
                               write_indexed_png(docs + "/background_detail.png", compared.data(),
                                                 2 * compare_width * compare_detail + compare_gap,
                                                 compare_height * compare_detail, palette, 1, 1)) && ok;
        }
        // The title preview is RGB, not indexed, and covers preview_columns x preview_rows frames.
        std::vector<uint8_t> title = make_title_preview(background, sheet, palette);
        ok = write_preview(docs + "/title.png",
                           write_rgb_png(docs + "/title.png", title, preview_frame_width * preview_columns,
                                         preview_frame_height * preview_rows)) && ok;
        if (!ok) return 1;
    }
    return 0;
}

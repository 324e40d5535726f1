// fontbake FONT.ttf PIXELS OUT.png [--cyrillic] [--max-width N]
//
// Bakes a TrueType font with FreeType into a glyph sheet (OUT.png, white
// glyphs whose alpha is their coverage) and the metrics file the engine reads
// beside it (OUT.fh). The character set is Latin (32-126 and 160-255 with the
// accented letters), some typographic punctuation, and with --cyrillic the
// Russian alphabet at its Unicode codes. Output is deterministic for a given
// FreeType build.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "tools/fontbake/font_sheet.h"

namespace {

bool WritePng(const std::string &path, const std::vector<uint8_t> &rgba, int w, int h) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rgba.data() + static_cast<size_t>(y) * w * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: fontbake FONT.ttf PIXELS OUT.png [--cyrillic] [--max-width N]\n");
        return 2;
    }
    const char *fontPath = argv[1];
    const int pixels = std::atoi(argv[2]);
    const std::string out = argv[3];
    bool cyrillic = false;
    int maxWidth = 512;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cyrillic") == 0) {
            cyrillic = true;
        } else if (std::strcmp(argv[i], "--max-width") == 0 && i + 1 < argc) {
            maxWidth = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "fontbake: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (pixels < 4 || pixels > 256 || maxWidth < 16) {
        std::fprintf(stderr, "fontbake: a size of 4 to 256 pixels and a width of 16 or more\n");
        return 2;
    }
    if (out.size() < 5 || out.compare(out.size() - 4, 4, ".png") != 0) {
        std::fprintf(stderr, "fontbake: the output must be a .png file\n");
        return 2;
    }

    sBakedFont font;
    int missing = 0;
    if (!fontBake(fontPath, pixels, cyrillic, font, &missing)) {
        std::fprintf(stderr, "fontbake: cannot open %s at %d pixels\n", fontPath, pixels);
        return 1;
    }
    fontLayoutSheet(font, maxWidth);
    const std::string fh = out.substr(0, out.size() - 3) + "fh";
    if (!WritePng(out, fontRenderSheet(font), font.sheetWidth, font.sheetHeight)) {
        std::fprintf(stderr, "fontbake: cannot write %s\n", out.c_str());
        return 1;
    }
    const std::string text = fontMetricsText(font);
    FILE *f = std::fopen(fh.c_str(), "wb");
    bool written = f != nullptr;
    if (f) {
        written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        written = std::fclose(f) == 0 && written;
    }
    if (!written) {
        std::fprintf(stderr, "fontbake: cannot write %s\n", fh.c_str());
        return 1;
    }
    if (missing > 0)
        std::fprintf(stderr, "fontbake: %s has no glyph for %d of the characters\n", fontPath,
                     missing);
    return 0;
}

// artgen: draws the game's pictures from the sources in content/art.
//
//   artgen build SOURCE_DIR GAME_DIR   draws every picture into GAME_DIR
//   artgen list SOURCE_DIR             prints the files a build writes
//
// SOURCE_DIR holds "palette.ini" ([palette]: colour name = "#rrggbb") and
// recipe files (every other *.ini). Each section of a recipe file is one
// picture:
//   recipe    a cairo recipe (worker, barn, tree, stone, bonus, icon, dot,
//             appicon, board) or "svg"
//   out       the file under GAME_DIR; "%s" stands for the variant; a name
//             ending in ".jpg" is written as an opaque JPEG, else RGBA PNG
//   variants  names drawn one file each (directions, stages, states)
//   width, height, frames   of one frame; frames are bands one under another
//   source    (svg) the SVG file under SOURCE_DIR, "%s" for the variant;
//             "${name}" in it is replaced by a "set.<variant>.<name>" or
//             "set.<name>" key of the section, else by the palette colour
//   any other key is a parameter of the recipe
// The same sources give the same bytes on every run: no time stamps, fixed
// fonts, no random numbers but fixed seeds.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// After <cstdio>, which jpeglib.h needs.
#include <cairo.h>
#include <jpeglib.h>
#include <librsvg/rsvg.h>

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/platform/draw/png_file.h"
#include "tools/artgen/art_recipe.h"

namespace fs = std::filesystem;

// The font cache that librsvg's text layout fills through fontconfig is kept
// by the library until the process ends: not ours to free.
extern "C" const char *__lsan_default_suppressions() {
    // LeakSanitizer calls a function of this name at start-up and takes one suppression per line
    // from it. In a build without the sanitizer the function has no effect.
    return "leak:libfontconfig.so\n";
}

// ---- palette and sections ----

bool artParseHex(const std::string &hex, sArtRgb *out) {
    // Exactly "#" and six digits, in either case. *out is written after the last digit has been
    // checked, so a failure leaves it untouched.
    if (hex.size() != 7 || hex[0] != '#') {
        return false;
    }
    unsigned v = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = hex[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) {
            return false;
        }
        // The digits go in from the left, so red ends up in the top byte: "#ff8000" gives 1.0, 128
        // / 255 = 0.502 and 0.
        v = v * 16 + unsigned(d);
    }
    out->r = ((v >> 16) & 255) / 255.0;
    out->g = ((v >> 8) & 255) / 255.0;
    out->b = (v & 255) / 255.0;
    return true;
}

bool CArtPalette::Set(const std::string &name, const std::string &hex) {
    // Parsed into a local first, so a bad value does not disturb a colour already stored under the
    // name. A good value replaces it.
    sArtRgb c;
    if (!artParseHex(hex, &c)) {
        return false;
    }
    colours_[name] = c;
    return true;
}

// Looks for a palette name first and then reads the text as "#rrggbb", so a recipe parameter may
// hold either.
sArtRgb CArtPalette::Get(const std::string &name) const {
    auto it = colours_.find(name);
    if (it != colours_.end()) {
        return it->second;
    }
    sArtRgb c;
    if (artParseHex(name, &c)) {
        return c;
    }
    const std::string message = "no palette colour \"" + name + "\"";
    // Recipes ask for the same colour many times per frame, so a missing name is recorded once.
    // main reads the list after the drawing.
    if (std::find(errors_.begin(), errors_.end(), message) == errors_.end()) {
        errors_.push_back(message);
    }
    return {1, 0, 1};
}

// Text that is no palette name comes back unchanged, so a "set." key can carry a number or a word
// as well as a colour.
std::string CArtPalette::Hex(const std::string &nameOrText) const {
    auto it = colours_.find(nameOrText);
    if (it == colours_.end()) {
        return nameOrText;
    }
    // Seven characters and the closing zero. Stored channels are n / 255 with n from 0 to 255, so
    // rounding restores n and two digits are enough.
    char buf[8];
    std::snprintf(buf, sizeof(buf), "#%02x%02x%02x", int(std::lround(it->second.r * 255)),
                  int(std::lround(it->second.g * 255)), int(std::lround(it->second.b * 255)));
    return buf;
}

const std::string *sArtSection::Find(const std::string &key) const {
    // The first of several equal keys wins. The pointer leads into keys and is valid until that
    // list changes.
    for (const auto &kv : keys) {
        if (kv.first == key) {
            return &kv.second;
        }
    }
    return nullptr;
}

std::string sArtSection::Get(const std::string &key, const std::string &fallback) const {
    const std::string *v = Find(key);
    return v ? *v : fallback;
}

double sArtSection::Number(const std::string &key, double fallback) const {
    const std::string *v = Find(key);
    // An empty value counts as missing here, whereas Get returns it as an empty string.
    return v && !v->empty() ? double(iniParseFloat(v->c_str())) : fallback;
}

std::vector<std::string> sArtSection::Variants() const {
    std::vector<std::string> out;
    std::string word;
    // The added space ends the last word, so the loop needs no extra step after it. Words are kept
    // when not empty: "s, se" gives two names although a comma and a space stand between them.
    for (char c : Get("variants") + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!word.empty()) {
                out.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (out.empty()) {
        // One empty name makes a section without variants go through the loops of its callers
        // once.
        out.emplace_back();
    }
    return out;
}

namespace {

// Passed through the untyped context pointer of iniVisit. The list belongs to the caller of
// ReadSections, and file is kept in each section for error messages.
struct sReadState {
    std::vector<sArtSection> *sections;
    std::string file;
};

void Collect(void *context, const char *name, const char *value) {
    auto *s = static_cast<sReadState *>(context);
    // A null value announces a new section. The keys after it go to the section added last, and
    // keys before the first section are dropped.
    if (value == nullptr) {
        s->sections->push_back({s->file, name, {}});
    } else if (!s->sections->empty()) {
        s->sections->back().keys.emplace_back(name, value);
    }
}

bool ReadSections(const fs::path &file, std::vector<sArtSection> *out) {
    const std::string name = file.string();
    if (!fileExists(sFilePath(name.c_str()))) {
        return false;
    }
    sReadState state{out, file.filename().string()};
    // Sections are added behind those already in *out, which lets LoadSources collect several
    // files in one list. What was read before a failure stays there.
    iniVisit(sFilePath(name.c_str()), Collect, &state);
    return !iniIsBroken(sFilePath(name.c_str()));
}

std::string Substitute(const std::string &text, const std::string &variant) {
    std::string out = text;
    // Replaces the first "%s" and no later one; text without it is returned as it is.
    const size_t at = out.find("%s");
    if (at != std::string::npos) {
        out.replace(at, 2, variant);
    }
    return out;
}

// ---- output ----

// Cairo keeps premultiplied ARGB; the files take straight alpha.
std::vector<uint32_t> StraightArgb(cairo_surface_t *surface, int w, int h) {
    // Cairo may hold back drawing, so the surface has to be flushed before its memory is read.
    cairo_surface_flush(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        // The stride counts bytes and may be larger than w * 4, so rows are found through it and
        // not by a running pixel index. The result has no such padding.
        const auto *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t r = (p >> 16) & 255;
            uint32_t g = (p >> 8) & 255;
            uint32_t b = p & 255;
            // Handled apart because the division below needs an alpha above zero.
            if (a == 0) {
                r = g = b = 0;
            } else if (a < 255) {
                // Divides by alpha with rounding: a stored 64 at alpha 128 gives (16320 + 64) /
                // 128 = 128. The upper limit stops a rounded value from spilling into the next
                // channel.
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            out[size_t(y) * size_t(w) + size_t(x)] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return out;
}

bool WriteJpeg(const std::string &path, const std::vector<uint32_t> &argb, int w, int h) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error handler must be in place before the compressor is created, since creating it can
    // already report an error.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above, and they overwrite the quality, so this
    // call belongs between the two.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 92, TRUE);
    c.write_JFIF_header = TRUE;
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which makes it the loop's counter.
    while (c.next_scanline < c.image_height) {
        const uint32_t *src = &argb[size_t(c.next_scanline) * size_t(w)];
        for (int x = 0; x < w; ++x) {
            // Opaque: whatever the drawing leaves uncovered comes out black.
            const uint32_t p = src[x];
            const uint32_t a = p >> 24;
            // Multiplying by alpha lays the straight colour over black: 200 at alpha 128 becomes
            // 100.
            row[size_t(x) * 3 + 0] = static_cast<unsigned char>(((p >> 16) & 255) * a / 255);
            row[size_t(x) * 3 + 1] = static_cast<unsigned char>(((p >> 8) & 255) * a / 255);
            row[size_t(x) * 3 + 2] = static_cast<unsigned char>((p & 255) * a / 255);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The error flag is read while the file is still open. fclose stands first in the next line so
    // that it runs in either case, and its own result counts because buffered data may fail to be
    // written then.
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

bool EndsWith(const std::string &s, const char *tail) {
    const size_t n = std::strlen(tail);
    // The length is compared first; otherwise the unsigned subtraction would wrap round for a
    // short string.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool WritePicture(const fs::path &path, cairo_surface_t *surface, int w, int h,
                  std::string *error) {
    std::error_code ec;
    // The result in ec is not looked at: if the directory is missing afterwards, writing the file
    // fails and reports it.
    fs::create_directories(path.parent_path(), ec);
    const std::vector<uint32_t> argb = StraightArgb(surface, w, h);
    const std::string name = path.string();
    std::string lower = name;
    // Lower case serves the test for ".jpg" alone; the file keeps the name as given.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const bool ok = EndsWith(lower, ".jpg")
                        ? WriteJpeg(name, argb, w, h)
                        : drawWritePng(name.c_str(), argb.data(), w, h, w, true);
    if (!ok) {
        *error = "cannot write " + name;
    }
    return ok;
}

// ---- one picture ----

struct sContext {
    fs::path sourceDir;
    fs::path gameDir;
    CArtPalette palette;
};

bool RenderSvg(const sContext &ctx, const sArtSection &s, const std::string &variant, cairo_t *cr,
               int w, int h, std::string *error) {
    const fs::path source = ctx.sourceDir / Substitute(s.Get("source"), variant);
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        *error = "cannot read " + source.string();
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    // ${name}: the variant's own setting, then the section's, then the palette.
    std::string out;
    // The branches move i on themselves. Inserted values go straight to out and are not searched
    // again, so a "${" within a value stays as it is, as does a lone "$".
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "${") == 0) {
            const size_t end = text.find('}', i + 2);
            if (end == std::string::npos) {
                *error = source.string() + ": unclosed ${";
                return false;
            }
            const std::string name = text.substr(i + 2, end - i - 2);
            const std::string *v = s.Find("set." + variant + "." + name);
            if (!v) {
                v = s.Find("set." + name);
            }
            if (v) {
                // Hex turns a palette name in the setting into its colour, so a section can point
                // to a colour by name.
                out += ctx.palette.Hex(*v);
            } else if (name == "variant") {
                out += variant;
            } else if (ctx.palette.Has(name)) {
                out += ctx.palette.Hex(name);
            } else {
                *error = source.string() + ": nothing sets ${" + name + "}";
                return false;
            }
            i = end + 1;
        } else {
            out += text[i++];
        }
    }
    // Must start as null, as GLib requires of an error that a call may fill in. The same variable
    // serves the rendering below, which is reached when the load has succeeded.
    GError *gerror = nullptr;
    RsvgHandle *handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8 *>(out.data()),
                                                   out.size(), &gerror);
    if (!handle) {
        *error = source.string() + ": " + (gerror ? gerror->message : "not an SVG");
        if (gerror) {
            g_error_free(gerror);
        }
        return false;
    }
    // Fixes how units such as mm or pt become pixels, at 96 to the inch.
    rsvg_handle_set_dpi(handle, 96.0);
    const RsvgRectangle viewport{0, 0, double(w), double(h)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror) != 0;
    if (!ok) {
        *error = source.string() + ": " + (gerror ? gerror->message : "cannot render");
        if (gerror) {
            g_error_free(gerror);
        }
    }
    g_object_unref(handle);
    return ok;
}

bool DrawSection(const sContext &ctx, const sArtSection &s, std::vector<std::string> *errors) {
    const std::string kind = s.Get("recipe");
    const sArtRecipe *recipe = artFindRecipe(kind);
    const std::string where = s.file + ": [" + s.name + "]";
    // "svg" has no entry in the table, so a null recipe is an error for other names; below, null
    // means SVG.
    if (kind != "svg" && recipe == nullptr) {
        errors->push_back(where + " recipe: unknown recipe \"" + kind + "\"");
        return false;
    }
    if (s.Get("out").empty()) {
        errors->push_back(where + " out: no output file");
        return false;
    }
    // A recipe brings its own default size, while an SVG section has none and must set width and
    // height to pass the check below.
    const int w = int(s.Number("width", recipe ? recipe->width : 0));
    const int h = int(s.Number("height", recipe ? recipe->height : 0));
    const int frames = int(s.Number("frames", recipe ? recipe->frames : 1));
    // The height limit applies to the whole strip: 8 worker frames of 72 pixels make 576.
    if (w <= 0 || h <= 0 || frames <= 0 || w > 4096 || h * frames > 8192) {
        errors->push_back(where + " width: the picture needs a size (1..4096 x 1..8192)");
        return false;
    }
    bool ok = true;
    for (const std::string &variant : s.Variants()) {
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h * frames);
        cairo_t *cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
        std::string error;
        if (recipe) {
            sArtJob job{&s, &ctx.palette, variant, w, h, frames};
            for (int f = 0; f < frames; ++f) {
                cairo_save(cr);
                // Moves the origin so that a recipe can draw from (0, 0): frame 3 of height 72
                // starts at row 216. The clip keeps outlines and glows out of the neighbouring
                // frames, and the restore undoes both, so the shifts do not add up.
                cairo_translate(cr, 0, double(f) * h);
                cairo_rectangle(cr, 0, 0, w, h);
                cairo_clip(cr);
                recipe->draw(cr, job, f);
                cairo_restore(cr);
            }
        } else if (!RenderSvg(ctx, s, variant, cr, w, h, &error)) {
            errors->push_back(where + " source: " + error);
            ok = false;
        }
        // The context goes before the pixels are read; the surface has its own reference and is
        // released after writing.
        cairo_destroy(cr);
        if (ok && !WritePicture(ctx.gameDir / Substitute(s.Get("out"), variant), surface, w,
                                h * frames, &error)) {
            errors->push_back(where + " out: " + error);
            ok = false;
        }
        cairo_surface_destroy(surface);
    }
    return ok;
}

bool LoadSources(const fs::path &dir, CArtPalette *palette, std::vector<sArtSection> *sections,
                 std::vector<std::string> *errors) {
    std::vector<sArtSection> pal;
    // Without a palette the recipes are not read at all. Later problems are collected, so one run
    // reports as many as possible.
    if (!ReadSections(dir / "palette.ini", &pal)) {
        errors->push_back("palette.ini: cannot read the palette");
        return false;
    }
    for (const sArtSection &s : pal) {
        // Keys of whatever section count as colours; the section's name is used in the message
        // alone.
        for (const auto &kv : s.keys) {
            if (!palette->Set(kv.first, kv.second)) {
                errors->push_back("palette.ini: [" + s.name + "] " + kv.first +
                                  ": not a colour #rrggbb");
            }
        }
    }
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".ini" &&
            entry.path().filename() != "palette.ini") {
            files.push_back(entry.path());
        }
    }
    // A directory lists its files in no fixed order.
    std::sort(files.begin(), files.end()); // the same order on every run
    for (const fs::path &f : files) {
        if (!ReadSections(f, sections)) {
            errors->push_back(f.filename().string() + ": cannot read the recipes");
        }
    }
    return errors->empty();
}

int Usage() {
    std::fprintf(stderr, "usage: artgen build SOURCE_DIR GAME_DIR\n"
                         "       artgen list SOURCE_DIR\n");
    // 2 marks a wrong command line, 1 a failed run.
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    // The engine's messages are the tool's errors: on the standard error.
    errLogSetSink(errLogToStderr);
    if (argc < 3) {
        return Usage();
    }
    const std::string command = argv[1];
    // Checks the number of arguments for each command, so argv[3] exists whenever the build part
    // below is reached.
    if (!((command == "build" && argc == 4) || (command == "list" && argc == 3))) {
        return Usage();
    }
    logSetLevel(-1);
    sContext ctx;
    ctx.sourceDir = argv[2];
    std::vector<sArtSection> sections;
    std::vector<std::string> errors;
    bool ok = LoadSources(ctx.sourceDir, &ctx.palette, &sections, &errors);
    // Listing needs the sections but draws nothing, so faults that show up while drawing, such as
    // an unknown recipe, are not reported here.
    if (ok && command == "list") {
        for (const sArtSection &s : sections) {
            for (const std::string &v : s.Variants()) {
                std::printf("%s\n", Substitute(s.Get("out"), v).c_str());
            }
        }
        return 0;
    }
    if (ok) {
        ctx.gameDir = argv[3];
        for (const sArtSection &s : sections) {
            // The call stands before "&& ok" so that the remaining sections are still drawn after
            // one has failed.
            ok = DrawSection(ctx, s, &errors) && ok;
        }
        // Missing colours come to light during the drawing, so they are gathered after it. They
        // make the run fail even though the pictures have been written, with magenta in the
        // affected places.
        for (const std::string &e : ctx.palette.Errors()) {
            errors.push_back("palette.ini: " + e);
        }
    }
    for (const std::string &e : errors) {
        std::fprintf(stderr, "artgen: %s\n", e.c_str());
    }
    return errors.empty() ? 0 : 1;
}

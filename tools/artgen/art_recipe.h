// The sources of artgen: a palette shared by every picture, and recipe
// sections, each one picture (or one picture per variant) drawn by a cairo
// recipe or rendered from an SVG file.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

struct sArtRgb {
    double r = 0, g = 0, b = 0;
};

// Colour names to colours, from "palette.ini" [palette] ("#rrggbb" values).
class CArtPalette {
public:
    bool Set(const std::string &name, const std::string &hex);
    // The named colour; an unknown name is reported once and drawn magenta.
    sArtRgb Get(const std::string &name) const;
    // "#rrggbb" of a palette name, or the text itself when it is no name.
    std::string Hex(const std::string &nameOrText) const;
    bool Has(const std::string &name) const { return colours_.count(name) != 0; }
    const std::vector<std::string> &Errors() const { return errors_; }

private:
    std::map<std::string, sArtRgb> colours_;
    mutable std::vector<std::string> errors_;
};

bool artParseHex(const std::string &hex, sArtRgb *out);

// One section of a recipe file.
struct sArtSection {
    std::string file; // the recipe file, for messages
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;

    const std::string *Find(const std::string &key) const;
    std::string Get(const std::string &key, const std::string &fallback = "") const;
    double Number(const std::string &key, double fallback) const;
    // The variants ("variants" split at blanks and commas); one empty
    // variant when the key is missing.
    std::vector<std::string> Variants() const;
};

// What a recipe draws into: a surface of the picture's size (all frames),
// the variant being drawn and the section's parameters.
struct sArtJob {
    const sArtSection *section = nullptr;
    const CArtPalette *palette = nullptr;
    std::string variant;
    int width = 0;  // of one frame
    int height = 0; // of one frame
    int frames = 1; // frames are bands one under another
};

// A cairo recipe: draws frame f of the job at the origin (the context is
// translated to the frame's band and clipped to it).
using ArtDrawFn = void (*)(cairo_t *cr, const sArtJob &job, int frame);

struct sArtRecipe {
    const char *name;
    ArtDrawFn draw;
    int width, height, frames; // defaults, overridden by the section
};

// Every cairo recipe, by name; null when there is none.
const sArtRecipe *artFindRecipe(const std::string &name);

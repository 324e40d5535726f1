#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/strings.h"

// The map compiler: turns a map source in the "map.ini" form with a grid and
// a fog into "map.bin", and a "map.bin" back into those three. Every object
// is made by the object factory and written by its class's own record
// writer, so what is written reads back into the same objects.

namespace Map {

using tMapError = gFixedStr<512>;

// The two parts after the records: 77 x 103 grid cells (int32, row after
// row) and 78 x 104 x 2 fog opacities (float32).
struct sMapTail {
    gArray<int32_t> grid;
    gArray<float> fog;

    // A free grid and clear fog.
    void SetEmpty();
};

// Checks every object section of the source: the type names a class that is
// built, every key the base reader takes holds a value of its kind and range,
// every animation id is in the animation table, names fit their fields and
// no two sections share a name. False with "file: [section] key: reason" in
// error at the first fault.
bool ValidateMapSource(const char *source, tMapError &error);

// Validates the source, then writes "map.bin" through a temporary file
// beside out, renamed over it only when everything was written (nothing is
// left behind on failure). Returns the object count, or -1.
int CompileMapSource(const char *source, const sMapTail &tail, const char *out, tMapError &error);

// Writes the empty map (no objects, free grid, clear fog): 96,624 bytes.
bool WriteEmptyMap(const char *out, tMapError &error);

// Reads "map.bin" and writes its objects in the source form to outIni (when
// given) and its tail into tail. Returns the object count, or -1 for a file
// that does not hold whole records of built classes, names that cannot be
// sections, or an ini file that cannot be saved.
int DumpMapBin(const char *in, const char *outIni, sMapTail &tail, tMapError &error);

// The pictures of the tail, in ARGB pixels (pitch = width).
//
// Grid, 103 x 77, one pixel a cell: flag bit 0 (terrain) is a dark pixel
// (mean of red, green and blue below 128); flag bits 1..6 are red minus green
// (so black and white are blocked and free, and reddish tints carry the
// other bits). Written as black or white with the red channel raised (dark)
// or the green channel lowered (light) by the other bits.
//
// Fog, 104 x 78, one pixel a fog vertex (c, r): red is the opacity of the
// first layer, green of the second, each 0..255 for 0.0..1.0 (written
// rounded to the nearest step, read as value / 255).
constexpr int kGridPictureWidth = 103;
constexpr int kGridPictureHeight = 77;
constexpr int kFogPictureWidth = 104;
constexpr int kFogPictureHeight = 78;

bool GridFromPicture(const uint32_t *argb, int width, int height, sMapTail &tail, tMapError &error);
void GridToPicture(const sMapTail &tail, gArray<uint32_t> &argb);
bool FogFromPicture(const uint32_t *argb, int width, int height, sMapTail &tail, tMapError &error);
void FogToPicture(const sMapTail &tail, gArray<uint32_t> &argb);

} // namespace Map

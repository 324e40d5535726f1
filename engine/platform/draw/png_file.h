#pragma once

// PNG files of frames and reference images: 8-bit RGB or RGBA, written and
// read through libpng.

#include <cstdint>
#include <string>
#include <vector>

// Writes argb (width x height, pitchPixels apart) as an 8-bit RGB PNG, or
// RGBA when keepAlpha is set, through a temporary file renamed over path
// only when every write and the close succeeded. Returns false (path keeps
// its old content) when the file cannot be written or the arguments are not a
// picture.
bool drawWritePng(const char *path, const uint32_t *argb, int width, int height, int pitchPixels,
                  bool keepAlpha = false);

// Reads a PNG of any bit depth and colour type into ARGB pixels (pitch =
// width). Returns false, with the reason in *error when given, for a missing
// or broken file.
bool drawReadPng(const char *path, std::vector<uint32_t> *argb, int *width, int *height,
                 std::string *error = nullptr);

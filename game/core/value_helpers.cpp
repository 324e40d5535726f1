/*
 * Evaluates Bezier curves, tests segments for crossings, and moves colors, points and prefixed
 * values to and from ini files. The rectangle test is built from four segment tests. The ini
 * helpers split a color or point into one integer key per component, and the prefixed ones first
 * join prefix and key in a local buffer. Missing integer keys are read with a default of 0. The
 * functions keep no state between calls.
 */
#include "game/core/value_helpers.h"

#include <cmath>
#include <cstdio>

#include "engine/data/ini_file.h"
#include "engine/data/settings.h"

namespace {

// Prefix and key run together, cut to the buffer.
struct sPrefixedKey {
    char text[256];
    // A null prefix or key counts as empty text. The buffer belongs to the object, so the joined
    // key is valid only while the object lives.
    sPrefixedKey(const char *prefix, const char *key) {
        snprintf(text, sizeof(text), "%s%s", prefix != nullptr ? prefix : "",
                 key != nullptr ? key : "");
    }
};

} // namespace

void GetQuadBezierPoint(sPointF *result, const sPointF &p2, const sPointF &p1, const sPointF &p0,
                        float t) {
    if (result == nullptr) {
        return;
    }
    // The points are passed last to first: t = 0 gives p0 and t = 1 gives p2. At t = 0.5 the
    // weights are 0.25, 0.5 and 0.25, which sum to 1.
    float u = 1.0f - t;
    float a = u * u;
    float b = 2.0f * t * u;
    float c = t * t;
    result->x = a * p0.x + b * p1.x + c * p2.x;
    result->y = a * p0.y + b * p1.y + c * p2.y;
}

sPointF *GetCubicBezierPoint(const sPointF &p3, const sPointF &p2, const sPointF &p1,
                             const sPointF &p0, sPointF *result, float t) {
    if (result == nullptr) {
        return nullptr;
    }
    // Here the curve runs from p0 at t = 0 to p3 at t = 1; at t = 0.5 the weights are 0.125,
    // 0.375, 0.375 and 0.125.
    float u = 1.0f - t;
    float a = u * u * u;
    float b = 3.0f * t * u * u;
    float c = 3.0f * t * t * u;
    float d = t * t * t;
    result->x = a * p0.x + b * p1.x + c * p2.x + d * p3.x;
    result->y = a * p0.y + b * p1.y + c * p2.y + d * p3.y;
    return result;
}

bool SegmentsIntersect(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
    float dax = float(ax2) - float(ax1);
    float day = float(ay2) - float(ay1);
    float dbx = float(bx2) - float(bx1);
    float dby = float(by2) - float(by1);
    // The cross product of the two directions is zero for parallel segments and for segments of no
    // length. These return false, even when they overlap on one line, and the division below is
    // avoided.
    float den = dax * dby - day * dbx;
    if (std::fabs(den) < 0.0001f) {
        return false;
    }
    float offY = float(ay1) - float(by1);
    float offX = float(ax1) - float(bx1);
    // u and v are the positions of the crossing along the first and second segment, with 0 and 1
    // at the ends, so touching ends count. For (0,0)-(4,0) and (2,-2)-(2,2), den is 16 and both
    // are 0.5.
    float u = (dbx * offY - dby * offX) / den;
    float v = (dax * offY - day * offX) / den;
    return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
}

// The rectangle is given by its center and half sizes: cx = 10 and hx = 5 span 5 to 15. Only the
// edges are tested, so a segment wholly inside gives false.
bool SegmentIntersectsRect(int cx, int cy, int hx, int hy, int x1, int y1, int x2, int y2) {
    int left = cx - hx;
    int right = cx + hx;
    int top = cy - hy;
    int bottom = cy + hy;
    return SegmentsIntersect(left, top, right, top, x1, y1, x2, y2) ||
           SegmentsIntersect(right, top, right, bottom, x1, y1, x2, y2) ||
           SegmentsIntersect(left, bottom, right, bottom, x1, y1, x2, y2) ||
           SegmentsIntersect(left, top, left, bottom, x1, y1, x2, y2);
}

sColor ReadIniColor(const sFilePath &ini, const char *section) {
    int r = iniGetInt(ini, section, "r", 0);
    int g = iniGetInt(ini, section, "g", 0);
    int b = iniGetInt(ini, section, "b", 0);
    // Alpha is read like the other channels, so a section without "a" gives alpha 0.
    int a = iniGetInt(ini, section, "a", 0);
    // Each key gives one byte of the value.
    return sColor(uint32_t(a & 0xFF) << 24 | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 |
                  uint32_t(b & 0xFF));
}

// Splits the color into the same byte positions that ReadIniColor joins: 0xFFFF8000 is written as
// r 255, g 128, b 0, a 255.
void WriteIniColor(const char *section, const sFilePath &ini, sColor color) {
    iniSetInt(ini, section, "r", int((color.argb >> 16) & 0xFF), 0);
    iniSetInt(ini, section, "g", int((color.argb >> 8) & 0xFF), 0);
    iniSetInt(ini, section, "b", int(color.argb & 0xFF), 0);
    iniSetInt(ini, section, "a", int((color.argb >> 24) & 0xFF), 0);
}

// The argument order differs between these point helpers, and the keys, section and prefix share
// one type, so the compiler will not notice a swap.
void ReadIniPoint(const char *keyX, const sFilePath &ini, sPoint *result, const char *section,
                  const char *keyY) {
    if (result == nullptr) {
        return;
    }
    result->x = iniGetInt(ini, section, keyX, 0);
    result->y = iniGetInt(ini, section, keyY, 0);
}

void WriteIniPoint(const char *keyX, const sFilePath &ini, const sPoint &point, const char *section,
                   const char *keyY) {
    iniSetInt(ini, section, keyX, point.x, 0);
    iniSetInt(ini, section, keyY, point.y, 0);
}

int ReadIniPrefixedInt(const char *prefix, const sFilePath &ini, const char *section,
                       const char *key) {
    sPrefixedKey k(prefix, key);
    return iniGetInt(ini, section, k.text, 0);
}

float ReadIniPrefixedFloat(const char *prefix, const sFilePath &ini, const char *section,
                           const char *key) {
    sPrefixedKey k(prefix, key);
    return iniGetFloat(ini, section, k.text, 0.0f);
}

void WriteIniPrefixedFloat(const char *prefix, const sFilePath &ini, const char *section,
                           const char *key, float value) {
    sPrefixedKey k(prefix, key);
    iniSetFloat(ini, section, k.text, value, 0);
}

// keyY comes first and keyX last here, the reverse of ReadIniPoint. A null result returns before
// anything is read.
void ReadIniPrefixedPoint(const char *keyY, const char *section, sPoint *result, const char *prefix,
                          const sFilePath &ini, const char *keyX) {
    if (result == nullptr) {
        return;
    }
    sPrefixedKey kx(prefix, keyX);
    sPrefixedKey ky(prefix, keyY);
    result->x = iniGetInt(ini, section, kx.text, 0);
    result->y = iniGetInt(ini, section, ky.text, 0);
}

void WriteIniPrefixedPoint(const char *prefix, const sFilePath &ini, const char *section,
                           const char *keyX, const char *keyY, const sPoint &point) {
    // Two objects are needed because both joined keys are in use until the second write; prefix
    // "Start" with key "X" gives "StartX".
    sPrefixedKey kx(prefix, keyX);
    sPrefixedKey ky(prefix, keyY);
    iniSetInt(ini, section, kx.text, point.x, 0);
    iniSetInt(ini, section, ky.text, point.y, 0);
}

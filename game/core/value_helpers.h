#pragma once

#include "engine/util/math.h"
#include "engine/util/strings.h"

// Small shared functions (the version check of a player's profile section
// lives with the profile): points on Bezier curves, segment intersection tests, and typed reads and
// writes of colours, points and prefixed keys in ini sections. Writes change
// the cached ini file and do not save it.

// (1 - t)^2 P0 + 2t(1 - t) P1 + t^2 P2, per coordinate. End point first.
void GetQuadBezierPoint(sPointF *result, const sPointF &p2, const sPointF &p1, const sPointF &p0,
                        float t);

// (1 - t)^3 P0 + 3t(1 - t)^2 P1 + 3t^2(1 - t) P2 + t^3 P3. End point first.
sPointF *GetCubicBezierPoint(const sPointF &p3, const sPointF &p2, const sPointF &p1,
                             const sPointF &p0, sPointF *result, float t);

// Segment A from (ax1, ay1) to (ax2, ay2) against segment B: true when they
// cross or touch; parallel and collinear segments never intersect here.
bool SegmentsIntersect(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2);

// True when the segment crosses an edge of the rectangle of centre (cx, cy)
// and half sizes (hx, hy); a segment wholly inside gives false.
bool SegmentIntersectsRect(int cx, int cy, int hx, int hy, int x1, int y1, int x2, int y2);

// Int keys "r", "g", "b", "a" (default 0 each; a missing "a" is transparent).
sColor ReadIniColor(const sFilePath &ini, const char *section);
void WriteIniColor(const char *section, const sFilePath &ini, sColor color);

// An integer point as two int keys (default 0).
void ReadIniPoint(const char *keyX, const sFilePath &ini, sPoint *result, const char *section,
                  const char *keyY);
void WriteIniPoint(const char *keyX, const sFilePath &ini, const sPoint &point, const char *section,
                   const char *keyY);

// The key is the prefix followed by the key text; reads default to 0.
int ReadIniPrefixedInt(const char *prefix, const sFilePath &ini, const char *section,
                       const char *key);
float ReadIniPrefixedFloat(const char *prefix, const sFilePath &ini, const char *section,
                           const char *key);
void WriteIniPrefixedFloat(const char *prefix, const sFilePath &ini, const char *section,
                           const char *key, float value);
void ReadIniPrefixedPoint(const char *keyY, const char *section, sPoint *result, const char *prefix,
                          const sFilePath &ini, const char *keyX);
void WriteIniPrefixedPoint(const char *prefix, const sFilePath &ini, const char *section,
                           const char *keyX, const char *keyY, const sPoint &point);

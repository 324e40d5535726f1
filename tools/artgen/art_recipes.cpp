// The cairo recipes of artgen. One style for all of them: shapes filled
// with a gradient lit from the upper left, a dark outline around each, a
// soft shadow under everything that stands on the ground.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "tools/artgen/art_recipe.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Blends each channel on a straight line: t = 0 gives a, t = 1 gives b, and 0.2 towards 0.6 at t =
// 0.25 gives 0.3. Nothing is clamped, so t has to stay within 0..1 to keep the channels in range.
sArtRgb Mix(sArtRgb a, sArtRgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
sArtRgb Lighter(sArtRgb c, double t) {
    return Mix(c, {1, 1, 1}, t);
}
sArtRgb Darker(sArtRgb c, double t) {
    // Mixing with black multiplies each channel by 1 - t: 0.6 at t = 0.25 becomes 0.45. Lighter
    // moves the other way, and there the same input gives 0.7.
    return Mix(c, {0, 0, 0}, t);
}

// Drawing helpers over one cairo context. The shape methods (Ellipse, RoundRect, Poly) start a new
// path and leave it current; Shade, FillLit and Stroke then paint that path and use it up, so a
// shape must be built again before a second pass. The pen keeps a reference to the job, which has
// to outlive it. The methods are const, yet they change the source, line width and path of the
// context.
struct sPen {
    cairo_t *cr;
    const sArtJob &job;

    // An unknown name does not stop the drawing: the palette records an error and hands back
    // magenta.
    sArtRgb C(const char *name) const { return job.palette->Get(name); }
    double Outline() const { return job.section->Number("outline", 2.0); }

    // Fills the current path with base lit from the upper left of the box
    // (x, y, w, h), then strokes it with the outline colour.
    void Shade(sArtRgb base, double x, double y, double w, double h, double line = -1) const {
        // The light runs from the upper left corner of the box to a point 60% across its bottom
        // edge: a box of 100 x 50 at the origin gets the axis (0,0) to (60,50). The box places the
        // gradient and nothing else, so it may differ a little from the path. FillLit destroys the
        // pattern made here.
        FillLit(cairo_pattern_create_linear(x, y, x + w * 0.6, y + h), base, 0.35, 0.45, 0.35,
                line);
    }
    // Fills the current path with the gradient g: lighter at its start, the
    // base colour at mid, darker at its end; then the outline.
    void FillLit(cairo_pattern_t *g, sArtRgb base, double light, double mid, double dark,
                 double line = -1) const {
        const sArtRgb hi = Lighter(base, light);
        const sArtRgb lo = Darker(base, dark);
        // A cairo gradient goes on with its end colours beyond the first and last stop, so a path
        // that reaches outside the gradient is still filled completely.
        cairo_pattern_add_color_stop_rgb(g, 0.0, hi.r, hi.g, hi.b);
        cairo_pattern_add_color_stop_rgb(g, mid, base.r, base.g, base.b);
        cairo_pattern_add_color_stop_rgb(g, 1.0, lo.r, lo.g, lo.b);
        cairo_set_source(cr, g);
        // The path must survive the fill, because Stroke draws the outline along the same path.
        cairo_fill_preserve(cr);
        // Takes over the caller's reference to g. The context holds its own since
        // cairo_set_source, so dropping this one here does not pull the pattern away from it.
        cairo_pattern_destroy(g);
        Stroke(line);
    }
    // A negative line means the outline width of the section; any other value is used as it is.
    // The outline lies centred on the path, half inside the shape and half outside, and
    // cairo_stroke clears the path afterwards.
    void Stroke(double line = -1) const {
        const sArtRgb o = C("outline");
        cairo_set_source_rgb(cr, o.r, o.g, o.b);
        cairo_set_line_width(cr, line < 0 ? Outline() : line);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    // A round shape: shaded fill, outline and a highlight to the upper left.
    void Ball(sArtRgb base, double cx, double cy, double rx, double ry) const {
        Ellipse(cx, cy, rx, ry);
        // The gradient starts at a point up and left of the centre, which makes the highlight.
        // With rx = 10 and ry = 5 it starts at (cx - 4, cy - 2.25) and ends on a circle of radius
        // 11 round the centre, so the darkest tone falls just outside the shape.
        FillLit(cairo_pattern_create_radial(cx - rx * 0.4, cy - ry * 0.45, 0.0, cx, cy,
                                            std::fmax(rx, ry) * 1.1),
                base, 0.45, 0.5, 0.4);
    }
    void Ellipse(double cx, double cy, double rx, double ry) const {
        // A unit circle is stretched into the ellipse. The scale is undone before anything is
        // stroked, otherwise the outline would be stretched too; the path itself keeps its shape
        // through the restore.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // A scale of zero cannot be inverted and would put the cairo context into an error state,
        // after which it draws nothing more. The floor of 0.01 keeps a vanishing radius drawable.
        cairo_scale(cr, std::fmax(rx, 0.01), std::fmax(ry, 0.01));
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
    }
    void RoundRect(double x, double y, double w, double h, double r) const {
        cairo_new_path(cr);
        // One quarter circle per corner, clockwise on the screen from the upper right because y
        // grows downwards; cairo adds the straight sides between the arcs. r should be at most
        // half the shorter side, or the corners run into each other.
        cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
        cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
        cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
        cairo_close_path(cr);
    }
    void Shadow(double cx, double cy, double rx, double ry) const {
        Ellipse(cx, cy, rx, ry);
        cairo_pattern_t *g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_matrix_t m;
        // The pattern is a unit circle at the origin, and its matrix maps picture coordinates back
        // to it: the point is first moved by (-cx, -cy), then divided by the radii, so (cx + rx,
        // cy) lands on (1, 0), where the shadow has faded out. Both radii must be above zero here.
        cairo_matrix_init_scale(&m, 1.0 / rx, 1.0 / ry);
        cairo_matrix_translate(&m, -cx, -cy);
        cairo_pattern_set_matrix(g, &m);
        cairo_pattern_add_color_stop_rgba(g, 0.0, 0, 0, 0, 0.35);
        cairo_pattern_add_color_stop_rgba(g, 1.0, 0, 0, 0, 0.0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Replaces the current path and clears it after stroking, so a shape that is still to be
    // painted must not be pending when this is called. The round ends reach half the width beyond
    // both points.
    void Line(double x0, double y0, double x1, double y1, sArtRgb c, double width) const {
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    // A limb: an outlined thick line.
    void Limb(double x0, double y0, double x1, double y1, sArtRgb c, double width) const {
        Line(x0, y0, x1, y1, C("outline"), width + 2 * Outline());
        Line(x0, y0, x1, y1, c, width);
    }
    // xy holds x and y in turn, so it needs 2 * points values, and points must be at least 1
    // because the first pair is read without a check. The last point is joined back to the first.
    void Poly(const double *xy, int points) const {
        cairo_new_path(cr);
        cairo_move_to(cr, xy[0], xy[1]);
        for (int i = 1; i < points; ++i) {
            cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
        }
        cairo_close_path(cr);
    }
};

// ---- the worker ----

// Directions in the order of the sheets: the angle of the facing on the
// screen, 0 = towards the viewer (down), counter-clockwise seen from above.
double DirectionAngle(const std::string &d) {
    static const char *names[8] = {"s", "se", "e", "ne", "n", "nw", "w", "sw"};
    for (int i = 0; i < 8; ++i) {
        if (d == names[i]) {
            // Steps of 45 degrees: "e" has index 2 and gives pi / 2, whose sine of 1 means fully
            // to the right and whose cosine of about 0 means neither towards nor away from the
            // viewer.
            return i * kPi / 4;
        }
    }
    // An empty or unknown direction is drawn like "s", facing the viewer.
    return 0;
}

// Draws the figure from back to front, since later shapes cover earlier ones: shadow, legs, what
// lies behind the body, tunic, head, then what lies in front. The direction is reduced to side and
// front, and the widths and swings are blended from these two, so one set of formulas serves the
// eight facings.
void DrawWorker(cairo_t *cr, const sArtJob &job, int frame) {
    const sPen p{cr, job};
    const double w = job.width;
    const double h = job.height;
    const double a = DirectionAngle(job.variant);
    const double side = std::sin(a);  // + to the right of the screen
    const double front = std::cos(a); // + towards the viewer
    // Any other action, or none, gives the walk.
    const bool work = job.section->Get("action") == "work";
    // The frames divide one full cycle without repeating its start: with 8 frames they are 45
    // degrees apart, and a ninth would equal frame 0, so the loop closes without a doubled
    // picture.
    const double phase = 2 * kPi * frame / job.frames;
    const double s = h / 72.0; // the figure is drawn for a 72-pixel frame

    const double cx = w / 2;
    const double ground = h - 5 * s;
    // The sine is folded upwards, so the body rises twice in a cycle, once for each step. The hips
    // take this offset, and shoulders and head are measured from the hips, so they rise together
    // while the shadow stays put.
    const double bob = work ? 0 : std::fabs(std::sin(phase)) * 1.5 * s;
    p.Shadow(cx, ground, 14 * s, 4.5 * s);

    // The section's value is itself a colour name, so setting "shirt" to another palette entry
    // recolours the figure; without the key the entry of the same name is used.
    const sArtRgb skin = p.C(job.section->Get("skin", "skin").c_str());
    const sArtRgb shirt = p.C(job.section->Get("shirt", "shirt").c_str());
    const sArtRgb trousers = p.C(job.section->Get("trousers", "trousers").c_str());
    const sArtRgb hair = p.C(job.section->Get("hair", "hair").c_str());
    const sArtRgb boots = p.C("boots");

    // Legs: the hips sit above the ground; a step moves each foot along the
    // facing, which shows as a sideways swing seen from the side and as a
    // lift seen from the front or the back.
    const double hipY = ground - 22 * s - bob;
    const double swing = work ? 0 : std::sin(phase) * 7 * s;
    // The feet stand 4.5 units from the centre line seen from the front and about 1.6 seen from
    // the side, where one leg mostly hides the other.
    const double spread = 4.5 * s * (0.35 + 0.65 * std::fabs(front));
    for (int leg = 0; leg < 2; ++leg) {
        const double sign = leg == 0 ? -1 : 1;
        const double step = swing * sign;
        // At a quarter of the cycle swing is 7 units. Facing "e", the two feet then land about 8.6
        // units to the right and left of the centre. Facing "s", side is 0 and they stay in their
        // columns.
        const double fx = cx + sign * spread + step * side;
        // The lower limit of 0 lets a foot rise but not sink below the ground: facing "s" at a
        // quarter of the cycle one foot is lifted by 7 units and the other stays down.
        const double fy = ground - 2 * s - std::fmax(0.0, step * front);
        p.Limb(cx + sign * spread * 0.8, hipY, fx, fy, trousers, 6 * s);
        p.Ellipse(fx + side * 2 * s, fy + 1 * s, 4 * s, 2.6 * s);
        p.Shade(boots, fx - 4 * s, fy - 2 * s, 8 * s, 5 * s);
    }

    // Arms: walking swings them against the legs; working raises both to a
    // tool that chops in front of the figure.
    const double shoulderY = hipY - 18 * s;
    // A cosine, so the stroke starts raised at frame 0 and strikes halfway, at frame 4 of 8,
    // slowing down at both ends.
    const double toolLift = work ? (0.5 + 0.5 * std::cos(phase)) : 0; // 1 raised, 0 struck
    // Gives the place of a hand. A sign of -1 or 1 is one of the two arms; 0 is the point between
    // them, where drawTool puts the grip, so tool and hands follow the same path.
    auto handPos = [&](double sign, double *hx, double *hy) {
        if (work) {
            // The hands move outwards as they come down, from 9 to 13 units of reach, while their
            // height goes from 10 units above the shoulder to 10 below.
            const double reach = 9 * s + 4 * s * (1 - toolLift);
            *hx = cx + side * reach + sign * 2 * s * std::fabs(front);
            *hy = shoulderY - 10 * s * toolLift + 10 * s * (1 - toolLift) + front * 2 * s;
        } else {
            // The minus sign sets the arm against the leg of the same sign, which swings with
            // +sin(phase) * sign.
            const double armSwing = -std::sin(phase) * 6 * s * sign;
            *hx = cx + sign * 11 * s * (0.4 + 0.6 * std::fabs(front)) + armSwing * side;
            *hy = shoulderY + 15 * s - std::fmax(0.0, armSwing * front) * 0.6;
        }
    };
    auto drawArm = [&](double sign) {
        const double sx = cx + sign * 8 * s * (0.4 + 0.6 * std::fabs(front));
        double hx = 0;
        double hy = 0;
        handPos(sign, &hx, &hy);
        // The sleeve ends at the hand's centre and the hand is drawn over it, which hides the
        // round end of the sleeve.
        p.Limb(sx, shoulderY + 2 * s, hx, hy, shirt, 5 * s);
        p.Ball(skin, hx, hy, 2.6 * s, 2.6 * s);
    };
    auto drawTool = [&]() {
        if (!work) {
            return;
        }
        double hx = 0;
        double hy = 0;
        handPos(0, &hx, &hy);
        // Angles grow clockwise on the screen and -pi / 2 points up. Facing right, the raised tool
        // stands at -1.27 radians, slightly forward of upright, and the strike turns it by 1.9 to
        // 0.63, about 36 degrees below the horizontal. Facing left mirrors both values.
        const double ang =
            -kPi / 2 + (1 - toolLift) * 1.9 * (side >= 0 ? 1 : -1) + (side >= 0 ? 0.3 : -0.3);
        const double tx = hx + std::cos(ang) * 16 * s;
        const double ty = hy + std::sin(ang) * 16 * s;
        p.Limb(hx, hy, tx, ty, p.C("wood"), 2.5 * s);
        // The metal head sits 4 units to the side of the handle's end, at a right angle to it, and
        // turns with the handle.
        const double bx = tx + std::cos(ang + kPi / 2) * 4 * s;
        const double by = ty + std::sin(ang + kPi / 2) * 4 * s;
        p.Ball(p.C("metal"), bx, by, 4 * s, 3 * s);
    };

    // The far arm is behind the body, the near one in front; seen from the
    // front or the back both are beside it. Facing away, the tool is behind.
    const double farSign = side >= 0 ? -1 : 1;
    // The diagonals have |front| of about 0.707 and just pass this limit, so of the eight
    // directions "e" and "w" alone put an arm behind the body. Raising the limit slightly would
    // change the diagonals too.
    const bool bothBeside = std::fabs(front) > 0.7;
    // True for "ne", "n" and "nw". The test near the end is its exact opposite, so the tool is
    // drawn once, either before the body or after it.
    if (front < -0.3) {
        drawTool();
    }
    if (!bothBeside) {
        drawArm(farSign);
    }

    // Body: a rounded tunic with a belt.
    const double bw = 9 * s * (0.6 + 0.4 * std::fabs(front));
    // The tunic reaches 2 units below the hips and covers the upper ends of the legs, so it has to
    // come after them.
    p.RoundRect(cx - bw, shoulderY - 1 * s, 2 * bw, 21 * s, 5 * s);
    p.Shade(shirt, cx - bw, shoulderY, 2 * bw, 21 * s);
    p.Line(cx - bw + 1 * s, hipY - 3 * s, cx + bw - 1 * s, hipY - 3 * s, p.C("belt"), 2.5 * s);

    // Head: skin, hair on the back and the top; eyes and a nose on the side
    // the figure faces.
    const double headY = shoulderY - 9 * s;
    p.Ball(skin, cx, headY, 8 * s, 8.5 * s);
    // The clip keeps the hair within the outline of the head, although the ellipse used for it is
    // wider than the head. Save and restore confine the clip to this step.
    cairo_save(cr);
    p.Ellipse(cx, headY, 8 * s, 8.5 * s);
    cairo_clip(cr);
    // The lower edge of the hair lies at headY - 9 + 1.5 * hairDrop, in units: 3.75 above the
    // middle of the head from the front, level with it from the side, and 12 below it from behind,
    // which is past the chin and leaves no face showing.
    const double hairDrop = front > 0.3 ? 3.5 * s : (front < -0.3 ? 14 * s : 6 * s);
    p.Ellipse(cx - side * 3 * s, headY - 8 * s + hairDrop * 0.5 - 2 * s, 10 * s, hairDrop + 1 * s);
    p.Shade(hair, cx - 10 * s, headY - 10 * s, 20 * s, hairDrop + 6 * s, 0.01);
    cairo_restore(cr);
    // The hair has painted over the inner half of the head's outline, so the outline is drawn once
    // more on top.
    p.Ellipse(cx, headY, 8 * s, 8.5 * s);
    p.Stroke();
    if (front > -0.3) {
        const double ex = cx + side * 4.5 * s;
        // The eyes move towards the facing side and closer together as the head turns: 3.5 units
        // from their middle seen from the front, 0.5 from the side.
        const double eyeGap = 3 * s * std::fabs(front) + 0.5 * s;
        const sArtRgb eye = p.C("outline");
        for (int e = -1; e <= 1; e += 2) {
            if (std::fabs(front) < 0.5 && e == (side > 0 ? -1 : 1)) {
                continue; // the far eye is hidden seen from the side
            }
            p.Ellipse(ex + e * eyeGap, headY + 0.5 * s, 1.1 * s, 1.4 * s);
            cairo_set_source_rgb(cr, eye.r, eye.g, eye.b);
            cairo_fill(cr);
        }
        // Seen from straight ahead the nose is left out; on the diagonals and in profile it sits
        // on the edge of the face, and being drawn after the outline it breaks the contour.
        if (std::fabs(side) > 0.5) {
            p.Ball(Darker(skin, 0.05), cx + side * 8 * s, headY + 2 * s, 1.8 * s, 1.6 * s);
        }
    }
    // A cap brim over the eyes.
    p.Ellipse(cx + side * 3 * s, headY - 5.5 * s, 8.5 * s, 2.6 * s);
    p.Shade(p.C(job.section->Get("cap", "cap").c_str()), cx - 8 * s, headY - 8 * s, 17 * s, 5 * s);

    if (bothBeside) {
        drawArm(farSign);
    }
    drawArm(-farSign);
    if (front >= -0.3) {
        drawTool();
    }
}

// ---- the barn and its stages ----

void DrawBarn(cairo_t *cr, const sArtJob &job, int) {
    const sPen p{cr, job};
    const double w = job.width;
    const double h = job.height;
    // The variant is the building stage, and text that is no number counts as 0. The stages run
    // from the marked plot (0) through the frame (1) and the walls under a bare truss (2) to the
    // roof (3) and the lantern (4 and up). Stages 0 to 2 return as soon as their parts are drawn.
    const int stage = std::atoi(job.variant.c_str());
    const double ground = h - 14;
    // The main lines are fractions of the frame, but the stones' height, the seams and most line
    // widths are fixed pixels. A larger frame therefore gives a larger barn with finer detail, not
    // a plain enlargement.
    const double left = w * 0.14;
    const double right = w * 0.86;
    const double wallTop = h * 0.42;
    const double roofTop = h * 0.1;
    p.Shadow(w / 2 + 6, ground + 2, w * 0.44, 12);

    // Foundation stones: every stage stands on them.
    const sArtRgb stone = p.C("stone");
    const int stones = 7;
    const double sw = (right - left) / stones;
    for (int i = 0; i < stones; ++i) {
        const double x = left + i * sw;
        p.RoundRect(x + 1, ground - 10, sw - 2, 12, 3);
        p.Shade(i % 2 ? stone : Lighter(stone, 0.08), x, ground - 10, sw, 12);
    }
    if (stage == 0) {
        // A marked plot: stakes and a string, a pile of planks.
        const sArtRgb wood = p.C("wood");
        for (int i = 0; i < 2; ++i) {
            const double x = i == 0 ? left - 4 : right + 4;
            p.RoundRect(x - 3, ground - 30, 6, 30, 2);
            p.Shade(wood, x - 3, ground - 30, 6, 30);
        }
        p.Line(left - 4, ground - 26, right + 4, ground - 26, p.C("rope"), 1.5);
        for (int i = 0; i < 3; ++i) {
            const double y = ground - 20 - i * 6;
            // The planks pile upwards, 6 pixels per layer, with a shift of 3 to the right so that
            // the pile looks loosely stacked.
            p.RoundRect(w * 0.36 + i * 3, y, w * 0.28, 6, 2);
            p.Shade(Lighter(wood, 0.1 * i), w * 0.36, y, w * 0.28, 6);
        }
        return;
    }

    const sArtRgb beam = p.C("wood");
    const sArtRgb wall = p.C("barnWall");
    const sArtRgb roof = p.C("roof");
    const sArtRgb trim = p.C("trim");
    const double mid = w / 2;

    if (stage >= 2) {
        // Walls of planks with their seams.
        const double wallXY[] = {left,         ground - 10, left,    wallTop, mid,
                                 roofTop + 12, right,       wallTop, right,   ground - 10};
        // Five corners: the two feet, the two eaves and the gable's peak. The peak lies 12 below
        // roofTop, where the underside of the finished roof meets it.
        p.Poly(wallXY, 5);
        p.Shade(wall, left, roofTop, right - left, ground - roofTop);
        // The seams run the full height from roofTop, and the clip trims them to the slope of the
        // gable. cairo_clip uses up the path, which is why the same polygon is built again for the
        // outline.
        cairo_save(cr);
        p.Poly(wallXY, 5);
        cairo_clip(cr);
        const sArtRgb seam = Darker(wall, 0.3);
        for (double x = left + 9; x < right; x += 9) {
            p.Line(x, roofTop, x, ground, seam, 1);
        }
        cairo_restore(cr);
        p.Poly(wallXY, 5);
        p.Stroke();
        // The door with its cross of boards.
        const double dw = (right - left) * 0.34;
        const double dx = mid - dw / 2;
        const double dy = ground - 10 - (ground - wallTop) * 0.78;
        p.RoundRect(dx, dy, dw, ground - 10 - dy, 2);
        p.Shade(Darker(wall, 0.15), dx, dy, dw, ground - 10 - dy);
        p.Limb(dx + 3, dy + 3, dx + dw - 3, ground - 13, trim, 3);
        p.Limb(dx + dw - 3, dy + 3, dx + 3, ground - 13, trim, 3);
        // This frame covers the ends of the crossed boards, so it follows them. It is stroked by
        // hand because Stroke would use the outline colour.
        p.RoundRect(dx, dy, dw, ground - 10 - dy, 2);
        cairo_set_source_rgb(cr, trim.r, trim.g, trim.b);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // The hay loft window.
        const double lw = dw * 0.5;
        p.RoundRect(mid - lw / 2, wallTop - 4, lw, lw * 0.8, 2);
        p.Shade(p.C("hay"), mid - lw / 2, wallTop - 4, lw, lw * 0.8);
    }

    // At stage 2 the beams lie over the finished walls, and the posts and braces, which the walls
    // would hide, are left out.
    if (stage == 1 || stage == 2) {
        // The frame: posts and the roof truss (stage 2 keeps it for the roof).
        const double posts[] = {left, mid - (right - left) * 0.25, mid + (right - left) * 0.25,
                                right};
        for (double x : posts) {
            if (stage == 1) {
                p.Limb(x, ground - 10, x, wallTop, beam, 4);
            }
        }
        p.Limb(left - 4, wallTop, mid, roofTop + 10, beam, 4);
        p.Limb(right + 4, wallTop, mid, roofTop + 10, beam, 4);
        p.Limb(left, wallTop, right, wallTop, beam, 4);
        if (stage == 1) {
            p.Limb(left, ground - 10, mid, wallTop, beam, 3);
            p.Limb(right, ground - 10, mid, wallTop, beam, 3);
        }
        return;
    }

    // Stage 3 and up: the roof with its shingle rows and a weather vane on
    // the ridge.
    const double eave = 8;
    // The roof is a bent band: the first three points are its upper edge, the other three its
    // lower edge run back from right to left. At the ridge it is 12 pixels thick, and below it the
    // wall stays visible.
    const double roofXY[] = {left - eave,     wallTop + 6,      mid,          roofTop, right + eave,
                             wallTop + 6,     right + eave - 6, wallTop + 12, mid,     roofTop + 12,
                             left - eave + 6, wallTop + 12};
    p.Poly(roofXY, 6);
    p.Shade(roof, left, roofTop, right - left, wallTop - roofTop);
    cairo_save(cr);
    p.Poly(roofXY, 6);
    cairo_clip(cr);
    const sArtRgb row = Darker(roof, 0.3);
    // The rows cross the whole picture and rely on the clip to cut them to the slopes.
    for (double y = roofTop + 8; y < wallTop + 12; y += 6) {
        p.Line(0, y, w, y, row, 1);
    }
    cairo_restore(cr);
    p.Poly(roofXY, 6);
    p.Stroke();
    p.Limb(mid, roofTop, mid, roofTop - 12, p.C("metal"), 1.5);
    const double vane[] = {mid, roofTop - 14, mid + 9, roofTop - 11, mid, roofTop - 8};
    p.Poly(vane, 3);
    p.Shade(p.C("gold"), mid, roofTop - 14, 9, 6, 1);
    if (stage >= 4) {
        // Upgraded: a lantern by the door.
        p.Ball(p.C("gold"), right - 10, wallTop + 20, 4, 5);
    }
}

// ---- resource objects ----

void DrawTree(cairo_t *cr, const sArtJob &job, int) {
    const sPen p{cr, job};
    const double w = job.width;
    const double h = job.height;
    const double ground = h - 8;
    p.Shadow(w / 2 + 5, ground, w * 0.32, 7);
    const double tw = w * 0.09;
    // The trunk is 1.6 times as wide at the ground as at its top, and the crown, drawn later,
    // hides the upper end.
    const double trunk[] = {w / 2 - tw * 1.6, ground,   w / 2 - tw,       h * 0.45,
                            w / 2 + tw,       h * 0.45, w / 2 + tw * 1.6, ground};
    p.Poly(trunk, 4);
    p.Shade(p.C("bark"), w / 2 - tw * 2, h * 0.45, tw * 4, ground - h * 0.45);
    const sArtRgb leaf = p.C("leaf");
    struct sBlob {
        double x, y, r;
    };
    // x and r are fractions of the width, y of the height. The order is the depth: the two low
    // side clumps come first, and the others overlap them.
    const sBlob blobs[] = {{0.33, 0.46, 0.2},
                           {0.67, 0.46, 0.2},
                           {0.5, 0.3, 0.26},
                           {0.36, 0.22, 0.17},
                           {0.64, 0.24, 0.17}};
    for (const sBlob &b : blobs) {
        p.Ball(leaf, w * b.x, h * b.y, w * b.r, w * b.r * 0.9);
    }
}

void DrawStone(cairo_t *cr, const sArtJob &job, int) {
    const sPen p{cr, job};
    const double w = job.width;
    const double h = job.height;
    const double ground = h - 8;
    p.Shadow(w / 2 + 4, ground, w * 0.42, 7);
    const sArtRgb stone = p.C("stone");
    // The whole outline is filled first. The two facets reuse its corners and share an edge with
    // each other, so a corner that is moved must be changed in each array that lists it. Their
    // thinner lines keep them from looking like separate stones.
    const double back[] = {w * 0.08, ground,   w * 0.14, h * 0.45, w * 0.38, h * 0.22,
                           w * 0.66, h * 0.26, w * 0.9,  h * 0.5,  w * 0.94, ground};
    p.Poly(back, 6);
    p.Shade(stone, w * 0.08, h * 0.22, w * 0.86, ground - h * 0.22);
    // Facets: a lit top face and a shaded right face.
    const double top[] = {w * 0.14, h * 0.45, w * 0.38, h * 0.22,
                          w * 0.66, h * 0.26, w * 0.56, h * 0.5};
    p.Poly(top, 4);
    p.Shade(Lighter(stone, 0.25), w * 0.14, h * 0.22, w * 0.52, h * 0.28, 1);
    const double face[] = {w * 0.56, h * 0.5,  w * 0.66, h * 0.26, w * 0.9,
                           h * 0.5,  w * 0.94, ground,   w * 0.6,  ground};
    p.Poly(face, 5);
    p.Shade(Darker(stone, 0.2), w * 0.56, h * 0.26, w * 0.38, ground - h * 0.26, 1);
    p.Ball(Lighter(stone, 0.1), w * 0.22, ground - 6, w * 0.1, w * 0.07);
}

// ---- the bonus pick-up: a gem turning and bobbing ----

void DrawBonus(cairo_t *cr, const sArtJob &job, int frame) {
    const sPen p{cr, job};
    const double w = job.width;
    const double h = job.height;
    const double t = 2 * kPi * frame / job.frames;
    // The sine is subtracted because y grows downwards. In a frame 48 high the gem rises and falls
    // by 2.88 pixels, and the shadow is 15% narrower when the gem is highest.
    const double cy = h * 0.42 - std::sin(t) * h * 0.06;
    p.Shadow(w / 2, h - 6, w * 0.22 * (1.0 - 0.15 * std::sin(t)), 4);
    // Glow behind.
    cairo_pattern_t *g = cairo_pattern_create_radial(w / 2, cy, 0, w / 2, cy, w * 0.45);
    const sArtRgb glow = p.C("glow");
    cairo_pattern_add_color_stop_rgba(g, 0, glow.r, glow.g, glow.b, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, glow.r, glow.g, glow.b, 0);
    cairo_set_source(cr, g);
    // The glow is painted over the entire clip area; the caller's clip to one frame keeps it out
    // of the neighbouring bands.
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // The gem, narrowed by its turn.
    const double spin = 0.35 + 0.65 * std::fabs(std::cos(t / 2));
    const double rx = w * 0.26 * spin;
    const double ry = h * 0.3;
    const sArtRgb gem = p.C(job.section->Get("colour", "gem").c_str());
    const double outer[] = {w / 2, cy - ry, w / 2 + rx, cy - ry * 0.3,
                            w / 2, cy + ry, w / 2 - rx, cy - ry * 0.3};
    p.Poly(outer, 4);
    p.Shade(gem, w / 2 - rx, cy - ry, 2 * rx, 2 * ry);
    const double crown[] = {w / 2, cy - ry,       w / 2 + rx * 0.5, cy - ry * 0.3,
                            w / 2, cy + ry * 0.1, w / 2 - rx * 0.5, cy - ry * 0.3};
    p.Poly(crown, 4);
    p.Shade(Lighter(gem, 0.35), w / 2 - rx * 0.5, cy - ry, rx, ry, 1);
    // A sparkle that travels round.
    const double sx = w / 2 + std::cos(t) * w * 0.3;
    const double sy = cy - ry * 0.8 + std::sin(t) * 4;
    const sArtRgb white{1, 1, 1};
    p.Line(sx - 4, sy, sx + 4, sy, white, 1.5);
    p.Line(sx, sy - 4, sx, sy + 4, white, 1.5);
}

// ---- interface icons ----

void DrawIcon(cairo_t *cr, const sArtJob &job, int) {
    const sPen p{cr, job};
    const double w = job.width;
    const double h = job.height;
    const std::string &v = job.variant;
    const double cx = w / 2;
    const double cy = h / 2;
    // Sizes derive from the shorter side: a 48-pixel icon has r = 17.28, which leaves a margin for
    // outlines and for parts that reach a little beyond r.
    const double r = std::fmin(w, h) * 0.36;
    if (v == "wood") {
        for (int i = 0; i < 3; ++i) {
            // Two logs lie side by side, and the third (i == 2) rests in the middle above them;
            // drawn last, it overlaps both.
            const double y = cy + (i == 2 ? -r * 0.45 : r * 0.3);
            const double x = i == 2 ? cx : cx + (i == 0 ? -r * 0.5 : r * 0.5);
            p.RoundRect(x - r * 0.75, y - r * 0.32, r * 1.5, r * 0.64, r * 0.3);
            p.Shade(p.C("bark"), x - r * 0.75, y - r * 0.32, r * 1.5, r * 0.64);
            p.Ball(p.C("woodCut"), x + r * 0.62, y, r * 0.22, r * 0.3);
        }
    } else if (v == "stone") {
        p.Ball(p.C("stone"), cx - r * 0.35, cy + r * 0.25, r * 0.6, r * 0.45);
        p.Ball(Lighter(p.C("stone"), 0.12), cx + r * 0.3, cy + r * 0.1, r * 0.55, r * 0.5);
        p.Ball(Darker(p.C("stone"), 0.05), cx, cy - r * 0.35, r * 0.45, r * 0.38);
    } else if (v == "water") {
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy - r * 1.1);
        cairo_curve_to(cr, cx + r * 0.3, cy - r * 0.5, cx + r * 0.85, cy, cx + r * 0.8,
                       cy + r * 0.4);
        // The arc goes through the bottom of the drop, since angles grow clockwise on the screen.
        // Starting and ending 0.05 radians inside the half circle brings its ends close to those
        // of the two curves, and cairo bridges the small gap with a line.
        cairo_arc(cr, cx, cy + r * 0.35, r * 0.8, 0.05, kPi - 0.05);
        cairo_curve_to(cr, cx - r * 0.85, cy, cx - r * 0.3, cy - r * 0.5, cx, cy - r * 1.1);
        cairo_close_path(cr);
        p.Shade(p.C("water"), cx - r, cy - r, 2 * r, 2 * r);
        p.Ball(Lighter(p.C("water"), 0.7), cx - r * 0.35, cy + r * 0.2, r * 0.14, r * 0.25);
    } else if (v == "food") {
        p.Ball(p.C("apple"), cx, cy + r * 0.1, r * 0.85, r * 0.8);
        p.Limb(cx, cy - r * 0.6, cx + r * 0.1, cy - r * 0.95, p.C("bark"), 2);
        p.Ellipse(cx + r * 0.4, cy - r * 0.85, r * 0.3, r * 0.14);
        p.Shade(p.C("leaf"), cx + r * 0.1, cy - r, r * 0.6, r * 0.3, 1);
    } else if (v == "gold") {
        p.Ball(p.C("gold"), cx, cy, r, r);
        p.Ellipse(cx, cy, r * 0.68, r * 0.68);
        p.Stroke(1.2);
        const double star[] = {cx,
                               cy - r * 0.45,
                               cx + r * 0.13,
                               cy - r * 0.13,
                               cx + r * 0.45,
                               cy,
                               cx + r * 0.13,
                               cy + r * 0.13,
                               cx,
                               cy + r * 0.45,
                               cx - r * 0.13,
                               cy + r * 0.13,
                               cx - r * 0.45,
                               cy,
                               cx - r * 0.13,
                               cy - r * 0.13};
        p.Poly(star, 8);
        p.Shade(Lighter(p.C("gold"), 0.4), cx - r * 0.45, cy - r * 0.45, r * 0.9, r * 0.9, 1);
    } else if (v == "worker") {
        p.RoundRect(cx - r * 0.75, cy + r * 0.1, r * 1.5, r * 0.95, r * 0.4);
        p.Shade(p.C("shirt"), cx - r * 0.75, cy + r * 0.1, r * 1.5, r * 0.95);
        p.Ball(p.C("skin"), cx, cy - r * 0.35, r * 0.55, r * 0.55);
        p.Ellipse(cx, cy - r * 0.75, r * 0.6, r * 0.2);
        p.Shade(p.C("cap"), cx - r * 0.6, cy - r * 0.95, r * 1.2, r * 0.4, 1.5);
    } else if (v == "clock") {
        p.Ball(p.C("parchment"), cx, cy, r, r);
        for (int i = 0; i < 12; ++i) {
            const double a = i * kPi / 6;
            p.Line(cx + std::cos(a) * r * 0.72, cy + std::sin(a) * r * 0.72,
                   cx + std::cos(a) * r * 0.85, cy + std::sin(a) * r * 0.85, p.C("outline"), 1.2);
        }
        p.Line(cx, cy, cx, cy - r * 0.6, p.C("outline"), 2);
        p.Line(cx, cy, cx + r * 0.45, cy + r * 0.1, p.C("outline"), 2);
    } else { // "star" and any other name
        double xy[20];
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart, the first pointing straight up. Even ones lie at 1.05
            // r and odd ones at 0.45 r, which makes five points; xy needs two values for each
            // corner.
            const double a = -kPi / 2 + i * kPi / 5;
            const double rr = i % 2 == 0 ? r * 1.05 : r * 0.45;
            xy[2 * i] = cx + std::cos(a) * rr;
            xy[2 * i + 1] = cy + std::sin(a) * rr;
        }
        p.Poly(xy, 10);
        p.Shade(p.C("gold"), cx - r, cy - r, 2 * r, 2 * r);
    }
}

// ---- effects ----

// A soft white dot for particles: tinted by the effect, so it is white.
void DrawDot(cairo_t *cr, const sArtJob &job, int) {
    const double r = std::fmin(job.width, job.height) / 2.0;
    // The circle touches the edges of a square picture, and its last stop is fully transparent, so
    // the corners outside it stay empty. In a picture that is not square the dot sits at the upper
    // or left end.
    cairo_pattern_t *g = cairo_pattern_create_radial(r, r, 0, r, r, r);
    cairo_pattern_add_color_stop_rgba(g, 0.0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 1, 1, 0.8);
    cairo_pattern_add_color_stop_rgba(g, 1.0, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

// ---- the window icon: a waystone with its rune on a rounded tile ----

void DrawAppIcon(cairo_t *cr, const sArtJob &job, int) {
    const sPen p{cr, job};
    const double w = job.width;
    const double h = job.height;
    // Margins, corners and line widths are all fractions of the size, so the icon keeps its look
    // at other sizes: at 64 pixels the margin is 4 and the tile's outline 2.
    const double m = w / 16;
    p.RoundRect(m, m, w - 2 * m, h - 2 * m, w / 6);
    p.Shade(p.C("sky"), m, m, w - 2 * m, h - 2 * m, w / 32);
    // Grass.
    cairo_save(cr);
    p.RoundRect(m, m, w - 2 * m, h - 2 * m, w / 6);
    cairo_clip(cr);
    // The centre of the ellipse lies below the picture, so its top alone shows, as a low hill. The
    // clip keeps it inside the rounded tile.
    p.Ellipse(w / 2, h * 1.05, w * 0.75, h * 0.32);
    p.Shade(p.C("grass"), 0, h * 0.72, w, h * 0.3, w / 40);
    cairo_restore(cr);
    const double stone[] = {w * 0.3,  h * 0.82, w * 0.33, h * 0.3, w * 0.5,
                            h * 0.17, w * 0.67, h * 0.3,  w * 0.7, h * 0.82};
    p.Poly(stone, 5);
    p.Shade(p.C("stone"), w * 0.3, h * 0.17, w * 0.4, h * 0.65, w / 24);
    const sArtRgb rune = p.C("rune");
    p.Line(w * 0.5, h * 0.33, w * 0.5, h * 0.7, rune, w / 16);
    p.Line(w * 0.5, h * 0.45, w * 0.6, h * 0.37, rune, w / 16);
    p.Line(w * 0.5, h * 0.55, w * 0.4, h * 0.47, rune, w / 16);
}

// ---- the border picture: dark wooden planks ----

void DrawBoard(cairo_t *cr, const sArtJob &job, int) {
    const sPen p{cr, job};
    const double w = job.width;
    const double h = job.height;
    const sArtRgb wood = p.C("boardWood");
    // Used as the step of the loop below, so it must be above zero, and wide enough for the 12
    // pixels that the grain leaves free.
    const double plank = job.section->Number("plank", 64);
    uint32_t seed = 12345u; // the grain is the same on every run
    auto next = [&seed]() {
        // Unsigned arithmetic wraps round at 32 bits, which the generator relies on. The upper 24
        // bits become a number from 0 up to but not including 1. One sequence serves colours,
        // grain and nails, so a call added or removed changes everything drawn after it.
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (double x = 0; x < w; x += plank) {
        // At most 60% of the way to a tone 25% darker, so a plank is at most 15% darker than the
        // base colour.
        const sArtRgb c = Mix(wood, Darker(wood, 0.25), next() * 0.6);
        cairo_rectangle(cr, x, 0, plank, h);
        p.Shade(c, x, 0, plank, h, 3);
        for (int i = 0; i < 7; ++i) {
            // The grain starts at least 6 pixels from both edges and sways by 3, so it stays on
            // its plank. Adding i to the sine shifts the waves so that neighbouring lines do not
            // run in step.
            const double gx = x + 6 + next() * (plank - 12);
            cairo_new_path(cr);
            cairo_move_to(cr, gx, 0);
            for (double y = 0; y <= h; y += 32) {
                cairo_line_to(cr, gx + std::sin(y / 90.0 + i) * 3, y);
            }
            const sArtRgb grain = Darker(c, 0.3);
            cairo_set_source_rgba(cr, grain.r, grain.g, grain.b, 0.5);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        // The first pair of nails lies 40 to 100 pixels down and further ones follow at 220 to
        // 340. Both nails of a pair share y, so they form a level row.
        for (double y = 40 + next() * 60; y < h; y += 220 + next() * 120) {
            p.Ball(p.C("metal"), x + 8, y, 3, 3);
            p.Ball(p.C("metal"), x + plank - 8, y, 3, 3);
        }
    }
}

// The name, the drawing function and the default width, height and number of frames, which
// DrawSection uses where a section sets none. Width and height are those of a single frame.
const sArtRecipe kRecipes[] = {
    {"worker", DrawWorker, 56, 72, 8},  {"barn", DrawBarn, 192, 168, 1},
    {"tree", DrawTree, 96, 128, 1},     {"stone", DrawStone, 80, 64, 1},
    {"bonus", DrawBonus, 48, 48, 8},    {"icon", DrawIcon, 48, 48, 1},
    {"dot", DrawDot, 32, 32, 1},        {"appicon", DrawAppIcon, 64, 64, 1},
    {"board", DrawBoard, 1024, 768, 1},
};

} // namespace

// The pointer leads into the constant table and stays valid for the whole run. The result is null
// for an unknown name and also for "svg", which the caller handles itself.
const sArtRecipe *artFindRecipe(const std::string &name) {
    for (const sArtRecipe &r : kRecipes) {
        if (name == r.name) {
            return &r;
        }
    }
    return nullptr;
}

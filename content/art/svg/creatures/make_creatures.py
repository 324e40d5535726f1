#!/usr/bin/env python3
"""Writes the creature pictures' SVG sources (frames one under another).

    python3 content/art/svg/creatures/make_creatures.py

Colours are palette names or the "${name}" settings of the recipes in
content/art/creatures.ini, so one source serves every animal of a shape.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
O = "${outline}"
STROKE = f'stroke="{O}" stroke-width="2" stroke-linejoin="round"'


def write(name, w, h, frames, comment):
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h * len(frames)}" '
             f'viewBox="0 0 {w} {h * len(frames)}">', f"  <!-- {comment} -->"]
    for i, body in enumerate(frames):
        parts.append(f'<g transform="translate(0 {i * h})">')
        parts.append(body)
        parts.append("</g>")
    parts.append("</svg>\n")
    with open(os.path.join(HERE, name), "w") as f:
        f.write("\n".join(parts))


def shadow(cx, cy, rx, ry=5, opacity=0.22):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="#000000" opacity="{opacity}"/>'


# --- four-legged animals (96 x 80 a frame, facing right) --------------------

def quad(leg=0.0, head_dy=0.0, head_dx=0.0, body_dy=0.0, dx=0.0, opacity=1.0, tail=0.0):
    s = []
    s.append(f'<g transform="translate({dx:.1f} 0)" opacity="{opacity:.2f}">')
    s.append(shadow(48, 72, 34))
    # legs: back pair and front pair swing against each other
    for x0, phase in ((24, 1), (34, -1), (58, -1), (68, 1)):
        off = leg * phase
        s.append(f'<path d="M{x0} {48 + body_dy:.1f} L{x0 + 8} {48 + body_dy:.1f} '
                 f'L{x0 + 8 + off:.1f} 70 L{x0 + off:.1f} 70 Z" fill="${{leg}}" {STROKE}/>')
        s.append(f'<rect x="{x0 + off:.1f}" y="67" width="8" height="4" fill="{O}"/>')
    # tail
    s.append(f'<path d="M16 {34 + body_dy:.1f} C8 {36 + body_dy + tail:.1f} 6 {44 + body_dy + tail:.1f} '
             f'10 {50 + body_dy + tail:.1f}" fill="none" stroke="{O}" stroke-width="3" '
             f'stroke-linecap="round"/>')
    # body with a lighter belly and the light from the upper left
    s.append(f'<rect x="14" y="{24 + body_dy:.1f}" width="62" height="30" rx="14" fill="${{body}}" '
             f'{STROKE}/>')
    s.append(f'<path d="M22 {46 + body_dy:.1f} C36 {54 + body_dy:.1f} 54 {54 + body_dy:.1f} 68 '
             f'{46 + body_dy:.1f}" fill="none" stroke="${{belly}}" stroke-width="5" '
             f'stroke-linecap="round"/>')
    s.append(f'<ellipse cx="34" cy="{30 + body_dy:.1f}" rx="14" ry="4" fill="#ffffff" '
             f'opacity="0.18"/>')
    # spots (snow leopards and the like)
    s.append(f'<g opacity="${{spots}}" fill="{O}"><circle cx="30" cy="{36 + body_dy:.1f}" r="2.5"/>'
             f'<circle cx="44" cy="{32 + body_dy:.1f}" r="2.5"/><circle cx="56" cy="{40 + body_dy:.1f}" '
             f'r="2.5"/><circle cx="38" cy="{44 + body_dy:.1f}" r="2"/></g>')
    hx, hy = 80 + head_dx, 30 + head_dy + body_dy
    s.append(f'<g transform="translate({hx - 80:.1f} {hy - 30:.1f})">')
    # horns (buffalo, goat) and ears
    s.append(f'<path d="M74 20 C70 10 62 10 60 14 M86 20 C90 10 98 10 96 16" fill="none" '
             f'stroke="${{horn}}" stroke-width="4" stroke-linecap="round" opacity="${{horns}}"/>')
    s.append(f'<path d="M72 20 L70 12 L77 17 Z M88 20 L90 12 L83 17 Z" fill="${{body}}" {STROKE}/>')
    s.append(f'<rect x="68" y="16" width="24" height="24" rx="9" fill="${{body}}" {STROKE}/>')
    s.append(f'<ellipse cx="86" cy="35" rx="9" ry="6" fill="${{snout}}" {STROKE}/>')
    s.append(f'<circle cx="84" cy="35" r="1.4" fill="{O}"/><circle cx="89" cy="35" r="1.4" fill="{O}"/>')
    s.append(f'<circle cx="76" cy="25" r="2" fill="{O}"/><circle cx="85" cy="25" r="2" fill="{O}"/>')
    # tusks (boars)
    s.append(f'<path d="M81 40 L79 46 M91 40 L93 46" stroke="${{trim}}" stroke-width="3" '
             f'stroke-linecap="round" opacity="${{tusks}}"/>')
    s.append("</g></g>")
    return "\n".join(s)


def quadrupeds():
    idle = [quad(head_dy=0), quad(head_dy=1.5, body_dy=0.5, tail=2)]
    # the action: the head goes down (grazing, snorting), a foot stamps
    act = [quad(head_dy=4, head_dx=1), quad(head_dy=9, head_dx=2, leg=2),
           quad(head_dy=9, head_dx=2, leg=-2, tail=3), quad(head_dy=4, head_dx=1)]
    # driven off: it turns tail and runs out of the picture, fading
    leave = [quad(leg=5 * math.sin(i * math.pi / 2), dx=i * 9, opacity=1.0 - i * 0.22, tail=3)
             for i in range(4)]
    write("quad_idle.svg", 112, 80, idle, "A four-legged animal, idle: two frames.")
    write("quad_act.svg", 112, 80, act, "A four-legged animal, acting: four frames.")
    write("quad_leave.svg", 112, 80, leave, "A four-legged animal driven off: four frames.")


# --- the wasp (24 x 24) -----------------------------------------------------

def wasps():
    frames = []
    for up in (True, False):
        wy = 4 if up else 9
        frames.append("\n".join([
            f'<ellipse cx="10" cy="{wy + 3}" rx="5" ry="3" fill="#ffffff" opacity="0.75" {STROKE}/>',
            f'<ellipse cx="15" cy="{wy + 3}" rx="5" ry="3" fill="#ffffff" opacity="0.75" {STROKE}/>',
            f'<ellipse cx="12" cy="14" rx="7" ry="4.5" fill="${{gold}}" {STROKE}/>',
            f'<path d="M10 10 L10 18 M14 10 L14 18" stroke="{O}" stroke-width="2"/>',
            f'<circle cx="19" cy="13" r="3" fill="{O}"/>',
            f'<path d="M5 14 L2 15" stroke="{O}" stroke-width="2" stroke-linecap="round"/>']))
    write("wasp.svg", 24, 24, frames, "A wasp, wings beating: two frames.")


# --- the penguin (48 x 56) --------------------------------------------------

def penguin(flap=0.0, bob=0.0, lying=False):
    if lying:
        return "\n".join([
            shadow(24, 46, 20, 4),
            f'<ellipse cx="24" cy="38" rx="20" ry="9" fill="#2a2a38" {STROKE}/>',
            f'<ellipse cx="26" cy="41" rx="14" ry="5" fill="#f6f2ea"/>',
            f'<circle cx="42" cy="34" r="6" fill="#2a2a38" {STROKE}/>',
            f'<path d="M47 34 L53 36 L47 38 Z" fill="${{cap}}" {STROKE}/>',
            f'<circle cx="43" cy="32" r="1.5" fill="#ffffff"/>',
            f'<path d="M8 34 L2 30 M8 42 L2 46" stroke="{O}" stroke-width="3" '
            f'stroke-linecap="round"/>'])
    y = bob
    return "\n".join([
        shadow(24, 52, 14, 4),
        f'<path d="M16 50 L14 54 L22 54 Z M30 50 L34 54 L26 54 Z" fill="${{cap}}" {STROKE}/>',
        f'<ellipse cx="24" cy="{32 + y:.1f}" rx="13" ry="19" fill="#2a2a38" {STROKE}/>',
        f'<ellipse cx="25" cy="{36 + y:.1f}" rx="8" ry="13" fill="#f6f2ea"/>',
        f'<path d="M12 {26 + y:.1f} L{4 - flap:.1f} {38 + y - flap * 2:.1f} L12 {40 + y:.1f} Z" '
        f'fill="#2a2a38" {STROKE}/>',
        f'<path d="M36 {26 + y:.1f} L{44 + flap:.1f} {38 + y - flap * 2:.1f} L36 {40 + y:.1f} Z" '
        f'fill="#2a2a38" {STROKE}/>',
        f'<circle cx="21" cy="{20 + y:.1f}" r="2" fill="#ffffff"/><circle cx="28" cy="{20 + y:.1f}" '
        f'r="2" fill="#ffffff"/>',
        f'<circle cx="21.5" cy="{20 + y:.1f}" r="1" fill="{O}"/><circle cx="28.5" cy="{20 + y:.1f}" '
        f'r="1" fill="{O}"/>',
        f'<path d="M22 {24 + y:.1f} L24.5 {29 + y:.1f} L27 {24 + y:.1f} Z" fill="${{cap}}" {STROKE}/>'])


def penguins():
    write("penguin_idle.svg", 48, 56, [penguin(), penguin(bob=1)], "A penguin, idle: two frames.")
    write("penguin_act.svg", 48, 56, [penguin(flap=f) for f in (2, 5, 2, 0)],
          "A penguin flapping: four frames.")
    # Drawn head up: the game turns it along the slide (a quarter turn for a
    # slide to the right).
    lying = f'<g transform="rotate(-90 28 28) translate(4 -10)">{penguin(lying=True)}</g>'
    write("penguin_slide.svg", 56, 56, [lying] * 2, "A penguin sliding on its belly: two frames.")


# --- the rabbit (48 x 48) ---------------------------------------------------

def rabbit(view="side", hop=0.0, ear=0.0, scale=1.0, opacity=1.0, nibble=0.0):
    s = [f'<g opacity="{opacity:.2f}" transform="translate({24 * (1 - scale):.1f} '
         f'{44 * (1 - scale):.1f}) scale({scale:.2f})">', shadow(24, 44, 13, 3)]
    y = -hop
    if view == "side":
        s.append(f'<ellipse cx="20" cy="{34 + y:.1f}" rx="13" ry="9" fill="${{body}}" {STROKE}/>')
        s.append(f'<circle cx="8" cy="{31 + y:.1f}" r="4" fill="#ffffff" {STROKE}/>')
        s.append(f'<ellipse cx="30" cy="{41 + y:.1f}" rx="5" ry="3" fill="${{body}}" {STROKE}/>')
        s.append(f'<path d="M30 {20 + y:.1f} C{28 - ear:.1f} {8 + y:.1f} {33 - ear:.1f} {6 + y:.1f} '
                 f'34 {19 + y:.1f}" fill="${{body}}" {STROKE}/>')
        s.append(f'<path d="M35 {20 + y:.1f} C{36 + ear:.1f} {8 + y:.1f} {41 + ear:.1f} {9 + y:.1f} '
                 f'38 {21 + y:.1f}" fill="${{body}}" {STROKE}/>')
        s.append(f'<circle cx="35" cy="{27 + y:.1f}" r="8" fill="${{body}}" {STROKE}/>')
        s.append(f'<circle cx="38" cy="{25 + y:.1f}" r="1.6" fill="{O}"/>')
        s.append(f'<circle cx="{42.5 + nibble:.1f}" cy="{29 + y:.1f}" r="1.5" fill="#f0a0a8"/>')
    else:
        # seen from behind (up) or from the front (down)
        front = view == "down"
        s.append(f'<ellipse cx="24" cy="{34 + y:.1f}" rx="11" ry="10" fill="${{body}}" {STROKE}/>')
        if not front:
            s.append(f'<circle cx="24" cy="{40 + y:.1f}" r="4" fill="#ffffff" {STROKE}/>')
        s.append(f'<path d="M19 {18 + y:.1f} C{16 - ear:.1f} {6 + y:.1f} 21 {4 + y:.1f} 22 {17 + y:.1f}'
                 f'" fill="${{body}}" {STROKE}/>')
        s.append(f'<path d="M26 {17 + y:.1f} C27 {4 + y:.1f} {32 + ear:.1f} {6 + y:.1f} 29 {18 + y:.1f}'
                 f'" fill="${{body}}" {STROKE}/>')
        s.append(f'<circle cx="24" cy="{24 + y:.1f}" r="8" fill="${{body}}" {STROKE}/>')
        if front:
            s.append(f'<circle cx="21" cy="{23 + y:.1f}" r="1.6" fill="{O}"/><circle cx="27" '
                     f'cy="{23 + y:.1f}" r="1.6" fill="{O}"/>')
            s.append(f'<circle cx="24" cy="{27 + y:.1f}" r="1.5" fill="#f0a0a8"/>')
    s.append("</g>")
    return "\n".join(s)


def rabbits():
    write("rabbit_idle.svg", 48, 48, [rabbit(), rabbit(ear=1)], "A rabbit, idle: two frames.")
    write("rabbit_act.svg", 48, 48, [rabbit(nibble=n, ear=e) for n, e in ((0, 0), (1, 2), (0, 3), (1, 1))],
          "A rabbit nibbling, ears twitching: four frames.")
    for view, name in (("side", "side"), ("up", "up"), ("down", "down")):
        write(f"rabbit_walk_{name}.svg", 48, 48,
              [rabbit(view=view, hop=h, ear=h / 3) for h in (0, 4, 6, 3)],
              f"A rabbit hopping ({name}): four frames.")
    write("rabbit_caught.svg", 48, 48,
          [rabbit(hop=h, scale=s, opacity=o) for h, s, o in ((2, 1.0, 1.0), (8, 0.85, 0.9),
                                                              (12, 0.6, 0.6), (14, 0.35, 0.25))],
          "A rabbit caught, leaping into the catcher's arms: four frames, played once.")


# --- the shaman (64 x 96) ---------------------------------------------------

def shaman(arm=0.0, staff_up=0.0, glow=0.0, bob=0.0, sparkle=0.0):
    y = bob
    s = [shadow(32, 92, 18, 4)]
    if glow > 0:
        s.append(f'<circle cx="32" cy="52" r="{26 + glow * 6:.1f}" fill="${{glow}}" '
                 f'opacity="{0.15 + glow * 0.35:.2f}"/>')
    # robe and belt
    s.append(f'<path d="M18 {44 + y:.1f} L46 {44 + y:.1f} L52 90 L12 90 Z" fill="${{robe}}" {STROKE}/>')
    s.append(f'<path d="M20 {62 + y:.1f} L44 {62 + y:.1f}" stroke="${{trim}}" stroke-width="4"/>')
    s.append(f'<path d="M24 90 L26 74 M40 90 L38 74" stroke="{O}" stroke-width="1.5" opacity="0.5"/>')
    # staff in the right hand (viewer's left), raised while casting
    sy = -staff_up
    s.append(f'<path d="M12 {30 + sy + y:.1f} L12 {92 + sy:.1f}" stroke="${{wood}}" stroke-width="4" '
             f'stroke-linecap="round"/>')
    s.append(f'<circle cx="12" cy="{28 + sy + y:.1f}" r="5" fill="${{gem}}" {STROKE}/>')
    if sparkle > 0:
        for k in range(5):
            a = k * 2 * math.pi / 5 + sparkle
            px, py = 12 + math.cos(a) * 10, 28 + sy + y + math.sin(a) * 10
            s.append(f'<circle cx="{px:.1f}" cy="{py:.1f}" r="2" fill="${{glow}}"/>')
    s.append(f'<path d="M20 {50 + y:.1f} L13 {58 + sy * 0.3 + y:.1f}" stroke="${{robe}}" stroke-width="7" '
             f'stroke-linecap="round"/>')
    # the other arm: down, or held out asking for the payment
    ax, ay = 52, 60 - arm * 14
    s.append(f'<path d="M44 {50 + y:.1f} L{ax:.1f} {ay + y:.1f}" stroke="${{robe}}" stroke-width="7" '
             f'stroke-linecap="round"/>')
    s.append(f'<circle cx="{ax:.1f}" cy="{ay + y:.1f}" r="4" fill="${{skin}}" {STROKE}/>')
    # head, beard, feathered headdress
    s.append(f'<circle cx="32" cy="{34 + y:.1f}" r="11" fill="${{skin}}" {STROKE}/>')
    s.append(f'<path d="M24 {38 + y:.1f} C26 {52 + y:.1f} 38 {52 + y:.1f} 40 {38 + y:.1f} Z" '
             f'fill="${{trim}}" {STROKE}/>')
    s.append(f'<circle cx="28" cy="{33 + y:.1f}" r="1.6" fill="{O}"/><circle cx="36" cy="{33 + y:.1f}" '
             f'r="1.6" fill="{O}"/>')
    for fx, tilt in ((24, -8), (32, 0), (40, 8)):
        s.append(f'<path d="M{fx} {26 + y:.1f} L{fx + tilt:.1f} {10 + y:.1f} L{fx + 4} {25 + y:.1f} Z" '
                 f'fill="${{feather}}" {STROKE}/>')
    s.append(f'<path d="M20 {27 + y:.1f} L44 {27 + y:.1f}" stroke="${{band}}" stroke-width="4"/>')
    return "\n".join(s)


def figure_leave():
    # A standing figure driven off: it walks out of the picture, fading.
    frames = [f'<g transform="translate({i * 8} 0)" opacity="{1.0 - i * 0.24:.2f}">'
              f'{shaman(bob=i % 2)}</g>' for i in range(4)]
    write("figure_leave.svg", 96, 96, frames, "A standing figure driven off: four frames.")


def cobra(sway=0.0, rise=0.0, dx=0.0, opacity=1.0):
    hx, hy = 40 + sway, 22 - rise
    return "\n".join([
        f'<g transform="translate({dx:.1f} 0)" opacity="{opacity:.2f}">',
        shadow(32, 58, 22, 4),
        f'<path d="M10 54 C18 46 44 62 52 52 C58 44 46 40 {hx - 4:.1f} {hy + 18:.1f}" fill="none" '
        f'stroke="{O}" stroke-width="11" stroke-linecap="round"/>',
        f'<path d="M10 54 C18 46 44 62 52 52 C58 44 46 40 {hx - 4:.1f} {hy + 18:.1f}" fill="none" '
        f'stroke="${{body}}" stroke-width="7" stroke-linecap="round"/>',
        f'<ellipse cx="{hx:.1f}" cy="{hy + 8:.1f}" rx="12" ry="10" fill="${{belly}}" {STROKE}/>',
        f'<ellipse cx="{hx:.1f}" cy="{hy:.1f}" rx="7" ry="6" fill="${{body}}" {STROKE}/>',
        f'<circle cx="{hx - 2.5:.1f}" cy="{hy - 1:.1f}" r="1.5" fill="{O}"/>'
        f'<circle cx="{hx + 2.5:.1f}" cy="{hy - 1:.1f}" r="1.5" fill="{O}"/>',
        f'<path d="M{hx:.1f} {hy + 6:.1f} l0 {3 + rise / 3:.1f} l-2 2 M{hx:.1f} {hy + 9 + rise / 3:.1f} '
        f'l2 2" stroke="#d8403a" stroke-width="1.5" fill="none"/>',
        "</g>"])


def cobras():
    write("cobra_idle.svg", 64, 64, [cobra(sway=-2), cobra(sway=2)], "A cobra swaying: two frames.")
    write("cobra_act.svg", 64, 64, [cobra(rise=r, sway=r / 2) for r in (2, 6, 9, 4)],
          "A cobra rearing to strike: four frames.")
    write("cobra_leave.svg", 64, 64, [cobra(dx=i * 8, opacity=1.0 - i * 0.24) for i in range(4)],
          "A cobra driven off, slithering away: four frames.")


def shamans():
    write("shaman_idle.svg", 64, 96, [shaman(), shaman(bob=1)], "A shaman, idle: two frames.")
    write("shaman_ask.svg", 64, 96, [shaman(arm=a) for a in (0.4, 1.0, 1.0, 0.4)],
          "A shaman holding out his hand for the payment: four frames.")
    write("shaman_cast.svg", 64, 96,
          [shaman(staff_up=u, glow=g, sparkle=sp) for u, g, sp in ((4, 0.2, 0.3), (10, 0.5, 1.2),
                                                                   (12, 0.8, 2.1), (8, 1.0, 3.0))],
          "A paid shaman casting his spell: four frames.")
    write("shaman_appear.svg", 64, 96,
          [shaman(glow=g, bob=b) for g, b in ((1.0, 0), (0.7, 1), (0.4, 0), (0.2, 1))],
          "A shaman appearing in a glow: four frames.")


# --- the test levels' river and its bridge ----------------------------------

def river():
    waves = "".join(f'<path d="M{14 + (k % 3) * 16} {20 + k * 38} q6 -5 12 0" fill="none" '
                    f'stroke="#ffffff" stroke-width="2" opacity="0.5"/>' for k in range(20))
    body = (f'<rect x="6" y="0" width="84" height="768" fill="${{water}}"/>'
            f'<path d="M6 0 L6 768 M90 0 L90 768" stroke="${{grass}}" stroke-width="6"/>'
            f'<path d="M9 0 L9 768 M87 0 L87 768" stroke="{O}" stroke-width="2" opacity="0.6"/>'
            + waves)
    write("river.svg", 96, 768, [body], "A river running down the map: one frame.")


def bridge(broken):
    s = [f'<path d="M8 16 L152 16 M8 56 L152 56" stroke="${{wood}}" stroke-width="5" '
         f'stroke-linecap="round"/>']
    for k in range(9):
        x = 14 + k * 16
        if broken and 3 <= k <= 5:
            continue
        tilt = 4 if broken and k in (2, 6) else 0
        s.append(f'<rect x="{x}" y="{18 + tilt}" width="12" height="36" rx="2" fill="${{woodCut}}" '
                 f'{STROKE}/>')
    for x in (8, 152):
        s.append(f'<circle cx="{x}" cy="16" r="5" fill="${{bark}}" {STROKE}/>')
        s.append(f'<circle cx="{x}" cy="56" r="5" fill="${{bark}}" {STROKE}/>')
    return "\n".join(s)


def bridges():
    write("bridge_mended.svg", 160, 72, [bridge(False)], "A plank bridge, whole: one frame.")
    write("bridge_broken.svg", 160, 72, [bridge(True)], "A plank bridge, broken: one frame.")


if __name__ == "__main__":
    river()
    bridges()
    quadrupeds()
    wasps()
    penguins()
    rabbits()
    shamans()
    figure_leave()
    cobras()

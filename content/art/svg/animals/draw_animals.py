#!/usr/bin/env python3
# Redraws the SVG pictures of the quest animals and the captives beside this
# script (frames are bands one under another); cowhouse.svg is drawn by hand.
#
#     python3 content/art/svg/animals/draw_animals.py
import math, os
OUT = os.path.dirname(os.path.abspath(__file__))
OL = 'stroke="${outline}" stroke-width="2" stroke-linejoin="round"'

def svg(name, w, h, frames, draw, note):
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h*frames}" viewBox="0 0 {w} {h*frames}">',
             f'  <!-- {note} -->']
    for f in range(frames):
        parts.append(f'<g transform="translate(0 {h*f})">')
        parts.append(draw(f, frames))
        parts.append('</g>')
    parts.append('</svg>')
    with open(os.path.join(OUT, name), "w") as fh:
        fh.write("\n".join(parts) + "\n")

def shadow(cx, cy, rx, ry):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="#000000" opacity="0.22"/>'

def n(v):
    return f"{v:.1f}"

# --- mammoth (128 x 112) ---------------------------------------------------
FUR, FURD, FURL = "#8a5632", "#5e3620", "#a8704a"
def mammoth(pose):
    def draw(f, frames):
        ph = 2 * math.pi * f / frames
        legs = [0, 0, 0, 0]
        body_dy = 0.0
        trunk = 0.0
        head_rot = 0.0
        if pose == "walk":
            legs = [math.sin(ph) * 8, -math.sin(ph) * 8, -math.sin(ph) * 8, math.sin(ph) * 8]
            body_dy = abs(math.sin(ph)) * -2
        elif pose == "idle":
            body_dy = math.sin(ph) * 1.2
            trunk = math.sin(ph) * 4
        elif pose == "joy":
            body_dy = -abs(math.sin(ph)) * 8
            trunk = -28 - math.sin(ph) * 6
            legs = [0, 0, -6 * abs(math.sin(ph)), -6 * abs(math.sin(ph))]
        elif pose == "reject":
            head_rot = math.sin(ph) * 12
            trunk = 6
        s = [shadow(64, 104, 50, 7)]
        s.append(f'<g transform="translate(0 {n(body_dy)})">')
        for i, (lx, back) in enumerate([(38, True), (82, True), (46, False), (90, False)]):
            fill = FURD if back else FUR
            dx = legs[i]
            s.append(f'<path d="M{lx-8} 70 L{lx+8} 70 L{n(lx+7+dx)} 100 L{n(lx-7+dx)} 100 Z" fill="{fill}" {OL}/>')
            s.append(f'<ellipse cx="{n(lx+dx)}" cy="100" rx="8" ry="3" fill="${{trim}}" {OL}/>')
        s.append(f'<path d="M20 70 C14 40 34 22 64 22 C92 22 108 36 104 66 C100 84 30 86 20 70 Z" fill="{FUR}" {OL}/>')
        s.append(f'<path d="M30 40 C44 30 70 28 86 34" fill="none" stroke="{FURL}" stroke-width="4" stroke-linecap="round"/>')
        s.append(f'<path d="M26 74 L30 84 L36 74 L42 86 L48 76 L56 86 L62 76 L70 86 L76 76 L84 84 L90 74" fill="none" stroke="{FURD}" stroke-width="3" stroke-linejoin="round"/>')
        s.append(f'<g transform="rotate({n(head_rot)} 98 44)">')
        s.append(f'<ellipse cx="100" cy="42" rx="20" ry="22" fill="{FUR}" {OL}/>')
        s.append(f'<ellipse cx="88" cy="40" rx="9" ry="14" fill="{FURD}" {OL}/>')
        s.append(f'<path d="M112 50 C122 60 {n(122+trunk*0.2)} {n(78+trunk)} {n(116+trunk*0.3)} {n(90+trunk)} L{n(110+trunk*0.3)} {n(88+trunk)} C112 76 108 62 104 56 Z" fill="{FUR}" {OL}/>')
        s.append(f'<path d="M106 58 C116 70 120 74 126 70" fill="none" stroke="${{trim}}" stroke-width="5" stroke-linecap="round"/>')
        s.append(f'<path d="M106 58 C116 70 120 74 126 70" fill="none" stroke="${{outline}}" stroke-width="1" stroke-opacity="0.6"/>')
        s.append(f'<circle cx="106" cy="36" r="3" fill="${{outline}}"/><circle cx="107" cy="35" r="1" fill="#ffffff"/>')
        s.append('</g></g>')
        return "\n".join(s)
    return draw

def mammoth_cold(f, frames):
    ph = 2 * math.pi * f / frames
    a = 0.55 + 0.15 * math.sin(ph)
    s = [f'<g opacity="{n(a)}"><path d="M22 66 C16 40 36 24 64 24 C90 24 104 36 102 62 C98 80 32 82 22 66 Z" fill="#cfeaff" stroke="#7fb8e0" stroke-width="2"/></g>']
    for x in (30, 44, 58, 72, 86):
        s.append(f'<path d="M{x-4} 76 L{x+4} 76 L{x} {90 + (x % 3) * 3} Z" fill="#e8f6ff" stroke="#7fb8e0" stroke-width="1.5"/>')
    for i, (x, y) in enumerate([(40, 34), (70, 30), (96, 40), (56, 50)]):
        r = 4 + (i + f) % 3
        s.append(f'<g stroke="#ffffff" stroke-width="2" stroke-linecap="round"><line x1="{x-r}" y1="{y}" x2="{x+r}" y2="{y}"/><line x1="{x}" y1="{y-r}" x2="{x}" y2="{y+r}"/></g>')
    return "\n".join(s)

# --- crocodile (160 x 64) --------------------------------------------------
CROC, CROCD, CROCL = "#4f8a3a", "#335e26", "#a8c86a"
def person(x, y, shirt, lean):
    return (f'<g transform="translate({n(x)} {n(y)}) rotate({n(lean)})">'
            f'<rect x="-5" y="-10" width="10" height="16" rx="3" fill="${{trousers}}" {OL}/>'
            f'<rect x="-7" y="-28" width="14" height="20" rx="4" fill="${{{shirt}}}" {OL}/>'
            f'<circle cx="0" cy="-34" r="7" fill="${{skin}}" {OL}/>'
            f'<path d="M-7 -37 C-6 -44 6 -44 7 -37 Z" fill="${{hair}}"/>'
            f'<line x1="5" y1="-22" x2="14" y2="-14" stroke="${{skin}}" stroke-width="4" stroke-linecap="round"/></g>')

def croc(pose):
    def draw(f, frames):
        ph = 2 * math.pi * f / frames
        dx = 0.0
        legs = 0.0
        jaw = 2.0
        flat = 0.0
        tail = math.sin(ph) * 3
        if pose in ("move", "move2", "crawl"):
            legs = math.sin(ph) * 6
            dx = math.sin(ph) * 2
            tail = math.sin(ph) * 6
        elif pose == "movestart":
            dx = -2 + f
        elif pose == "pause":
            tail = 0
        elif pose == "dropped":
            flat = f * 1.5
        elif pose == "lastdrop":
            jaw = 2 + f * 4
        s = [shadow(84, 56, 64, 6)]
        s.append(f'<g transform="translate({n(dx)} {n(flat)})">')
        for lx, sgn in ((52, 1), (108, -1)):
            s.append(f'<path d="M{lx} 44 L{n(lx - 10 + legs*sgn)} 56 L{n(lx - 2 + legs*sgn)} 56 L{lx+6} 44 Z" fill="{CROCD}" {OL}/>')
        s.append(f'<path d="M8 {n(40+tail)} C30 34 50 32 70 32 L124 34 C140 34 150 38 156 {n(44-jaw)} L126 46 C100 50 60 52 40 48 C26 46 16 {n(44+tail)} 8 {n(40+tail)} Z" fill="{CROC}" {OL}/>')
        s.append(f'<path d="M126 46 L156 {n(44+jaw)} C150 50 136 50 124 50 Z" fill="{CROCL}" {OL}/>')
        for x in range(46, 120, 12):
            s.append(f'<path d="M{x} 33 L{x+5} 27 L{x+10} 33" fill="{CROCD}" {OL}/>')
        s.append(f'<circle cx="128" cy="32" r="5" fill="#f2e070" {OL}/><circle cx="129" cy="32" r="2" fill="${{outline}}"/>')
        s.append('</g>')
        if pose in ("heldman", "heldwoman"):
            s.append(person(26, 54, "shirt" if pose == "heldman" else "shirtRed", -8 + math.sin(ph) * 2))
        if pose in ("movestart", "move", "pause", "move2", "dropped"):
            lean = -14 if pose in ("move", "move2") else -6
            s.append(person(24 + dx, 56, "shirt", lean + math.sin(ph) * 3))
            s.append(person(40 + dx, 58, "shirtRed", lean - math.sin(ph) * 3))
        return "\n".join(s)
    return draw

# --- cow (96 x 80) ---------------------------------------------------------
def cow(pose):
    def draw(f, frames):
        ph = 2 * math.pi * f / frames
        head_dy = 14 if pose == "graze" else 0
        if pose == "graze":
            head_dy += math.sin(ph) * 2
        legs = math.sin(ph) * 6 if pose == "walk" else 0
        tail = math.sin(ph) * (10 if pose == "gesture" else 3)
        if pose == "gesture":
            head_dy = -4 * abs(math.sin(ph))
        s = [shadow(48, 74, 36, 5)]
        for lx, sg in ((24, 1), (34, -1), (60, -1), (70, 1)):
            s.append(f'<path d="M{lx-4} 50 L{lx+4} 50 L{n(lx+4+legs*sg)} 72 L{n(lx-4+legs*sg)} 72 Z" fill="${{trim}}" {OL}/>')
            s.append(f'<rect x="{n(lx-4+legs*sg)}" y="69" width="8" height="4" fill="${{outline}}"/>')
        s.append(f'<path d="M14 {n(34)} C{n(4+tail)} 40 {n(6+tail)} 52 {n(8+tail)} 58" fill="none" stroke="${{outline}}" stroke-width="2"/>')
        s.append(f'<rect x="14" y="26" width="62" height="30" rx="14" fill="#f6f2ea" {OL}/>')
        s.append(f'<path d="M28 28 C36 26 40 34 34 40 C28 44 22 36 28 28 Z" fill="#7a4a2a"/><path d="M54 36 C62 32 68 40 62 48 C56 52 48 44 54 36 Z" fill="#7a4a2a"/>')
        s.append(f'<ellipse cx="46" cy="57" rx="7" ry="4" fill="#f0a0a8" {OL}/>')
        s.append(f'<g transform="translate(0 {n(head_dy)})">')
        s.append(f'<path d="M72 22 L76 14 M86 22 L84 13" stroke="${{trim}}" stroke-width="4" stroke-linecap="round"/>')
        s.append(f'<rect x="70" y="18" width="20" height="24" rx="8" fill="#f6f2ea" {OL}/>')
        s.append(f'<ellipse cx="80" cy="40" rx="11" ry="7" fill="#f0b0b0" {OL}/>')
        s.append(f'<circle cx="76" cy="27" r="2" fill="${{outline}}"/><circle cx="85" cy="27" r="2" fill="${{outline}}"/>')
        s.append('</g>')
        return "\n".join(s)
    return draw

# --- spider (96 x 96) ------------------------------------------------------
def spider(pose):
    def draw(f, frames):
        ph = 2 * math.pi * f / frames
        twitch = math.sin(ph) * (8 if pose == "fidget" else 2)
        up = pose == "climb"
        s = []
        if not up:
            s.append('<line x1="48" y1="0" x2="48" y2="40" stroke="#ffffff" stroke-opacity="0.75" stroke-width="1"/>')
        for side in (-1, 1):
            for i in range(4):
                a = (-50 + i * 30) + (twitch if i % 2 == f % 2 else -twitch)
                if up:
                    a -= 40
                r = math.radians(a)
                kx = 48 + side * (20 + 10 * math.cos(r))
                ky = 50 + 16 * math.sin(r) - 12
                ex = 48 + side * (36 + 8 * math.cos(r))
                ey = ky + 22 + (-(i * 2) if up else i * 2)
                s.append(f'<path d="M{48+side*8} 52 L{n(kx)} {n(ky)} L{n(ex)} {n(ey)}" fill="none" stroke="${{outline}}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>')
                s.append(f'<path d="M{48+side*8} 52 L{n(kx)} {n(ky)} L{n(ex)} {n(ey)}" fill="none" stroke="#5a3a6a" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>')
        s.append(f'<ellipse cx="48" cy="62" rx="18" ry="20" fill="#4a2e5a" {OL}/>')
        s.append(f'<path d="M40 56 L48 64 L56 56 L48 74 Z" fill="#c0483a"/>')
        s.append(f'<ellipse cx="48" cy="42" rx="12" ry="10" fill="#5a3a6a" {OL}/>')
        for ex in (43, 53):
            s.append(f'<circle cx="{ex}" cy="40" r="3.5" fill="#f2e070"/><circle cx="{ex}" cy="40" r="1.5" fill="${{outline}}"/>')
        return "\n".join(s)
    return draw

# --- yeti (112 x 128) ------------------------------------------------------
YF, YD = "#eef2f6", "#b8c4d0"
def yeti(pose):
    def draw(f, frames):
        ph = 2 * math.pi * f / frames
        arms = 0.0
        mouth = 2.0
        eyes = 1.0
        slump = 0.0
        lie = pose == "asleep"
        smile = pose in ("idlefed", "gesture")
        if pose == "grumble":
            arms = -30 - 10 * math.sin(ph)
            mouth = 6 + 3 * abs(math.sin(ph))
        elif pose == "gesture":
            arms = -20 * abs(math.sin(ph))
        elif pose == "eat":
            arms = -40 + 10 * math.sin(ph)
            mouth = 3 + 3 * abs(math.sin(ph * 2))
        elif pose == "fallasleep":
            eyes = 1.0 - f / (frames - 1)
            slump = f * 4
        elif pose == "idle" or pose == "idlefed":
            slump = math.sin(ph) * 1.5
        if lie:
            return (f'<g transform="translate(0 {n(math.sin(ph) * 1.5)})">'
                    f'<ellipse cx="56" cy="100" rx="46" ry="20" fill="{YF}" {OL}/>'
                    f'<ellipse cx="22" cy="92" rx="18" ry="16" fill="{YF}" {OL}/>'
                    f'<ellipse cx="20" cy="94" rx="10" ry="9" fill="#6a8ab0" {OL}/>'
                    f'<path d="M14 92 L19 92 M22 92 L27 92" stroke="${{outline}}" stroke-width="2"/></g>')
        s = []
        s.append(f'<g transform="translate(0 {n(slump)})">')
        for sx in (-1, 1):
            s.append(f'<g transform="rotate({n(arms*sx)} {56+sx*26} 60)"><path d="M{56+sx*24} 56 C{56+sx*40} 64 {56+sx*40} 84 {56+sx*34} 96 L{56+sx*26} 94 C{56+sx*28} 82 {56+sx*26} 70 {56+sx*18} 64 Z" fill="{YF}" {OL}/></g>')
        s.append(f'<path d="M26 110 C20 70 30 40 56 40 C82 40 92 70 86 110 Z" fill="{YF}" {OL}/>')
        for x in range(32, 84, 9):
            s.append(f'<path d="M{x} 110 L{x+4} 118 L{x+8} 110" fill="{YF}" {OL}/>')
        s.append(f'<path d="M36 70 C44 64 50 70 56 66 C62 70 70 64 76 70" fill="none" stroke="{YD}" stroke-width="3"/>')
        s.append(f'<ellipse cx="56" cy="28" rx="22" ry="20" fill="{YF}" {OL}/>')
        s.append(f'<ellipse cx="56" cy="32" rx="14" ry="12" fill="#6a8ab0" {OL}/>')
        ey = max(eyes, 0.1) * 3
        for ex in (50, 62):
            s.append(f'<ellipse cx="{ex}" cy="28" rx="3" ry="{n(ey)}" fill="#ffffff" {OL}/>')
        if smile:
            s.append('<path d="M50 37 C54 41 58 41 62 37" fill="none" stroke="${outline}" stroke-width="2"/>')
        else:
            s.append(f'<ellipse cx="56" cy="38" rx="5" ry="{n(mouth/2+0.5)}" fill="#3a1a2a"/>')
        s.append('</g>')
        return "\n".join(s)
    return draw

def yeti_shadow(f, frames):
    return shadow(56, 116, 44, 9)

def food(kind):
    def draw(f, frames):
        if kind == "milk":
            return (f'<path d="M10 10 L22 10 L24 16 L24 28 L8 28 L8 16 Z" fill="#f6f2ea" {OL}/>'
                    f'<rect x="8" y="16" width="16" height="5" fill="#6a9ad0"/>')
        if kind == "honey":
            return (f'<ellipse cx="16" cy="20" rx="11" ry="9" fill="#e8a030" {OL}/>'
                    f'<rect x="9" y="8" width="14" height="5" rx="2" fill="#c07a3a" {OL}/>'
                    f'<path d="M10 16 C12 20 14 16 16 20" fill="none" stroke="#ffd860" stroke-width="2"/>')
        return (f'<ellipse cx="18" cy="16" rx="10" ry="8" fill="#c0483a" {OL}/>'
                f'<ellipse cx="18" cy="16" rx="5" ry="4" fill="#e88878"/>'
                f'<line x1="10" y1="22" x2="4" y2="28" stroke="${{trim}}" stroke-width="4" stroke-linecap="round"/>')
    return draw

def zzz(f, frames):
    s = []
    for i in range(3):
        t = ((f + i * frames / 3) % frames) / frames
        x = 8 + i * 16 + t * 8
        y = 60 - t * 40
        sz = 16 + i * 5
        s.append(f'<text x="{n(x)}" y="{n(y)}" font-family="DejaVu Sans" font-weight="bold" font-size="{sz}" fill="#ffffff" stroke="${{outline}}" stroke-width="1" opacity="{n(1 - t * 0.6)}">Z</text>')
    return "\n".join(s)

# --- eagle nest (128 x 96) -------------------------------------------------
def nest_base(f, frames):
    s = [shadow(64, 88, 52, 6)]
    s.append(f'<path d="M12 62 C16 84 112 84 116 62 C100 70 28 70 12 62 Z" fill="${{bark}}" {OL}/>')
    for i in range(9):
        x = 16 + i * 12
        s.append(f'<line x1="{x}" y1="{62 + (i%2)*6}" x2="{x+18}" y2="{72 - (i%3)*3}" stroke="${{wood}}" stroke-width="3" stroke-linecap="round"/>')
    return "\n".join(s)

def eagle(pose):
    def draw(f, frames):
        ph = 2 * math.pi * f / frames
        wing = 0.0
        hop = 0.0
        if pose == "scene":
            wing = 50 * abs(math.sin(ph))
        elif pose == "joy":
            wing = 70 * abs(math.sin(ph))
            hop = -6 * abs(math.sin(ph))
        else:
            wing = 3 * math.sin(ph)
        s = [f'<g transform="translate(0 {n(hop)})">']
        for sx in (-1, 1):
            s.append(f'<g transform="rotate({n(-wing*sx)} {64+sx*10} 40)"><path d="M{64+sx*8} 36 C{64+sx*30} 32 {64+sx*40} 44 {64+sx*42} 60 C{64+sx*28} 56 {64+sx*16} 56 {64+sx*8} 54 Z" fill="#6a4022" {OL}/></g>')
        s.append(f'<ellipse cx="64" cy="46" rx="14" ry="18" fill="#7a4a2a" {OL}/>')
        s.append(f'<circle cx="64" cy="22" r="10" fill="#f6f2ea" {OL}/>')
        s.append(f'<path d="M70 20 L80 24 L70 28 Z" fill="${{gold}}" {OL}/>')
        s.append(f'<circle cx="66" cy="19" r="2" fill="${{outline}}"/>')
        s.append('</g>')
        s.append(f'<path d="M16 62 C30 72 98 72 112 62 L112 66 C98 76 30 76 16 66 Z" fill="${{bark}}" {OL}/>')
        return "\n".join(s)
    return draw

def nest_eggs(f, frames):
    s = []
    for i in range(f + 1):
        x = 40 + i * 16
        s.append(f'<ellipse cx="{x}" cy="66" rx="7" ry="9" fill="#f4ecd8" {OL}/><circle cx="{x-2}" cy="63" r="1.5" fill="#b8a888"/>')
    s.append(f'<path d="M22 66 C36 76 92 76 106 66 L106 70 C92 80 36 80 22 70 Z" fill="${{bark}}" {OL}/>')
    return "\n".join(s)

def egg(f, frames):
    return (shadow(16, 36, 11, 3) +
            f'<ellipse cx="16" cy="22" rx="11" ry="14" fill="#f4ecd8" {OL}/>'
            '<circle cx="12" cy="16" r="2" fill="#b8a888"/><circle cx="19" cy="25" r="1.5" fill="#b8a888"/>'
            '<ellipse cx="12" cy="14" rx="3" ry="5" fill="#ffffff" opacity="0.7"/>')

# --- captives --------------------------------------------------------------
def frozen(f, frames):
    ph = 2 * math.pi * f / frames
    glint = 0.4 + 0.4 * abs(math.sin(ph))
    return (shadow(32, 92, 26, 5) +
            person(32, 86, "shirt", 0) +
            f'<path d="M8 20 L50 14 L58 34 L56 88 L10 90 L6 44 Z" fill="#bfe4ff" fill-opacity="0.55" stroke="#6aa8d8" stroke-width="2" stroke-linejoin="round"/>'
            f'<path d="M14 26 L22 24 L16 60" fill="none" stroke="#ffffff" stroke-width="3" stroke-linecap="round" opacity="{n(glint)}"/>'
            '<path d="M40 70 L48 50" stroke="#ffffff" stroke-width="2" opacity="0.6"/>')

def rabbit(pose):
    def draw(f, frames):
        ph = 2 * math.pi * f / frames
        if pose == "left":
            t = f / max(frames - 1, 1)
            return "\n".join(f'<circle cx="{24 + 12*math.cos(i*2.1+f)}" cy="{30 - t*16 + 6*math.sin(i*1.7)}" r="{n(2.5 - t*1.5)}" fill="${{glow}}" opacity="{n(1-t)}"/>' for i in range(5))
        ear = math.sin(ph) * (4 if pose == "idle" else 12)
        s = [shadow(24, 44, 14, 3)]
        if pose == "uncharm":
            s.append(f'<circle cx="24" cy="30" r="{n(14 + 6*abs(math.sin(ph)))}" fill="${{glow}}" opacity="0.5"/>')
        s.append(f'<g transform="rotate({n(ear)} 22 20)"><ellipse cx="20" cy="10" rx="4" ry="10" fill="#b8b0a8" {OL}/></g>')
        s.append(f'<g transform="rotate({n(-ear)} 28 20)"><ellipse cx="30" cy="10" rx="4" ry="10" fill="#b8b0a8" {OL}/></g>')
        s.append(f'<ellipse cx="24" cy="34" rx="14" ry="10" fill="#c8c0b8" {OL}/>')
        s.append(f'<circle cx="26" cy="24" r="8" fill="#c8c0b8" {OL}/>')
        s.append('<circle cx="29" cy="22" r="1.8" fill="${outline}"/><circle cx="12" cy="34" r="4" fill="#ffffff"/>')
        return "\n".join(s)
    return draw

def cocoon(pose):
    def draw(f, frames):
        ph = 2 * math.pi * f / frames
        rot = math.sin(ph) * 10 if pose == "wriggle" else 0
        s = ['<line x1="28" y1="0" x2="28" y2="14" stroke="#ffffff" stroke-width="2"/>']
        if pose == "open":
            s.append(f'<path d="M16 20 C8 40 10 70 20 86 L26 62 L18 40 Z" fill="#e8e2d4" {OL}/>')
            s.append(f'<path d="M40 20 C48 40 46 70 36 86 L30 62 L38 40 Z" fill="#e8e2d4" {OL}/>')
            s.append('<path d="M16 20 C22 12 34 12 40 20" fill="none" stroke="${outline}" stroke-width="2"/>')
            return "\n".join(s)
        s.append(f'<g transform="rotate({n(rot)} 28 14)">')
        s.append(f'<path d="M28 14 C46 18 48 70 34 90 C30 94 26 94 22 90 C8 70 10 18 28 14 Z" fill="#e8e2d4" {OL}/>')
        for y in range(26, 88, 10):
            s.append(f'<path d="M{14 + abs(y-56)//8} {y} C24 {y+5} 34 {y-3} {42 - abs(y-56)//8} {y+3}" fill="none" stroke="#b8b0a0" stroke-width="1.5"/>')
        s.append('</g>')
        return "\n".join(s)
    return draw

os.makedirs(OUT, exist_ok=True)
for pose in ("idle", "joy", "walk", "reject"):
    svg(f"mammoth_{pose}.svg", 128, 112, 4, mammoth(pose), f"The mammoth, {pose}: four frames.")
svg("mammoth_cold.svg", 128, 112, 4, mammoth_cold, "Frost over the frozen mammoth: four frames.")
for pose in ("lying", "heldman", "heldwoman", "movestart", "move", "pause", "move2", "dropped", "lastdrop", "crawl"):
    svg(f"crocodile_{pose}.svg", 160, 64, 4, croc(pose), f"The crocodile, {pose}: four frames.")
for pose in ("graze", "gesture", "walk"):
    svg(f"cow_{pose}.svg", 96, 80, 4, cow(pose), f"The cow, {pose}: four frames.")
for pose in ("rest", "fidget", "climb"):
    svg(f"spider_{pose}.svg", 96, 96, 4, spider(pose), f"The spider, {pose}: four frames.")
for pose in ("idle", "grumble", "gesture", "eat", "fallasleep", "asleep", "idlefed"):
    svg(f"yeti_{pose}.svg", 112, 128, 4, yeti(pose), f"The yeti, {pose}: four frames.")
svg("yeti_shadow.svg", 112, 128, 1, yeti_shadow, "The shadow under the yeti.")
for k in ("milk", "honey", "meat"):
    svg(f"yeti_{k}.svg", 32, 32, 1, food(k), f"A meal for the yeti: {k}.")
svg("yeti_sleep.svg", 72, 72, 4, zzz, "The sleeping sign over the yeti: four frames.")
svg("nest_base.svg", 128, 96, 1, nest_base, "The eagle's nest of twigs.")
for pose in ("idle", "scene", "joy"):
    svg(f"nest_{pose}.svg", 128, 96, 4, eagle(pose), f"The eagle on its nest, {pose}: four frames.")
svg("nest_eggs.svg", 128, 96, 4, nest_eggs, "The eggs in the nest: frame n - 1 shows n eggs.")
svg("egg.svg", 32, 40, 1, egg, "An eagle egg on the ground.")
svg("frozen.svg", 64, 96, 4, frozen, "A worker frozen in a block of ice: four frames of glints.")
for pose in ("idle", "uncharm", "left"):
    svg(f"rabbit_{pose}.svg", 48, 48, 4, rabbit(pose), f"The bewitched rabbit, {pose}: four frames.")
for pose in ("still", "wriggle", "open"):
    svg(f"cocoon_{pose}.svg", 56, 96, 4, cocoon(pose), f"The cocoon, {pose}: four frames.")
print("ok")

#!/usr/bin/env python3
"""Derives the workers of skins 2 to 4 from the workers of skin 1.

Skin 1 is authored by hand: the figure recipes of content/art/figures.ini,
the "skin1" animation sections (content/animations.ini and the families'
fragments in content/anim) and the [Worker1] and [Woman1] sections of
content/data/person/persons.ini. Every other skin wears its own colours but
moves as skin 1 does, so its files are written from those:

    content/art/skins.ini            the figure recipes, in the skin's colours
    content/anim/skins.ini           the "skin2".."skin4" animation sections
    content/data/person/persons.ini  [Worker2]..[Woman4], after skin 1

Run it again after a change to skin 1:

    python3 content/skins.py
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
BOM = "\ufeff"

# The colours of each skin (palette names or "#rrggbb"): the men's and the
# women's shirt, trousers and cap. Skin 2 the desert's linen and head cloths,
# skin 3 the north's wool and fur hats, skin 4 the east's silk and straw hats.
SKINS = {
    2: {"worker": {"shirt": "#e8dcc0", "trousers": "#b89a68", "cap": "#f4f0e2"},
        "woman": {"shirt": "#d08a3a", "trousers": "#8a6a48", "cap": "#f0e6d0"}},
    3: {"worker": {"shirt": "#5a7fa0", "trousers": "#4a4038", "cap": "#8a6a4a"},
        "woman": {"shirt": "#a04a5a", "trousers": "#5a4a40", "cap": "#e0d8cc"}},
    4: {"worker": {"shirt": "#3a6a9a", "trousers": "#2e3440", "cap": "#d8c070"},
        "woman": {"shirt": "#3a8a6a", "trousers": "#3a3430", "cap": "#d8c070"}},
}


def read(path):
    with open(path, encoding="utf-8-sig") as f:
        return f.read().replace("\r\n", "\n")


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(BOM + text)


def sections(text):
    """The sections of an ini text as (name, body lines), comments dropped."""
    out = []
    for line in text.split("\n"):
        line = line.rstrip()
        m = re.match(r"^\[([^\]]+)\]$", line)
        if m:
            out.append((m.group(1), []))
        elif out and line and not line.startswith(";"):
            out[-1][1].append(line)
    return out


def figure_recipes():
    text = read(os.path.join(HERE, "art", "figures.ini"))
    out = ["; The figures of the workers of skins 2 to 4, written by content/skins.py",
           "; from content/art/figures.ini: skin 1's figures in each skin's colours.", ""]
    for skin, looks in SKINS.items():
        for name, body in sections(text):
            kind = "woman" if name.startswith("woman") else "worker"
            keys = dict(line.split("=", 1) for line in body)
            keys.update(looks[kind])
            keys["out"] = keys["out"].replace(f"data/art/{kind}/", f"data/art/{kind}{skin}/")
            out.append(f"[{name}{skin}]")
            out.extend(f"{k}={v}" for k, v in keys.items())
            out.append("")
    return "\n".join(out)


def skin1_animations():
    texts = [read(os.path.join(HERE, "animations.ini"))]
    anim = os.path.join(HERE, "anim")
    for name in sorted(os.listdir(anim)):
        if name.endswith(".ini") and name != "skins.ini":
            texts.append(read(os.path.join(anim, name)))
    found = []
    for text in texts:
        for name, body in sections(text):
            if "group=skin1" in body and name.startswith(("Worker1_", "Woman1_")):
                found.append((name, body))
    return found


def authored_names():
    """The animation ids authored by hand, which this script never writes."""
    names = set()
    texts = [read(os.path.join(HERE, "animations.ini"))]
    anim = os.path.join(HERE, "anim")
    for name in sorted(os.listdir(anim)):
        if name.endswith(".ini") and name != "skins.ini":
            texts.append(read(os.path.join(anim, name)))
    for text in texts:
        names.update(name for name, _ in sections(text))
    return names


def animations():
    out = ["; The animations of the workers of skins 2 to 4, written by content/skins.py",
           "; from every \"skin1\" section: the same actions, each skin's own pictures",
           "; (an action a family has drawn for a skin itself is left to it).", ""]
    authored = authored_names()
    for skin in SKINS:
        for name, body in skin1_animations():
            own = name.replace("Worker1_", f"Worker{skin}_").replace("Woman1_", f"Woman{skin}_")
            if own in authored:
                continue
            out.append("[" + own + "]")
            for line in body:
                line = line.replace("group=skin1", f"group=skin{skin}")
                line = line.replace("data/art/worker/", f"data/art/worker{skin}/")
                line = line.replace("data/art/woman/", f"data/art/woman{skin}/")
                out.append(line)
            out.append("")
    return "\n".join(out)


MARK = "; ---- skins 2 to 4: written by content/skins.py from skin 1 ----"


def persons():
    path = os.path.join(HERE, "data", "person", "persons.ini")
    text = read(path)
    own = text.split("\n" + MARK)[0].rstrip("\n") + "\n"
    skin1 = {name: body for name, body in sections(own)}
    out = [own, MARK, ""]
    for skin in SKINS:
        for kind in ("Worker", "Woman"):
            out.append(f"[{kind}{skin}]")
            for line in skin1[f"{kind}1"]:
                out.append(line.replace("Worker1_", f"Worker{skin}_").replace(
                    "Woman1_", f"Woman{skin}_"))
            out.append("")
    write(path, "\n".join(out))


def main():
    write(os.path.join(HERE, "art", "skins.ini"), figure_recipes())
    write(os.path.join(HERE, "anim", "skins.ini"), animations())
    persons()


if __name__ == "__main__":
    main()

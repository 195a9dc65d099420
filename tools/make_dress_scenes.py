#!/usr/bin/env python3
"""Writes the grid-level scenes "level3" (makeup and lenses, then dress-up, by tapping) and "level4"
(accessories dragged onto the doll), and the makeup set "level3" shares with "level6" (a prefab):
their panels hold many near-identical item buttons, so the items are listed here once, as tables,
and the files are written from them.
Run from the repository root: python3 tools/make_dress_scenes.py
"""
import json
import os

SCENES = os.path.join(os.path.dirname(__file__), "..", "assets", "scenes")
PREFABS = os.path.join(os.path.dirname(__file__), "..", "assets", "prefabs")
CTRL = {"ref": "Hud/Controller"}


def pic(name, colour=None):
    return f"sprites/{name}.svg" + (f"?recolor={colour.lower()}" if colour else "")


def variants(group, shapes):
    """[(shape, [colours])] -> [(layer picture, icon picture)] in order."""
    return [(pic(f"{group}/{s}", c), pic(f"{group}/{s}_icon", c)) for s, cs in shapes for c in cs]


# What the photo leaves out (the trays, the grids, the brushes).
NOT_IN_PHOTO = [{"type": "NotInPhoto"}]

# ---- what the panels offer ---------------------------------------------------------------------

MAKEUP = [  # kind: (layer sorting order, brush picture, patches (doll-local x, y, scale), items)
    ("blush", 21, "brush_blush", [(-1.09, 1.19, .5), (-0.74, 1.18, .5), (0.75, 1.18, .5), (1.09, 1.18, .5)],
     variants("makeup", [("blush_round", ["FF8FB1", "F7A8C8", "FFB48A", "FF7F6B"]),
                         ("blush_heart", ["E8609A", "FF5C8A", "C9B6F2", "FF9E7A"])])),
    ("eyeshadow", 30, "brush_shadow", [(-0.99, 2.16, .7), (-0.41, 2.21, .7), (0.41, 2.21, .7), (0.99, 2.17, .7)],
     variants("makeup", [("eyeshadow_soft", ["9B7BD8", "5BA8E0", "5CC4A8", "F4B73A"]),
                         ("eyeshadow_wing", ["E8609A", "C9B6F2", "A7D8F5", "8E4B9E"])])),
    ("lipstick", 26, "brush_lipstick", [(-0.16, 0.91, .4), (0.16, 0.91, .4)],
     variants("makeup", [("lipstick_classic", ["E8609A", "D93A5A", "FF7F6B", "B0306A", "F7A8C8"]),
                         ("lipstick_gloss", ["FF5C8A", "C9B6F2", "FF9E7A"])])),
    ("lashes", 30, "brush_liner", [(-0.98, 2.24, .7), (-0.45, 2.21, .7), (0.45, 2.21, .7), (0.99, 2.23, .7)],
     variants("makeup", [("lashes_cat", ["5B3A5E", "5BA8E0"]), ("lashes_flutter", ["3A2340", "9B7BD8"]),
                         ("lashes_dots", ["5B3A5E", "E8609A"]), ("lashes_sparkle", ["5CC4A8", "F4B73A"])])),
    ("paint", 21, "brush_paint", [(-1.16, 1.09, .45), (-0.88, 0.81, .55), (-0.78, 1.2, .45)],
     variants("makeup", [("paint_heart", ["E8609A", "9B7BD8"]), ("paint_star", ["F4B73A", "5BA8E0"]),
                         ("paint_flower", ["C9B6F2", "FF7F6B"]), ("paint_butterfly", ["5BA8E0", "E8609A"])])),
    ("gems", 21, "brush_gems", [(-1.21, 1.51, .45), (0.0, 2.39, .4), (1.22, 1.51, .45)],
     variants("makeup", [("gems_dots", ["5BA8E0", "E8609A"]), ("gems_hearts", ["FF5C8A", "9B7BD8"]),
                         ("gems_stars", ["F4B73A", "5CC4A8"]), ("gems_drops", ["A7D8F5", "C9B6F2"])])),
]
# Kind 5's band choices: the pressed button's picture is tagged "band", its picture comes from decSprites7.
BANDS = variants("makeup", [("gems_band", ["E8609A", "5BA8E0", "5CC4A8", "F4B73A"])])
BAND_KIND = 5
LENSES = variants("makeup", [("lens_plain", ["5BA8E0", "5CC4A8", "9B7BD8", "8D5A3B", "E8609A", "F4B73A"]),
                             ("lens_stars", ["5BA8E0", "E8609A"])])
DRESSES = variants("dress", [("dress_gown", ["9B7BD8", "E8609A", "5BA8E0", "F4B73A"]),
                             ("dress_tutu", ["F7A8C8", "A8E6CF", "C9B6F2", "FF7F6B"])])

# The accessory walk of "level4", in step order (the doll zooms in for the crown, earrings and
# necklace); each slot: sorting order (by body part: shoes under the dress, hair pieces under the
# crown), collider offset and size (doll-local), items.
ACCESSORIES = [
    ("bag", 19, (1.6, -2.75), (1.4, 1.4),
     variants("dress", [("bag_handbag", ["E8609A", "5BA8E0", "F4B73A", "9B7BD8"]),
                        ("bag_heart", ["FF5C8A", "5CC4A8", "C9B6F2", "FF7F6B"])])),
    ("crown", 36, (0.0, 3.6), (2.6, 1.2),  # over the hair pieces
     variants("dress", [("crown_tiara", ["E8609A", "5BA8E0", "5CC4A8", "9B7BD8"]),
                        ("crown_flowers", ["F7A8C8", "FFD66B", "C9B6F2", "FF7F6B"])])),
    ("dress", 18, (0.0, -2.2), (3.2, 3.2), DRESSES),
    ("earRing", 35, (0.0, 1.4), (3.8, 0.9),
     variants("dress", [("earring_drops", ["5CC4A8", "E8609A", "5BA8E0", "9B7BD8"]),
                        ("earring_hoops", ["F4B73A", "E8609A", "C9B6F2", "5CC4A8"])])),
    ("necklace", 19, (0.0, -0.35), (1.8, 0.9),
     variants("dress", [("necklace_pearls", ["5BA8E0", "E8609A", "5CC4A8", "9B7BD8"]),
                        ("necklace_locket", ["E8609A", "F4B73A", "5BA8E0", "FF7F6B"])])),
    ("dressH", 35, (1.1, 3.45), (1.4, 1.2),
     variants("dress", [("hair_bow", ["E8609A", "5BA8E0", "F4B73A", "9B7BD8"]),
                        ("hair_flower", ["F7A8C8", "C9B6F2", "FF7F6B", "A8E6CF"])])),
    ("shoes", 15, (0.0, -4.5), (1.8, 0.8),  # under every dress hem
     variants("dress", [("shoes_flats", ["E8609A", "5BA8E0", "9B7BD8", "F4B73A"]),
                        ("shoes_boots", ["FF7F6B", "5CC4A8", "C9B6F2", "8E4B9E"])])),
]

# The dress-up of "level3", after its makeup: category k dresses slot k (sorting order by body
# part, as in "level4"); category 4 is the eyes: the slot puts glints over the irises and the
# doll's open eyes take the look's lashes.
EYE_COLOURS = ["E8609A", "5BA8E0", "9B7BD8", "5CC4A8"]
EYE_LOOKS = variants("dress", [("eyes_long", EYE_COLOURS), ("eyes_wing", EYE_COLOURS)])
GLINTS = [pic(f"dress/{g}", c) for g in ("glints_star", "glints_heart") for c in EYE_COLOURS]
EYES_CATEGORY = 4


def accessory(name):
    return next(a for a in ACCESSORIES if a[0] == name)


LEVEL3_DRESS_UP = [  # category: (slot name, sorting order, items (slot picture, icon))
    ("crown", accessory("crown")[1], accessory("crown")[4]),
    ("earRing", accessory("earRing")[1], accessory("earRing")[4]),
    ("necklace", accessory("necklace")[1], accessory("necklace")[4]),
    ("dressH", accessory("dressH")[1], accessory("dressH")[4]),
    ("eyes", 28, [(glint, icon) for glint, (_, icon) in zip(GLINTS, EYE_LOOKS)]),  # above the pupils
    ("shoes", accessory("shoes")[1], accessory("shoes")[4]),
    ("dress", accessory("dress")[1], DRESSES),
]
assert LEVEL3_DRESS_UP[EYES_CATEGORY][0] == "eyes"

# ---- layout -----------------------------------------------------------------------------------------

POS = [5.0, -0.2]             # where the panel on screen stands
OFF = [25.0, -0.2]            # where the panels wait, off screen to the right
CELL, PITCH = 1.4, 1.55


def sprite(picture=None, order=0, **extra):
    c = {"type": "SpriteRenderer", "sortingOrder": order}
    if picture:
        c["sprite"] = picture
    c.update(extra)
    return c


def image(picture, size, **extra):
    c = {"type": "Image", "size": [size, size] if not isinstance(size, list) else size}
    if picture:
        c["picture"] = picture
    c.update(extra)
    return c


def button(operation):
    return {"type": "Button", "onClickTarget": CTRL, "onClickOperation": operation}


def grid_cells(n):
    """Two columns, top row first."""
    rows = (n + 1) // 2
    top = (rows - 1) * PITCH / 2
    return [[(-0.8 if i % 2 == 0 else 0.8), round(top - (i // 2) * PITCH, 3)] for i in range(n)]


VIEW_H = 5.3  # the panels' viewport height


def panel(name, content_name, items, at, parent="Grids"):
    """A scroll view: child 0 the viewport (child 0 the content of items), child 1 the scroll bar.
    The content starts with its top row whole at the viewport's top."""
    ys = [item["position"][1] for item in items]
    extent = max(ys) - min(ys) + CELL
    start = [0, -round((extent - VIEW_H) / 2, 3)] if extent > VIEW_H else [0, 0]
    return {
        "name": name, "active": False, "position": at,
        "components": [
            image("sprites/dress/panel_tall.svg", [4.4, 6.05], raycastTarget=False),
            {"type": "ScrollRect", "size": [3.6, VIEW_H], "horizontal": False, "vertical": True,
             "content": {"ref": f"{parent}/{name}/viewport/{content_name}"},
             "viewport": {"ref": f"{parent}/{name}/viewport"},
             "verticalScrollbar": {"ref": f"{parent}/{name}/scrollbar"}},
        ],
        "children": [
            {"name": "viewport", "position": [-0.15, 0],
             "children": [{"name": content_name, "position": start, "children": items}]},
            {"name": "scrollbar", "position": [1.85, 0],
             "components": [{"type": "Scrollbar", "size": [0.25, 5.0], "vertical": True, "handleSize": 0.3,
                             "track": "sprites/dress/scroll_track.svg", "handle": "sprites/dress/scroll_handle.svg"}]},
        ],
    }


def tap_item(number, icon, operation, icon_name, at, size=CELL, tag=None):
    """A grid button named by its number; child 0 shows the item (its name is read by some handlers)."""
    child = {"name": icon_name, "components": [image(icon, size * 0.86, raycastTarget=False)]}
    if tag:
        child["tag"] = tag
    return {"name": str(number), "position": at,
            "components": [image("sprites/ui/grid_btn.svg", size), button(operation)],
            "children": [child]}


def column(name, x, items, operation):
    top = 3.0
    return {"name": name, "children": [
        tap_item(i, icon, operation, "look", [x, round(top - i * 0.95, 3)], size=0.9)
        for i, (_, icon) in enumerate(items)]}


def background():
    return {"name": "Background", "position": [0, 0, 10],
            "components": [sprite("sprites/dress/bg_dressing_room.svg", -10)]}


def doll_cards():
    """table1's child 0 holds one thing per doll; the start routing shows the chosen doll's card."""
    return {"name": "table1", "components": NOT_IN_PHOTO, "position": [7.0, 3.75], "children": [{"name": "cards", "children": [
        {"name": f"card{i}", "active": False, "scale": 0.34,
         "components": [sprite(f"sprites/doll/doll_card_{i}.svg", 5)]} for i in range(4)]}]}


def sparkle(name, order=60):
    return {"name": name, "components": [{
        "type": "ParticleSystem", "playOnAwake": False, "picture": "sprites/fx/sparkle.svg",
        "duration": 0.3, "burstCount": 6, "startLifetimeMin": 0.4, "startLifetimeMax": 0.7,
        "startSpeedMin": 0.4, "startSpeedMax": 1.2, "startSizeMin": 0.15, "startSizeMax": 0.3,
        "startColor": [1, 0.95, 0.6, 1], "endColor": [1, 0.8, 0.9, 0], "sortingOrder": order}]}


def marks():
    """The selection ring and the tick: UI images (they must show above the grid buttons); the
    handlers scale them to 0.06 and 0.9 on the pressed button, so their sizes are set for that."""
    return {"name": "Marks", "children": [
        {"name": "circle2", "active": False,
         "components": [image("sprites/dress/ring.svg", round(1.55 / 0.06, 3), raycastTarget=False)]},
        {"name": "tick", "active": False,
         "components": [image("sprites/dress/tick_mark.svg", 0.6, raycastTarget=False)]},
    ]}


def hud(fields, next_level, doll="Doll", kit=""):
    """`kit`: the path of the object holding the marks, the sparkles and the anchor (the makeup
    set's in "level3"); the scene's roots elsewhere."""
    under = f"{kit}/" if kit else ""
    fields = dict(fields)
    fields.update({
        "clickEffect": {"ref": f"{under}Effects/clickEffect", "component": "ParticleSystem"},
        "circle2": {"ref": f"{under}Marks/circle2"},
        "gridBtns": {"ref": "gridBtns"},
        "pos": {"ref": f"{under}pos" if kit else "Anchors/pos"},
        "table1": {"ref": "table1"},
        "eyeBlink": {"ref": f"{doll}/eyesOpen"},
        "eyeBlink2": {"ref": f"{doll}/eyesClosed"},
        "btnSprite": "sprites/ui/grid_btn.svg",
        "btnSpriteClick": "sprites/ui/grid_btn_selected.svg",
    })
    return {"prefab": "level_hud", "name": "Hud", "overrides": {
        "Controller": {"components": {"level3": fields}},
        "NextBtn": {"active": True, "components": {"Button": {"onClickArgument": next_level}}}}}


def effects():
    return {"name": "Effects", "children": [sparkle("clickEffect", 62), sparkle("makeupParticle", 61)]}


def common(objects, kit=True):
    """`kit`: the scene's own anchor, marks and sparkles (where no makeup set brings them)."""
    return [background(), doll_cards()] + objects + ([
        {"name": "Anchors", "children": [{"name": "pos", "position": POS}]},
        marks(),
        effects(),
    ] if kit else [])


def makeup_layers():
    """The doll's makeup layers, one a kind (goes under the doll): the layer's own sprite (the
    finished makeup), its preview drawn inside the painted patches, and the patches."""
    layers = []
    for k, (_, order, _, patches, _) in enumerate(MAKEUP):
        group = 11 + k
        layers.append({
            "name": f"makeup{k}",
            "components": [sprite(None, order, visible=False)],
            "children": [
                {"name": "preview", "active": False,
                 "components": [sprite(None, order, maskMode="inside", maskGroup=group)]},
                {"name": "patches", "children": [
                    {"prefab": "makeup_patch", "name": f"patch{i}", "position": [x, y], "scale": s,
                     "overrides": {".": {"components": {"SpriteMask": {"maskGroup": group}}}}}
                    for i, (x, y, s) in enumerate(patches)]},
            ]})
    return {"name": "makeupLayers", "children": layers}


# ---- the makeup set (a prefab) --------------------------------------------------------------------

def makeup_set():
    """The six kinds' panels and brushes, the anchor of the panel on screen, the marks and the
    sparkles. "level3" walks all six kinds; "level6" offers the first two and says in its instance
    what differs there (positions, a tick on each panel)."""
    brushes = []
    for kind, _, brush, _, _ in MAKEUP:
        brushes.append({"name": kind, "children": [{
            "name": "brush", "position": [-20, 0],
            "components": [
                sprite(f"sprites/makeup/{brush}.svg", 50),
                {"type": "BoxCollider", "size": [2.2, 0.8], "enabled": False},
                {"type": "ScaleHelper2", "enabled": False, "FinalScale": [1.1, 1.1, 1], "easeType": "easeInOutSine",
                 "loopType": "pingPong", "time": 0.5},
                {"type": "level3DragTool"},
                {"type": "PhysicsBody", "gravityScale": 0},
            ],
            "children": [{"name": "brushCollider", "position": [0.9, 0],
                          "components": [{"type": "BoxCollider", "size": [0.3, 0.3], "enabled": False},
                                         {"type": "level3DragTool"}]}],
        }]})

    def choices(k, items):
        """(number, icon, tag) of a kind's buttons; the band choices are numbered on their own."""
        listed = [(i, icon, None) for i, (_, icon) in enumerate(items)]
        if k == BAND_KIND:
            listed += [(i, icon, "band") for i, (_, icon) in enumerate(BANDS)]
        return listed
    grids = []
    for k, (kind, _, _, _, items) in enumerate(MAKEUP):
        listed = choices(k, items)
        grids.append(panel(f"grid{k}", kind, [tap_item(i, icon, "makeUpClick", str(k), at, tag=tag)
                                              for (i, icon, tag), at in zip(listed, grid_cells(len(listed)))],
                           POS if k == 0 else OFF, parent="./Grids"))
    return {"name": "Makeup", "children": [
        {"name": "Grids", "components": NOT_IN_PHOTO, "children": grids},
        {"name": "Brushes", "components": NOT_IN_PHOTO, "position": [-7.9, -1.6], "children": brushes},
        {"name": "pos", "position": POS},
        marks(),
        effects(),
    ]}


# ---- "level3" ---------------------------------------------------------------------------------------

def level3():
    doll = {"prefab": "doll", "name": "Doll", "position": [-4.6, -0.2], "scale": 1.1,
            "children": [
                {"prefab": "makeup_layers", "name": "makeupLayers"},
                {"name": "slots", "children": [
                    {"name": name, "active": False, "components": [sprite(None, order)]}
                    for name, order, _ in LEVEL3_DRESS_UP]},
            ]}
    dress_grids = [panel(f"grid{k}", name, [tap_item(i, icon, "dressUpApply", "look", at)
                                           for i, ((_, icon), at) in enumerate(zip(items, grid_cells(len(items))))],
                         POS if k == 0 else OFF, parent="DressGrids")
                   for k, (name, _, items) in enumerate(LEVEL3_DRESS_UP)]
    fields = {
        "DecoGrid": [{"ref": f"Makeup/Grids/grid{k}"} for k in range(len(MAKEUP))],
        "makeupArray": [{"ref": f"Doll/makeupLayers/makeup{k}"} for k in range(len(MAKEUP))],
        "brushesArray": [{"ref": f"Makeup/Brushes/{kind}/brush"} for kind, *_ in MAKEUP],
        "lens": {"ref": "Doll/lens"},
        "makeupParticle": {"ref": "Makeup/Effects/makeupParticle", "component": "ParticleSystem"},
        "tick": {"ref": "Makeup/Marks/tick"},  # the marks serve the dress-up too
        # the dress-up after the makeup: its own bar, panels and pictures
        "dressBar": {"ref": "dressBtns"},
        "dressGrids": [{"ref": f"DressGrids/grid{k}"} for k in range(len(LEVEL3_DRESS_UP))],
        "decoIems": [{"ref": f"Doll/slots/{name}"} for name, *_ in LEVEL3_DRESS_UP],
        "dressSprites": [[p for p, _ in items] for *_, items in LEVEL3_DRESS_UP],
        "eyeSprites": [p for p, _ in EYE_LOOKS],
        "decSprites8": [p for p, _ in LENSES],
        "decSprites7": [p for p, _ in BANDS],
    }
    for k, (*_, items) in enumerate(MAKEUP):
        fields[f"decSprites{k + 1}"] = [p for p, _ in items]
    objects = [
        doll,
        {"prefab": "makeup", "name": "Makeup"},
        {"name": "gridBtns", "components": NOT_IN_PHOTO, "active": False, "children": [
            column("lenses", 0.75, LENSES, "LensApply"),
            tick_button("tickBtnMPress"),
        ]},
        {"name": "DressGrids", "components": NOT_IN_PHOTO, "children": dress_grids},
        dress_bar("dressBtns", LEVEL3_DRESS_UP),
        hud(fields, "level4", kit="Makeup"),
    ]
    return {"objects": common(objects, kit=False)}


def grid_tick():
    """The tick of a walk of panels (a prefab); each use binds it to its walk's operation."""
    return {"name": "tickBtn",
            "components": [image("sprites/ui/btn_tick.svg", 1.3), button(""),
                           {"type": "HeartBeatAnimationEffect", "intensity": 1.06, "delay": 0.8}]}


def tick_button(operation, at=(POS[0], -4.35)):
    return {"prefab": "grid_tick", "position": list(at),
            "overrides": {".": {"components": {"Button": {"onClickOperation": operation}}}}}


def dress_bar(name, categories):
    """The dress-up's tick and its category bar, one button a category (its first item's
    picture), right of the panel."""
    top, step = 2.55, 0.85
    buttons = [{"name": str(k), "position": [0, top - k * step],
                "components": [image("sprites/ui/grid_btn.svg", 0.8), button("decBtnPress")],
                "children": [{"name": "icon", "components": [image(items[0][1], 0.62, raycastTarget=False)]}]}
               for k, (*_, items) in enumerate(categories)]
    return {"name": name, "components": NOT_IN_PHOTO, "active": False, "children": [
        tick_button("tickBtnDPress"),
        {"name": "categories", "position": [8.55, 0],
         "components": [image("sprites/nails/bar_tall.svg", [1.05, 6.5], raycastTarget=False)],
         "children": buttons}]}


# ---- "level4" ---------------------------------------------------------------------------------------


def level4():
    slots = [{"name": name, "components": [
        sprite(None, order, visible=False),
        {"type": "BoxCollider", "offset": list(offset), "size": list(size)}]}
        for name, order, offset, size, _ in ACCESSORIES]
    grids = []
    for k, (name, _, _, _, items) in enumerate(ACCESSORIES):
        pieces = [{"name": str(i), "tag": "tool", "position": at,
                   "components": [image(icon, CELL), {"type": "BoxCollider", "size": [CELL, CELL]},
                                  {"type": "Drag3", "isStop": True, "dragged": {"ref": "dragProxy"}}]}
                  for i, ((_, icon), at) in enumerate(zip(items, grid_cells(len(items))))]
        grids.append(panel(f"grid{k}", name, pieces, POS if k == 0 else OFF))
    # CurrentGirl's two views (whole doll, close-up) are local positions and scales under the
    # stage; the doll inside is placed so that both views frame it on this screen.
    stage = {"name": "stage", "position": [2.43, -1.297], "children": [{
        "name": "CurrentGirl", "position": [-5.43, -2.41], "scale": 0.46,
        "children": [{"prefab": "doll", "name": "Doll", "position": [0, 7.755], "scale": 2.348,
                      "children": [{"name": "slots", "children": slots}]}]}]}
    fields = {
        "DecoGrid": [{"ref": f"Grids/grid{k}"} for k in range(len(ACCESSORIES))],
        "CurrentGirl": {"ref": "stage/CurrentGirl"},
        "tick": {"ref": "Marks/tick"},
        "decoIems": [{"ref": f"stage/CurrentGirl/Doll/slots/{name}"} for name, *_ in ACCESSORIES],
    }
    for k, (*_, items) in enumerate(ACCESSORIES):
        fields[f"decSprites{k + 1}"] = [p for p, _ in items]
    objects = [
        stage,
        {"name": "Grids", "components": NOT_IN_PHOTO, "children": grids},
        dress_bar("gridBtns", ACCESSORIES),
        {"name": "dragProxy", "tag": "dummy", "position": [0, 0, -1],
         "components": [sprite(None, 60, visible=False), image(None, 1.6, enabled=False, raycastTarget=False),
                        {"type": "BoxCollider", "size": [0.8, 0.8], "enabled": False},
                        {"type": "Drag3"}, {"type": "PhysicsBody", "gravityScale": 0}]},
        hud(fields, "level5", doll="stage/CurrentGirl/Doll"),
    ]
    return {"objects": common(objects)}


def write(name, scene, about):
    text = json.dumps(scene, indent=1)
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        f.write(f"// {about}\n// Written by tools/make_dress_scenes.py: edit the tables there, not this file.\n{text}\n")


def write_prefab(name, prefab, about):
    text = json.dumps(prefab, indent=1)
    with open(os.path.join(PREFABS, name + ".json"), "w") as f:
        f.write(f"// {about}\n// Written by tools/make_dress_scenes.py: edit the tables there, not this file.\n{text}\n")


if __name__ == "__main__":
    write_prefab("grid_tick", grid_tick(), "The tick of a walk of grid panels: bound by each use to its walk.")
    write_prefab("makeup_layers", makeup_layers(), "The doll's makeup layers, one a kind, with their patches.")
    write_prefab("makeup", makeup_set(), "The makeup set: six kinds' panels and brushes, the panel's anchor, the marks and "
                 "the sparkles.")
    write("level3", level3(), "Makeup room: six makeup panels walked by the tick, lenses beside them; then the "
          "dress-up, its categories picked on a bar or ticked through.")
    write("level4", level4(), "Dressing room: accessory panels walked by the tick; pictures are dragged onto the doll.")

#!/usr/bin/env python3
"""Writes the dressing-room and makeup pictures (assets/sprites/dress, assets/sprites/makeup).

Every item is drawn once, in doll-canvas coordinates (700x1000, see docs/art.md). The script
writes it twice: on the doll canvas (the layer or slot picture) and cropped into a 140x140 grid
icon. Colour variants use the recolour key #FF00FF; scenes pick the colour with ?recolor=.
Run from the repository root: python3 tools/make_dress_art.py
"""
import os

OUT = "#5B3A5E"
KEY = "#FF00FF"
ROOT = os.path.join(os.path.dirname(__file__), "..", "assets", "sprites")


def st(w=4):
    return f'stroke="{OUT}" stroke-width="{w}" stroke-linejoin="round" stroke-linecap="round"'


def mirror(body):
    """The same drawing on the doll's other side (the canvas is symmetric about x = 350)."""
    return f'<g>{body}</g>\n  <g transform="translate(700,0) scale(-1,1)">{body}</g>'


def svg(w, h, body, defs=""):
    d = f"\n  <defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">{d}\n'
            f"  {body}\n</svg>\n")


def write(group, name, text):
    path = os.path.join(ROOT, group, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def item(group, name, body, box, defs="", icon=None):
    """Doll-canvas picture plus its icon: `box` (x0, y0, x1, y1) is the canvas area the icon shows."""
    write(group, name, svg(700, 1000, body, defs))
    x0, y0, x1, y1 = box
    s = 124.0 / max(x1 - x0, y1 - y0)
    tx = 70 - s * (x0 + x1) / 2
    ty = 70 - s * (y0 + y1) / 2
    inner = icon if icon is not None else body
    write(group, name + "_icon",
          svg(140, 140, f'<g transform="translate({tx:.2f},{ty:.2f}) scale({s:.4f})">{inner}</g>', defs))


def shine(cx, cy, rx, ry, op=0.55):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="#FFFFFF" opacity="{op}"/>'


def heart(cx, cy, s, attrs):
    return (f'<path d="M{cx},{cy + 0.9 * s} C{cx - 1.6 * s},{cy - 0.1 * s} {cx - 0.9 * s},{cy - 1.1 * s} {cx},{cy - 0.35 * s} '
            f'C{cx + 0.9 * s},{cy - 1.1 * s} {cx + 1.6 * s},{cy - 0.1 * s} {cx},{cy + 0.9 * s} Z" {attrs}/>')


def star(cx, cy, r, attrs, points=5, inner=0.45):
    import math
    pts = []
    for i in range(points * 2):
        a = -math.pi / 2 + i * math.pi / points
        rr = r if i % 2 == 0 else r * inner
        pts.append(f"{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}")
    return f'<polygon points="{" ".join(pts)}" {attrs}/>'


def flower(cx, cy, r, attrs, centre="#FFD66B"):
    import math
    petals = "".join(
        f'<circle cx="{cx + r * math.cos(i * math.pi * 2 / 5 - math.pi / 2):.1f}" '
        f'cy="{cy + r * math.sin(i * math.pi * 2 / 5 - math.pi / 2):.1f}" r="{r * 0.72:.1f}" {attrs}/>'
        for i in range(5))
    return petals + f'<circle cx="{cx}" cy="{cy}" r="{r * 0.55:.1f}" fill="{centre}" {st(3)}/>'


# ---- makeup layers --------------------------------------------------------------------------

def makeup():
    g = "makeup"
    # blush: soft round patches, or little hearts, on both cheeks (258,380) / (442,380)
    round_blush = mirror(f'<ellipse cx="258" cy="382" rx="40" ry="25" fill="{KEY}" opacity="0.55"/>'
                         f'<ellipse cx="250" cy="376" rx="18" ry="9" fill="#FFFFFF" opacity="0.3"/>')
    heart_blush = mirror(heart(258, 382, 24, f'fill="{KEY}" opacity="0.7"') +
                         shine(250, 374, 7, 4, 0.5))
    compact = lambda pan: (f'<circle cx="350" cy="350" r="62" fill="#FFF4E0" {st()}/>'
                           f'<circle cx="350" cy="350" r="48" fill="#F7A8C8" opacity="0.35"/>{pan}'
                           f'<path d="M314,318 C324,306 340,300 354,300" fill="none" stroke="#FFFFFF" stroke-width="6" '
                           f'stroke-linecap="round" opacity="0.7"/>')
    item(g, "blush_round", round_blush, (282, 282, 418, 418),
         icon=compact(f'<circle cx="350" cy="352" r="40" fill="{KEY}" {st(3)}/>' + shine(336, 338, 14, 8)))
    item(g, "blush_heart", heart_blush, (282, 282, 418, 418),
         icon=compact(heart(350, 356, 34, f'fill="{KEY}" {st(3)}') + shine(336, 342, 10, 6)))

    # eye shadow: over the upper lids, drawn under the open eyes so only the rim above shows
    soft = mirror(f'<path d="M240,318 C238,276 262,252 290,252 C318,252 340,274 338,318 C320,292 262,292 240,318 Z" '
                  f'fill="{KEY}" opacity="0.8"/>'
                  f'<path d="M256,266 C268,258 282,256 296,258" fill="none" stroke="#FFFFFF" stroke-width="5" '
                  f'stroke-linecap="round" opacity="0.45"/>')
    wing = mirror(f'<path d="M232,322 C226,280 250,248 288,248 C322,248 344,272 342,318 C326,292 262,290 232,322 Z" '
                  f'fill="{KEY}" opacity="0.8"/>'
                  f'<path d="M234,300 C224,290 214,278 208,262 C222,270 236,276 248,280 Z" fill="{KEY}" opacity="0.8"/>'
                  f'<path d="M262,262 C274,254 290,252 304,256" fill="none" stroke="#FFFFFF" stroke-width="5" '
                  f'stroke-linecap="round" opacity="0.45"/>')
    palette = lambda pan: (f'<rect x="282" y="292" width="136" height="116" rx="22" fill="#FFF4E0" {st()}/>{pan}'
                           f'<path d="M300,304 L330,304" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round" opacity="0.7"/>')
    item(g, "eyeshadow_soft", soft, (282, 282, 418, 418),
         icon=palette(f'<ellipse cx="350" cy="350" rx="48" ry="38" fill="{KEY}" {st(3)}/>' + shine(334, 336, 16, 8)))
    item(g, "eyeshadow_wing", wing, (282, 282, 418, 418),
         icon=palette(f'<path d="M302,380 C300,330 330,314 362,314 C392,314 404,338 398,372 C384,356 330,354 302,380 Z" '
                      f'fill="{KEY}" {st(3)}/>' + shine(340, 332, 14, 6)))

    # lipstick: over the doll's own lips (box 322..378, 396..424)
    lips = (f'<path d="M318,410 C328,394 342,392 350,400 C358,392 372,394 382,410 C372,428 328,428 318,410 Z" '
            f'fill="{KEY}" {st(3)}/>'
            f'<path d="M320,410 C334,414 366,414 380,410" fill="none" stroke="{OUT}" stroke-width="2.5" opacity="0.6"/>'
            f'<path d="M332,418 C342,422 358,422 368,418" fill="none" stroke="#FFFFFF" stroke-width="3" '
            f'stroke-linecap="round" opacity="0.5"/>')
    gloss = lips + star(364, 402, 6, 'fill="#FFFFFF" opacity="0.9"', 4, 0.35) + shine(338, 417, 8, 3, 0.8)
    tube = lambda extra: (f'<rect x="326" y="354" width="48" height="74" rx="6" fill="#FFD66B" {st()}/>'
                          f'<rect x="332" y="330" width="36" height="28" rx="4" fill="#F4B73A" {st()}/>'
                          f'<path d="M336,332 L336,292 C336,280 364,270 364,282 L364,332 Z" fill="{KEY}" {st()}/>'
                          f'<path d="M342,326 L342,296" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" opacity="0.5"/>'
                          f'<path d="M334,364 L334,420" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" opacity="0.5"/>'
                          + extra)
    item(g, "lipstick_classic", lips, (270, 266, 430, 434), icon=tube(""))
    item(g, "lipstick_gloss", gloss, (270, 266, 430, 434),
         icon=tube(star(384, 300, 12, 'fill="#FFFFFF" stroke="#5B3A5E" stroke-width="2"', 4, 0.35)))

    # lashes and liner: along the upper lash line of both eyes (eyes 248..328, 265..359)
    liner = f'<path d="M244,300 C256,266 318,258 334,296" fill="none" stroke="{KEY}" stroke-width="7" stroke-linecap="round"/>'
    cat = mirror(liner + f'<path d="M248,292 C238,284 228,276 218,262 C232,266 244,274 254,282 Z" fill="{KEY}" {st(2)}/>')
    flutter = mirror(liner + "".join(
        f'<path d="M{x},{y} C{x - 4},{y - 12} {x - 10},{y - 20} {x - 16},{y - 26}" fill="none" stroke="{KEY}" '
        f'stroke-width="5" stroke-linecap="round"/>' for x, y in [(252, 286), (266, 274), (282, 268), (298, 268)]))
    dotted = mirror(liner + "".join(f'<circle cx="{x}" cy="{y}" r="5" fill="#FFFFFF" {st(2)}/>'
                                    for x, y in [(258, 276), (276, 266), (296, 264), (316, 270)]))
    sparkle = mirror(liner + star(236, 278, 12, f'fill="{KEY}" {st(2)}', 4, 0.4) +
                     star(222, 300, 7, 'fill="#FFD66B" stroke="#5B3A5E" stroke-width="2"', 4, 0.4))
    eye_box = (206, 236, 346, 336)
    item(g, "lashes_cat", cat, eye_box)
    item(g, "lashes_flutter", flutter, eye_box)
    item(g, "lashes_dots", dotted, eye_box)
    item(g, "lashes_sparkle", sparkle, eye_box)

    # face paint: one design on the doll's right cheek (viewer's left), above the blush
    cheek = (190, 330, 310, 450)
    item(g, "paint_heart", heart(252, 396, 26, f'fill="{KEY}" {st(3)}') + shine(242, 386, 7, 4) +
         heart(282, 370, 10, f'fill="{KEY}" {st(2)}'), cheek)
    item(g, "paint_star", star(250, 394, 30, f'fill="{KEY}" {st(3)}') + star(284, 366, 10, f'fill="{KEY}" {st(2)}')
         + shine(244, 386, 6, 4), cheek)
    item(g, "paint_flower", flower(250, 394, 16, f'fill="{KEY}" {st(2.5)}') +
         f'<path d="M262,420 C272,432 286,436 296,434" fill="none" stroke="#5CC4A8" stroke-width="5" stroke-linecap="round"/>',
         cheek)
    bfly = (f'<path d="M250,394 C226,364 208,372 214,392 C218,404 236,404 250,398 Z" fill="{KEY}" {st(2.5)}/>'
            f'<path d="M250,394 C274,364 292,372 286,392 C282,404 264,404 250,398 Z" fill="{KEY}" {st(2.5)}/>'
            f'<path d="M250,398 C236,410 226,424 238,428 C246,430 250,416 250,404 Z" fill="{KEY}" {st(2.5)}/>'
            f'<path d="M250,398 C264,410 274,424 262,428 C254,430 250,416 250,404 Z" fill="{KEY}" {st(2.5)}/>'
            f'<ellipse cx="250" cy="404" rx="4" ry="14" fill="{OUT}"/>'
            f'<circle cx="226" cy="388" r="5" fill="#FFFFFF" opacity="0.7"/><circle cx="274" cy="388" r="5" fill="#FFFFFF" opacity="0.7"/>')
    item(g, "paint_butterfly", bfly, cheek)

    # face gems: at the outer corners of both eyes and between the brows
    gem_box = (198, 314, 262, 378)
    dots = mirror("".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="{KEY}" {st(2)}/>'
                          f'<circle cx="{x - r / 3:.1f}" cy="{y - r / 3:.1f}" r="{r / 3:.1f}" fill="#FFFFFF" opacity="0.8"/>'
                          for x, y, r in [(232, 334, 8), (224, 352, 6), (232, 368, 4.5)]))
    dots += f'<circle cx="350" cy="262" r="8" fill="{KEY}" {st(2)}/><circle cx="347" cy="259" r="3" fill="#FFFFFF" opacity="0.8"/>'
    hearts = mirror(heart(230, 340, 10, f'fill="{KEY}" {st(2)}') + heart(226, 362, 6, f'fill="{KEY}" {st(2)}'))
    hearts += heart(350, 262, 10, f'fill="{KEY}" {st(2)}')
    stars = mirror(star(230, 342, 12, f'fill="{KEY}" {st(2)}') + star(222, 364, 7, f'fill="{KEY}" {st(2)}'))
    stars += star(350, 262, 11, f'fill="{KEY}" {st(2)}')
    drop = lambda x, y, s: (f'<path d="M{x},{y - 1.4 * s} C{x + s},{y - 0.2 * s} {x + s},{y + s} {x},{y + s} '
                            f'C{x - s},{y + s} {x - s},{y - 0.2 * s} {x},{y - 1.4 * s} Z" fill="{KEY}" {st(2)}/>'
                            f'<circle cx="{x - s / 3:.1f}" cy="{y:.1f}" r="{s / 3:.1f}" fill="#FFFFFF" opacity="0.8"/>')
    drops = mirror(drop(232, 340, 9) + drop(224, 364, 6)) + drop(350, 262, 9)
    item(g, "gems_dots", dots, gem_box)
    item(g, "gems_hearts", hearts, gem_box)
    item(g, "gems_stars", stars, gem_box)
    item(g, "gems_drops", drops, gem_box)

    # lenses: coloured irises (r 32 around the pupil centres (288,318) and (412,318))
    iris = (f'<circle cx="288" cy="318" r="32" fill="{KEY}" {st(4)}/>'
            f'<circle cx="288" cy="318" r="20" fill="{OUT}" opacity="0.18"/>'
            f'<path d="M258,308 C264,292 276,286 288,286 C300,286 312,292 318,308 C306,300 270,300 258,308 Z" '
            f'fill="{OUT}" opacity="0.3"/>' + shine(288, 338, 17, 7, 0.35))
    starry = iris + "".join(star(x, y, 5, 'fill="#FFFFFF" opacity="0.9"', 4, 0.35)
                            for x, y in [(270, 318), (306, 312), (292, 336)])
    lens_box = (248, 278, 328, 358)
    item(g, "lens_plain", mirror(iris), lens_box)
    item(g, "lens_stars", mirror(starry), lens_box)


# ---- makeup tools -----------------------------------------------------------------------------

def tool(name, w, h, body, defs=""):
    write("makeup", name, svg(w, h, body, defs))


def brushes():
    handle = lambda y, c: (f'<path d="M10,{y - 9} L120,{y - 7} L120,{y + 7} L10,{y + 9} C2,{y + 9} 2,{y - 9} 10,{y - 9} Z" '
                           f'fill="{c}" {st()}/>'
                           f'<path d="M16,{y - 3} L110,{y - 2}" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round" opacity="0.5"/>'
                           f'<rect x="116" y="{y - 11}" width="30" height="22" rx="4" fill="#FFD66B" {st()}/>')
    # Tips at the right edge; the contact sensor sits there (about x = 200 of 220).
    tool("brush_blush", 220, 80, handle(40, "#C9B6F2") +
         f'<path d="M144,26 C170,6 214,14 214,40 C214,66 170,74 144,54 Z" fill="#F7A8C8" {st()}/>'
         f'<path d="M160,28 C176,22 196,24 204,32" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" opacity="0.6"/>')
    tool("brush_shadow", 220, 80, handle(40, "#A7D8F5") +
         f'<path d="M144,32 L170,30 C196,24 212,32 212,40 C212,48 196,56 170,50 L144,48 Z" fill="#9B7BD8" {st()}/>'
         + shine(182, 34, 12, 4, 0.6))
    tool("brush_lipstick", 220, 80,
         f'<rect x="20" y="20" width="110" height="40" rx="8" fill="#FFD66B" {st()}/>'
         f'<rect x="126" y="24" width="30" height="32" rx="4" fill="#F4B73A" {st()}/>'
         f'<path d="M154,28 L196,28 C212,28 214,40 206,52 L154,52 Z" fill="#E8609A" {st()}/>'
         f'<path d="M30,28 L118,28" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" opacity="0.5"/>')
    tool("brush_liner", 220, 80,
         f'<path d="M14,30 L168,30 L208,40 L168,50 L14,50 C6,50 6,30 14,30 Z" fill="#5BA8E0" {st()}/>'
         f'<path d="M168,30 L208,40 L168,50 Z" fill="#FFE0CC" {st()}/>'
         f'<path d="M196,37 L208,40 L196,43 Z" fill="{OUT}"/>'
         f'<path d="M20,36 L160,36" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round" opacity="0.5"/>')
    tool("brush_paint", 220, 80, handle(40, "#A8E6CF") +
         f'<path d="M144,32 C176,30 200,36 214,40 C200,44 176,50 144,48 Z" fill="#FFD66B" {st()}/>'
         f'<path d="M196,38 C204,39 210,40 214,40 C210,41 204,42 196,42 Z" fill="#E8609A"/>')
    tool("brush_gems", 220, 80,
         f'<path d="M14,34 L150,36 L150,44 L14,46 C6,46 6,34 14,34 Z" fill="#C9B6F2" {st()}/>'
         + star(184, 40, 30, f'fill="#FFD66B" {st()}', 5, 0.5) + shine(176, 32, 7, 4, 0.8))
    # the patch mask: a soft round brush dab (only its alpha counts)
    write("makeup", "patch_mask", svg(100, 100, '<circle cx="50" cy="50" r="48" fill="#FFFFFF"/>'))


# ---- dress-up slots -----------------------------------------------------------------------------

def dress_up():
    g = "dress"
    sleeve = (f'<path d="M236,548 C230,514 266,502 294,520 C306,536 306,560 294,580 C278,592 246,590 236,572 Z" '
              f'fill="{KEY}" {st()}/>'
              f'<path d="M244,532 C254,520 270,516 282,520" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round" opacity="0.5"/>')
    bodice = (f'<path d="M286,512 C306,548 394,548 414,512 C436,518 452,532 454,558 C456,592 444,622 434,648 L266,648 '
              f'C256,622 244,592 246,558 C248,532 264,518 286,512 Z" fill="{KEY}" {st()}/>'
              f'<path d="M294,526 C316,556 384,556 406,526" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linecap="round" opacity="0.8"/>'
              f'<path d="M262,560 C262,600 270,624 276,640" fill="none" stroke="{OUT}" stroke-width="10" opacity="0.12"/>')
    gown_skirt = (f'<path d="M268,640 C236,720 196,810 172,896 C240,916 460,916 528,896 C504,810 464,720 432,640 Z" '
                  f'fill="{KEY}" {st()}/>'
                  f'<path d="M300,668 C282,740 258,820 244,884" fill="none" stroke="#FFFFFF" stroke-width="9" stroke-linecap="round" opacity="0.35"/>'
                  f'<path d="M350,664 L350,906" stroke="{OUT}" stroke-width="3" opacity="0.15"/>'
                  f'<path d="M404,664 C424,740 444,820 456,886" fill="none" stroke="{OUT}" stroke-width="3" opacity="0.15"/>'
                  f'<path d="M178,880 C290,904 410,904 522,880" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round" opacity="0.7"/>'
                  + "".join(star(x, y, 9, 'fill="#FFFFFF" opacity="0.8"', 4, 0.4)
                            for x, y in [(300, 720), (400, 760), (264, 830), (440, 840), (350, 800)]))
    belt = (f'<path d="M266,628 C320,642 380,642 434,628 L432,656 C380,668 320,668 268,656 Z" fill="#FFD66B" {st()}/>'
            f'<circle cx="350" cy="645" r="11" fill="#FFFFFF" {st(3)}/>')
    gown = gown_skirt + bodice + mirror(sleeve) + belt
    # one tier of tulle: narrower at its top, a scalloped hem at `y`
    tutu_layer = lambda y, w, op: (f'<path d="M{350 - w},{y} ' + " ".join(
        f'Q{350 - w + 20 + 40 * i},{y + 30} {350 - w + 40 * (i + 1)},{y}' for i in range(int(w * 2 / 40)))
        + f' L{350 + w - 36},{y - 56} L{350 - w + 36},{y - 56} Z" fill="{KEY}" opacity="{op}" {st(3)}/>'
        + f'<path d="M{350 - w + 40},{y - 44} L{350 - w + 20},{y - 8}" stroke="#FFFFFF" stroke-width="6" '
          f'stroke-linecap="round" opacity="0.4"/>')
    tutu = (f'<path d="M272,640 C240,700 204,780 190,848 L510,848 C496,780 460,700 428,640 Z" fill="{KEY}" {st()}/>'
            + tutu_layer(852, 180, 1) + tutu_layer(800, 140, 1) + tutu_layer(740, 100, 1)
            + f'<path d="M220,836 C300,852 400,852 480,836" fill="none" stroke="#FFFFFF" stroke-width="7" '
              f'stroke-linecap="round" opacity="0.6"/>'
            + f'<path d="M262,780 C300,790 400,790 438,780" fill="none" stroke="#FFFFFF" stroke-width="6" '
              f'stroke-linecap="round" opacity="0.5"/>'
            + bodice + mirror(sleeve)
            + f'<path d="M266,628 C320,642 380,642 434,628 L432,656 C380,668 320,668 268,656 Z" fill="#FFFFFF" {st()}/>'
            + heart(350, 600, 14, f'fill="#FFFFFF" {st(3)}'))
    dress_box = (170, 500, 530, 920)
    item(g, "dress_gown", gown, dress_box)
    item(g, "dress_tutu", tutu, dress_box)

    # shoes over the doll's own (right foot x 286..350, y 918..974; the left one mirrored)
    flat = mirror(f'<path d="M282,930 C282,914 352,914 354,930 L356,958 C356,980 280,980 280,958 Z" fill="{KEY}" {st()}/>'
                  f'<path d="M286,934 L350,934" stroke="{OUT}" stroke-width="6" stroke-linecap="round" opacity="0.4"/>'
                  + heart(318, 934, 10, f'fill="#FFFFFF" {st(2.5)}') + shine(300, 954, 10, 5))
    boot = mirror(f'<path d="M290,862 L346,862 L350,936 L358,950 C362,980 280,982 280,958 L288,934 Z" fill="{KEY}" {st()}/>'
                  f'<path d="M288,870 L348,870" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round" opacity="0.7"/>'
                  f'<path d="M300,884 L302,930" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round" opacity="0.4"/>'
                  f'<circle cx="330" cy="900" r="6" fill="#FFD66B" {st(2)}/><circle cx="330" cy="924" r="6" fill="#FFD66B" {st(2)}/>')
    shoe_box = (270, 850, 430, 990)
    item(g, "shoes_flats", flat, shoe_box)
    item(g, "shoes_boots", boot, shoe_box)

    # necklaces at the neckline (neck x 324..376, y 430..520)
    pearls = "".join(f'<circle cx="{350 + 56 * c:.1f}" cy="{506 + 34 * s:.1f}" r="9" fill="#FFFFFF" {st(2.5)}/>'
                     for c, s in [(-1, 0), (-0.93, 0.37), (-0.78, 0.62), (-0.56, 0.83), (-0.3, 0.95), (0, 1),
                                  (0.3, 0.95), (0.56, 0.83), (0.78, 0.62), (0.93, 0.37), (1, 0)])
    pearl = pearls + f'<path d="M350,546 C362,554 364,572 350,582 C336,572 338,554 350,546 Z" fill="{KEY}" {st(3)}/>' \
            + shine(346, 558, 4, 6, 0.8)
    locket = (f'<path d="M292,500 C300,532 330,544 350,546 C370,544 400,532 408,500" fill="none" stroke="#F4B73A" '
              f'stroke-width="5" stroke-linecap="round"/>' + heart(350, 560, 20, f'fill="{KEY}" {st(3)}')
              + shine(342, 552, 6, 4, 0.7))
    neck_box = (280, 480, 420, 600)
    item(g, "necklace_pearls", pearl, neck_box)
    item(g, "necklace_locket", locket, neck_box)

    # earrings at the ear lobes (196, 352) and (504, 352)
    drops = mirror(f'<circle cx="194" cy="354" r="6" fill="#FFD66B" {st(2.5)}/>'
                   f'<path d="M194,360 L194,372" stroke="#F4B73A" stroke-width="4" stroke-linecap="round"/>'
                   f'<path d="M194,370 C206,384 206,398 194,404 C182,398 182,384 194,370 Z" fill="{KEY}" {st(3)}/>'
                   + shine(190, 384, 3, 6, 0.8))
    hoops = mirror(f'<circle cx="194" cy="378" r="20" fill="none" stroke="{OUT}" stroke-width="10"/>'
                   f'<circle cx="194" cy="378" r="20" fill="none" stroke="{KEY}" stroke-width="5"/>'
                   + star(194, 398, 8, f'fill="#FFD66B" {st(2)}', 5, 0.5))
    ear_box = (160, 330, 240, 410)
    item(g, "earring_drops", drops, ear_box)
    item(g, "earring_hoops", hoops, ear_box)

    # crowns on the top of the head (hair top near y 90..140)
    tiara = (f'<path d="M250,150 L266,104 L296,132 L322,84 L350,124 L378,84 L404,132 L434,104 L450,150 '
             f'C400,136 300,136 250,150 Z" fill="#FFD66B" {st()}/>'
             f'<path d="M256,146 C300,132 400,132 444,146" fill="none" stroke="#F4B73A" stroke-width="6" stroke-linecap="round"/>'
             + "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="{KEY}" {st(2.5)}/>'
                       for x, y, r in [(322, 100, 8), (378, 100, 8), (350, 128, 11), (266, 120, 6), (434, 120, 6)])
             + shine(346, 124, 4, 3, 0.8))
    wreath = "".join(flower(x, y, 11, f'fill="{KEY}" {st(2)}', "#FFD66B" if i % 2 else "#FFFFFF")
                     for i, (x, y) in enumerate([(244, 158), (272, 130), (308, 112), (350, 106), (392, 112),
                                                 (428, 130), (456, 158)]))
    wreath = (f'<path d="M236,166 C270,118 430,118 464,166" fill="none" stroke="#5CC4A8" stroke-width="10" '
              f'stroke-linecap="round"/>' + wreath)
    crown_box = (230, 70, 470, 190)
    item(g, "crown_tiara", tiara, crown_box)
    item(g, "crown_flowers", wreath, crown_box)

    # hair pieces on the doll's left side of the head (viewer's right, near (460, 150))
    bow = (f'<path d="M460,150 C430,112 404,126 410,152 C404,178 430,188 460,150 Z" fill="{KEY}" {st()}/>'
           f'<path d="M460,150 C490,112 516,126 510,152 C516,178 490,188 460,150 Z" fill="{KEY}" {st()}/>'
           f'<path d="M452,158 L440,200 L456,192 Z M468,158 L480,200 L464,192 Z" fill="{KEY}" {st(3)}/>'
           f'<circle cx="460" cy="150" r="12" fill="#FFFFFF" {st(3)}/>' + shine(424, 140, 7, 5) + shine(496, 140, 7, 5))
    clip = (flower(462, 148, 18, f'fill="{KEY}" {st(2.5)}', "#FFD66B")
            + f'<path d="M430,180 C440,172 452,170 462,172" fill="none" stroke="#5CC4A8" stroke-width="8" stroke-linecap="round"/>'
            + flower(428, 182, 10, 'fill="#FFFFFF" ' + st(2), "#F7A8C8"))
    hair_box = (396, 100, 526, 210)
    item(g, "hair_bow", bow, hair_box)
    item(g, "hair_flower", clip, hair_box)

    # eye looks: the doll's open eyes (whites, iris base) with lashes in the chosen colour, and
    # the glints that sit over the irises, above the pupils
    eye_white = ('<linearGradient id="eyelook" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#E4D8F4"/>'
                 '<stop offset="0.35" stop-color="#FFFFFF"/><stop offset="1" stop-color="#FFFFFF"/></linearGradient>')
    eye = (f'<ellipse cx="288" cy="312" rx="40" ry="47" fill="url(#eyelook)" {st()}/>'
           '<circle cx="288" cy="318" r="32" fill="#2F6FB0"/><circle cx="288" cy="318" r="20" fill="#2E1E36"/>'
           f'<path d="M244,304 C250,270 272,258 292,258 C314,258 330,272 336,290 C326,278 310,270 290,271 '
           f'C270,272 254,286 250,306 Z" fill="{KEY}" {st()}/>'
           f'<path d="M262,352 Q288,366 314,352" fill="none" stroke="{OUT}" stroke-width="4" stroke-linecap="round" opacity="0.55"/>')
    # (the lashes stay inside the closed lids' outline, so a blink hides them)
    long_lashes = eye + "".join(
        f'<path d="M{x},{y} C{x - 8},{y - 4} {x - 18},{y - 12} {x - 24},{y - 28} C{x - 12},{y - 20} {x - 2},{y - 14} {x + 8},{y - 8} Z" '
        f'fill="{KEY}" {st(3)}/>' for x, y in [(250, 294), (254, 282), (262, 272)])
    winged = eye + (f'<path d="M246,300 C236,294 228,284 222,270 C234,278 244,280 252,284 Z" fill="{KEY}" {st(3)}/>'
                    f'<path d="M266,352 Q288,362 310,352 L314,360 Q288,372 262,360 Z" fill="{KEY}" {st(2)}/>')
    look_box = (200, 230, 350, 370)
    item(g, "eyes_long", mirror(long_lashes), look_box, defs=eye_white)
    item(g, "eyes_wing", mirror(winged), look_box, defs=eye_white)
    write(g, "glints_star", svg(700, 1000, mirror(
        star(300, 304, 11, 'fill="#FFFFFF" opacity="0.95"', 4, 0.35) + star(276, 334, 6, f'fill="{KEY}" {st(1.5)}', 4, 0.4))))
    write(g, "glints_heart", svg(700, 1000, mirror(
        '<circle cx="300" cy="304" r="7" fill="#FFFFFF" opacity="0.95"/>' + heart(276, 332, 7, f'fill="{KEY}" {st(1.5)}'))))

    # bags hanging from the doll's left hand (viewer's right, hand at (500, 722))
    handbag = (f'<path d="M480,742 C480,704 540,704 540,742" fill="none" stroke="{OUT}" stroke-width="10" stroke-linecap="round"/>'
               f'<path d="M480,742 C480,704 540,704 540,742" fill="none" stroke="#FFD66B" stroke-width="5" stroke-linecap="round"/>'
               f'<path d="M464,742 L556,742 L566,812 C566,822 454,822 454,812 Z" fill="{KEY}" {st()}/>'
               f'<path d="M462,760 L558,760" stroke="{OUT}" stroke-width="4" opacity="0.3"/>'
               f'<circle cx="510" cy="768" r="8" fill="#FFD66B" {st(3)}/>'
               f'<path d="M470,752 L472,800" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round" opacity="0.45"/>')
    purse = (f'<path d="M488,736 L510,706 L532,736" fill="none" stroke="#F4B73A" stroke-width="5" stroke-linecap="round"/>'
             + heart(510, 776, 42, f'fill="{KEY}" {st()}') + shine(490, 762, 10, 7, 0.6)
             + heart(510, 778, 12, f'fill="#FFFFFF" {st(2.5)}'))
    bag_box = (444, 696, 576, 828)
    item(g, "bag_handbag", handbag, bag_box)
    item(g, "bag_heart", purse, bag_box)


def backdrop():
    wall = "".join(f'<rect x="{x}" y="0" width="60" height="760" fill="#FFFFFF" opacity="0.25"/>' for x in range(0, 1920, 120))
    bulbs = "".join(f'<circle cx="{x}" cy="112" r="14" fill="#FFF4E0" {st(3)}/>' for x in range(520, 1420, 80))
    body = (f'<rect x="0" y="0" width="1920" height="1080" fill="url(#wall)"/>{wall}'
            f'<rect x="0" y="760" width="1920" height="320" fill="url(#floor)"/>'
            f'<path d="M0,760 L1920,760" stroke="{OUT}" stroke-width="4" opacity="0.4"/>'
            # mirror
            f'<rect x="470" y="80" width="980" height="600" rx="60" fill="#FFD66B" {st()}/>'
            f'<rect x="500" y="140" width="920" height="510" rx="40" fill="url(#glass)" {st()}/>{bulbs}'
            f'<path d="M560,200 L700,160 M560,260 L780,180" stroke="#FFFFFF" stroke-width="14" stroke-linecap="round" opacity="0.5"/>'
            # clothes rail with hangers, left
            f'<path d="M40,150 L420,150" stroke="{OUT}" stroke-width="10" stroke-linecap="round"/>'
            f'<path d="M40,150 L420,150" stroke="#F4B73A" stroke-width="5" stroke-linecap="round"/>'
            + "".join(f'<path d="M{x},150 L{x - 46},236 L{x + 46},236 Z" fill="none" {st(3)}/>'
                      f'<path d="M{x - 40},236 C{x - 60},320 {x - 70},420 {x - 60},470 L{x + 60},470 C{x + 70},420 {x + 60},320 '
                      f'{x + 40},236 Z" fill="{c}" {st()}/>'
                      for x, c in [(110, "#F7A8C8"), (230, "#A7D8F5"), (350, "#C9B6F2")])
            # shoe shelf, right
            + f'<rect x="1530" y="300" width="360" height="24" rx="8" fill="#FFF4E0" {st()}/>'
            f'<rect x="1530" y="500" width="360" height="24" rx="8" fill="#FFF4E0" {st()}/>'
            + "".join(f'<path d="M{x},{y} C{x},{y - 30} {x + 60},{y - 30} {x + 70},{y - 6} L{x + 70},{y} Z" fill="{c}" {st(3)}/>'
                      for x, y, c in [(1560, 298, "#E8609A"), (1660, 298, "#5CC4A8"), (1760, 298, "#FFD66B"),
                                      (1580, 498, "#9B7BD8"), (1700, 498, "#5BA8E0")])
            # rug
            + f'<ellipse cx="960" cy="930" rx="760" ry="110" fill="#F7A8C8" {st()}/>'
            f'<ellipse cx="960" cy="930" rx="680" ry="84" fill="none" stroke="#FFFFFF" stroke-width="6" '
            f'stroke-dasharray="18 14" opacity="0.8"/>')
    defs = ('<linearGradient id="wall" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#FFF4E0"/>'
            '<stop offset="1" stop-color="#F7C6DA"/></linearGradient>'
            '<linearGradient id="floor" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#C9B6F2"/>'
            '<stop offset="1" stop-color="#9B7BD8"/></linearGradient>'
            '<linearGradient id="glass" x1="0%" y1="0%" x2="100%" y2="100%"><stop offset="0" stop-color="#E6F4FC"/>'
            '<stop offset="1" stop-color="#A7D8F5"/></linearGradient>')
    write("dress", "bg_dressing_room", svg(1920, 1080, body, defs))
    write("dress", "panel_tall", svg(480, 660,
          f'<rect x="10" y="16" width="460" height="634" rx="40" fill="{OUT}" opacity="0.18"/>'
          f'<rect x="6" y="6" width="460" height="634" rx="40" fill="#FFF4E0" stroke="#E8609A" stroke-width="8"/>'
          f'<rect x="26" y="26" width="420" height="594" rx="28" fill="none" stroke="#F7A8C8" stroke-width="4" '
          f'stroke-dasharray="14 10"/>'))
    write("dress", "ring", svg(160, 160,
          '<circle cx="80" cy="80" r="72" fill="none" stroke="#F4B73A" stroke-width="8"/>'
          '<circle cx="80" cy="80" r="64" fill="none" stroke="#FFFFFF" stroke-width="4" opacity="0.8"/>'))
    write("dress", "tick_mark", svg(70, 70,
          f'<circle cx="35" cy="35" r="30" fill="#5CC4A8" {st()}/>'
          f'<path d="M20,36 L31,47 L51,24" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>'))
    write("dress", "scroll_track", svg(30, 400, '<rect x="5" y="5" width="20" height="390" rx="10" fill="#F7A8C8" opacity="0.5"/>'))
    write("dress", "scroll_handle", svg(30, 100, f'<rect x="3" y="3" width="24" height="94" rx="12" fill="#E8609A" {st(3)}/>'))


if __name__ == "__main__":
    makeup()
    brushes()
    dress_up()
    backdrop()

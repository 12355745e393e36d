#!/usr/bin/env python3
"""Draws the guide's telephone pictures as SVG into assets/.

  assets/phones/*.svg   the model photographs of the model panel, one per
                        picture, at the size the panel shows it
  assets/keys/key*.svg  the key pictures of the phone-button tables
  assets/guide/nt-phone.svg, digital-phone.svg, digital-phone-t7600.svg
                        the labelled description pictures of the two families

Run from the repository root: python3 tools/draw-pictures.py
Hebrew labels are checked against the guide's own texts in --texts FILE when
given, so that a label never reads differently from the guide.
"""
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
HEBREW = 'font-family="Arial" direction="rtl"'
LATIN = 'font-family="Arial"'


def svg(width, height, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n%s\n</svg>\n' % (width, height, width, height, body))


def write(path, text):
    full = os.path.join(ROOT, 'assets', path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as f:
        f.write(text)


GRADIENTS = '''<defs>
  <linearGradient id="body" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{b0}"/><stop offset="1" stop-color="{b1}"/></linearGradient>
  <linearGradient id="handset" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{h0}"/><stop offset="0.5" stop-color="{h1}"/><stop offset="1" stop-color="{h0}"/></linearGradient>
  <linearGradient id="lit" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#D8ECFA"/><stop offset="1" stop-color="#9CC6E8"/></linearGradient>
  <linearGradient id="unlit" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#C9D1B8"/><stop offset="1" stop-color="#A7B192"/></linearGradient>
  <linearGradient id="key" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F6F6F6"/><stop offset="1" stop-color="#BFC2C6"/></linearGradient>
</defs>'''

DARK = dict(b0='#4A4E55', b1='#1F2226', h0='#2B2E33', h1='#50545B')
LIGHT = dict(b0='#F2F2EE', b1='#C9CAC4', h0='#D6D6D0', h1='#F4F4F0')


def rect(x, y, w, h, fill, rx=2, stroke='#15171A', sw=1):
    return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" stroke="%s" '
            'stroke-width="%.1f"/>' % (x, y, w, h, rx, fill, stroke, sw))


def text(x, y, s, size, fill='#000', anchor='middle', hebrew=False, bold=False):
    return ('<text x="%.1f" y="%.1f" font-size="%.1f" text-anchor="%s" fill="%s"%s %s>%s</text>'
            % (x, y, size, anchor, fill, ' font-weight="bold"' if bold else '', HEBREW if hebrew else LATIN, s))


def phone(width, height, name, lines, lit, keys, nav, light=False, side_keys=False):
    """A desk telephone seen from above: handset at the left, display at the
    top, programmable keys beside it, keypad and function keys below."""
    colours = LIGHT if light else DARK
    ink = '#333' if light else '#DDD'
    out = [GRADIENTS.format(**colours)]
    W, H = width, height
    out.append('<path d="M{l},{t} H{r} Q{r2},{t} {r2},{t2} L{r3},{b2} Q{r3},{b} {r4},{b} H{l2} Q{l3},{b} {l3},{b2} '
               'L{l4},{t2} Q{l4},{t} {l},{t} Z" fill="url(#body)" stroke="#111" stroke-width="1.5"/>'.format(
                   l=W * .07, t=H * .04, r=W * .93, r2=W * .98, t2=H * .09, r3=W * .96, b2=H * .93, b=H * .97,
                   r4=W * .91, l2=W * .09, l3=W * .04, l4=W * .02))
    # handset
    out.append(rect(W * .05, H * .08, W * .17, H * .84, 'url(#handset)', rx=W * .08))
    for i in range(3):
        out.append('<circle cx="%.1f" cy="%.1f" r="1.6" fill="#111"/>' % (W * (.10 + i * .035), H * .16))
        out.append('<circle cx="%.1f" cy="%.1f" r="1.6" fill="#111"/>' % (W * (.10 + i * .035), H * .84))
    # display: its height follows its number of lines
    dx, dy, dw = W * .27, H * .07, W * .42
    dh = {1: H * .07, 3: H * .15, 6: H * .26}[lines]
    out.append(rect(dx, dy, dw, dh, 'url(#lit)' if lit else 'url(#unlit)', rx=3, sw=1.5))
    for i in range(lines):
        y = dy + dh * (i + .7) / lines
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#30404F" stroke-width="1.2" '
                   'stroke-dasharray="4,2"/>' % (dx + 6, y, dx + dw * (.85 if i % 2 else .6), y))
    # soft keys under the display
    for i in range(3):
        out.append(rect(dx + dw * (.08 + i * .31), dy + dh + H * .015, dw * .22, H * .025, 'url(#key)', rx=3))
    # programmable keys with their lamps, beside the display
    kx = W * .73
    ky = H * .07
    if keys == 8:
        cols, rows = 1, 8
    elif keys == 24:
        cols, rows = 2, 12
    else:  # 12 x 4: twelve keys beside a label display of four pages
        cols, rows = 1, 12
        out.append(rect(kx + W * .105, ky, W * .1, H * .55, 'url(#lit)', rx=2))
        for i in range(12):
            y = ky + H * .55 * (i + .55) / 12
            out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#30404F" stroke-width="1" '
                       'stroke-dasharray="3,1.5"/>' % (kx + W * .115, y, kx + W * .19, y))
    pitch = H * (.55 if keys != 8 else .42) / rows
    for c in range(cols):
        for r in range(rows):
            x = kx + c * W * .11
            y = ky + r * pitch
            out.append(rect(x, y + 1, W * .07, pitch * .7, 'url(#key)', rx=2, sw=.8))
            out.append('<circle cx="%.1f" cy="%.1f" r="1.5" fill="#E03A2E"/>' % (x + W * .085, y + pitch * .45))
    # keypad
    px, py = W * .35, H * .50
    for r in range(4):
        for c in range(3):
            x = px + c * W * .085
            y = py + r * H * .085
            out.append(rect(x, y, W * .065, H * .06, 'url(#key)', rx=3))
            out.append(text(x + W * .0325, y + H * .045, '123456789*0#'[r * 3 + c], H * .04, '#222'))
    # function keys left of the keypad, and the navigator
    for i in range(4):
        out.append(rect(W * .25, H * (.50 + i * .085), W * .075, H * .05, 'url(#key)', rx=2))
    if nav:
        cx, cy, rr = W * .72, H * .78, W * .07
        out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#9EA3A8" stroke="#111" stroke-width="1.2"/>'
                   % (cx, cy, rr))
        out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="url(#key)" stroke="#111" stroke-width="1"/>'
                   % (cx, cy, rr * .45))
    else:
        for i in range(2):
            out.append(rect(W * .66, H * (.72 + i * .08), W * .13, H * .05, 'url(#key)', rx=2))
    if side_keys:
        out.append(rect(W * .83, H * .70, W * .1, H * .06, '#C8D7E6', rx=2))
    # speaker grille
    for i in range(5):
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#0E0F10" stroke-width="1.3"/>'
                   % (W * .84, H * (.80 + i * .025), W * .92, H * (.80 + i * .025)))
    out.append(text(W * .47, H * .935, name, H * .035, ink))
    return svg(W, H, '\n'.join(out))


# Image1(0) to Image1(10): file, size in twips, and what the model's features describe.
PHONES = [
    ('nt-366', 4875, 4935, 'KX-NT366', 6, True, 48, True, False),
    ('nt-346', 4875, 4920, 'KX-NT346', 6, True, 24, True, False),
    ('nt-343', 4875, 4605, 'KX-NT343', 6, True, 24, True, True),
    ('nt-321', 4875, 4635, 'KX-NT321', 1, False, 8, True, False),
    ('dt-346', 4875, 4920, 'KX-DT346', 6, True, 24, True, False),
    ('dt-343', 4875, 4920, 'KX-DT343', 3, True, 24, True, True),
    ('dt-333', 4875, 4920, 'KX-DT333', 3, False, 24, True, False),
    ('dt-321', 4875, 4635, 'KX-DT321', 1, False, 8, True, True),
    ('t7636', 4800, 5295, 'KX-T7636', 6, True, 24, True, False),
    ('t7633', 4665, 5070, 'KX-T7633 / T7630', 3, True, 24, True, False),
    ('t7665', 4800, 5355, 'KX-T7665', 1, False, 8, False, False),
]


def draw_phones():
    for file, wt, ht, name, lines, lit, keys, nav, light in PHONES:
        write('phones/%s.svg' % file, phone(round(wt / 15), round(ht / 15), name, lines, lit, keys, nav,
                                            light=light))


# ---------------------------------------------------------------------------
# Key pictures: the key as printed on the phone, on the phone's grey body.

KEY_BG = '<rect x="0" y="0" width="{w}" height="{h}" fill="#D9DBDE"/>'


def round_key(label, lines=None, small=False):
    w, h = 83, 67
    r = 11 if small else 14
    out = [GRADIENTS.format(**DARK), KEY_BG.format(w=w, h=h)]
    lines = lines or [label]
    for i, line in enumerate(lines):
        out.append(text(w / 2, 12 + i * 9 - (len(lines) - 1) * 4, line, 8, '#1A1A1A', bold=True))
    out.append('<circle cx="%.1f" cy="%.1f" r="%d" fill="url(#key)" stroke="#333" stroke-width="1.5"/>'
               % (w / 2, h - r - 8, r))
    return svg(w, h, '\n'.join(out))


def flat_key(label, lines=None, lamp=False, colour='url(#key)'):
    w, h = 83, 67
    out = [GRADIENTS.format(**DARK), KEY_BG.format(w=w, h=h)]
    out.append(rect(8, 20, 67, 30, colour, rx=6, stroke='#333', sw=1.5))
    lines = lines or [label]
    for i, line in enumerate(lines):
        out.append(text(w / 2, 33 + i * 10 - (len(lines) - 1) * 5 + 3, line, 9 if len(line) < 10 else 7.5,
                        '#1A1A1A', bold=True))
    if lamp:
        out.append('<circle cx="70" cy="12" r="3" fill="#E03A2E" stroke="#611" stroke-width=".8"/>')
    return svg(w, h, '\n'.join(out))


def navigator(w, h, centre=None):
    out = [GRADIENTS.format(**DARK), KEY_BG.format(w=w, h=h)]
    cx, cy, r = w / 2, h / 2, min(w, h) / 2 - 3
    out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#A4A8AD" stroke="#333" stroke-width="1.5"/>'
               % (cx, cy, r))
    for dx, dy, rot in ((0, -1, 0), (1, 0, 90), (0, 1, 180), (-1, 0, 270)):
        x, y = cx + dx * r * .72, cy + dy * r * .72
        out.append('<path d="M%.1f,%.1f l-4,5 h8 z" fill="#333" transform="rotate(%d %.1f %.1f)"/>'
                   % (x, y - 2.5, rot, x, y))
    inner = r * .42
    out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="#333" stroke-width="1.2"/>'
               % (cx, cy, inner, 'url(#key)' if centre else '#8E9399'))
    if centre:
        out.append(text(cx, cy + 3, centre, 7.5, '#1A1A1A', bold=True))
    return svg(w, h, '\n'.join(out))


def line_key(label):
    w, h = 83, 67
    out = [GRADIENTS.format(**DARK), KEY_BG.format(w=w, h=h)]
    out.append(rect(10, 24, 48, 22, 'url(#key)', rx=4, stroke='#333', sw=1.5))
    out.append(text(34, 39, label, 10, '#1A1A1A', bold=True))
    out.append('<circle cx="68" cy="35" r="4" fill="#3BB54A" stroke="#163" stroke-width=".8"/>')
    return svg(w, h, '\n'.join(out))


def ringer_lamp():
    w, h = 83, 67
    out = [GRADIENTS.format(**DARK), KEY_BG.format(w=w, h=h)]
    out.append('<rect x="14" y="22" width="55" height="22" rx="11" fill="#F2F2F2" stroke="#333" stroke-width="1.5"/>')
    out.append('<rect x="20" y="27" width="43" height="12" rx="6" fill="#E03A2E"/>')
    out.append('<rect x="20" y="27" width="21" height="12" rx="6" fill="#3BB54A"/>')
    out.append(text(w / 2, 58, 'MESSAGE / RINGER', 7, '#1A1A1A', bold=True))
    return svg(w, h, '\n'.join(out))


def display_with_keys():
    w, h = 89, 69
    out = [GRADIENTS.format(**DARK), KEY_BG.format(w=w, h=h)]
    out.append(rect(6, 5, 77, 40, 'url(#lit)', rx=3, stroke='#333', sw=1.5))
    for i in range(3):
        out.append('<line x1="12" y1="%d" x2="%d" y2="%d" stroke="#30404F" stroke-width="1.2" '
                   'stroke-dasharray="4,2"/>' % (14 + i * 10, 76 - i * 14, 14 + i * 10))
    for i in range(3):
        out.append(rect(9 + i * 26, 51, 19, 11, 'url(#key)', rx=3, stroke='#333', sw=1.2))
    return svg(w, h, '\n'.join(out))


def volume_rocker():
    w, h = 83, 67
    out = [GRADIENTS.format(**DARK), KEY_BG.format(w=w, h=h)]
    out.append(text(w / 2, 14, 'VOLUME', 8, '#1A1A1A', bold=True))
    out.append(rect(12, 24, 59, 26, 'url(#key)', rx=13, stroke='#333', sw=1.5))
    out.append('<line x1="41.5" y1="26" x2="41.5" y2="48" stroke="#333" stroke-width="1"/>')
    out.append(text(26, 42, '–', 14, '#1A1A1A', bold=True))
    out.append(text(57, 42, '+', 14, '#1A1A1A', bold=True))
    return svg(w, h, '\n'.join(out))


def speaker_key():
    w, h = 83, 67
    out = [GRADIENTS.format(**DARK), KEY_BG.format(w=w, h=h)]
    out.append(rect(8, 20, 67, 30, 'url(#key)', rx=6, stroke='#333', sw=1.5))
    out.append(text(46, 39, 'SP-PHONE', 8.5, '#1A1A1A', bold=True))
    out.append('<path d="M12,31 h4 l5,-5 v18 l-5,-5 h-4 z" fill="#1A1A1A"/>')
    out.append('<circle cx="70" cy="12" r="3" fill="#E03A2E" stroke="#611" stroke-width=".8"/>')
    return svg(w, h, '\n'.join(out))


KEYS = {
    # NT family, pictures 101 to 117
    101: lambda: round_key('PAUSE'),
    102: lambda: round_key('FWD/DND'),
    103: lambda: round_key('CONF'),
    104: lambda: round_key('INTERCOM'),
    105: lambda: round_key('', ['AUTO ANSWER', 'MUTE']),
    106: lambda: round_key('', ['AUTO DIAL', 'STORE']),
    107: lambda: flat_key('TRANSFER'),
    108: lambda: flat_key('REDIAL'),
    109: lambda: flat_key('', ['FLASH/', 'RECALL']),
    110: lambda: flat_key('HOLD'),
    111: lambda: flat_key('SP-PHONE', lamp=True),
    112: lambda: navigator(83, 70),
    113: lambda: round_key('CANCEL'),
    114: lambda: navigator(83, 69, 'ENTER'),
    115: lambda: line_key('(CO)'),
    116: ringer_lamp,
    117: display_with_keys,
    # digital families, pictures 118 to 129
    118: lambda: round_key('PROG.', small=True),
    119: lambda: round_key('TRANSFER'),
    120: lambda: round_key('INTERCOM'),
    121: volume_rocker,
    122: lambda: round_key('', ['AUTO ANSWER', 'MUTE']),
    123: lambda: round_key('', ['AUTO DIAL', 'STORE']),
    124: lambda: flat_key('REDIAL'),
    125: lambda: flat_key('', ['FLASH/', 'RECALL']),
    126: lambda: flat_key('HOLD'),
    127: speaker_key,
    128: lambda: line_key('(CO)'),
    129: lambda: flat_key('MESSAGE', lamp=True),
}


def draw_keys():
    for number, draw in KEYS.items():
        write('keys/key%d.svg' % number, draw())


# ---------------------------------------------------------------------------
# Description pictures: a large telephone with its parts named.

def labelled(width, height, phone_box, labels, lines, lit, keys, nav, name):
    """phone_box: x, y, w, h of the telephone in the picture; labels: (text,
    label centre x, label baseline y, point x, point y) with the point given in
    fractions of the telephone box."""
    x0, y0, pw, ph = phone_box
    inner = phone(pw, ph, name, lines, lit, keys, nav)
    inner = inner[inner.index('>', inner.index('<svg')) + 1:inner.rindex('</svg>')]
    out = ['<rect x="0" y="0" width="%d" height="%d" fill="#FFFFFF"/>' % (width, height),
           '<g transform="translate(%d %d)">%s</g>' % (x0, y0, inner)]
    for label, lx, ly, fx, fy in labels:
        px, py = x0 + fx * pw, y0 + fy * ph
        # The leader leaves the label on the side that faces the telephone.
        sy = ly + 5 if ly < height / 2 else ly - 18
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#C0392B" stroke-width="1.5"/>'
                   % (lx, sy, px, py))
        out.append('<circle cx="%.1f" cy="%.1f" r="3" fill="#C0392B"/>' % (px, py))
        if label:
            out.append(text(lx, ly, label, 16, '#003B7A', 'middle', hebrew=True, bold=True))
    return svg(width, height, '\n'.join(out))


def draw_descriptions(texts):
    def checked(label):
        if texts is not None and label and label not in texts:
            sys.exit('label not among the guide texts: ' + label)
        return label

    # The NT description (ImageDemo1, 8400 x 6420 twips).
    nt = [
        (checked('שפופרת'), 60, 24, .13, .10),
        (checked('תצוגה'), 300, 22, .45, .12),
        (checked('לחצני תכנות'), 500, 24, .76, .14),
        (checked('לחצן ניווט'), 500, 415, .72, .78),
        (checked('רמקול'), 380, 415, .88, .85),
        (checked('חיוג חוזר'), 60, 415, .29, .80),
    ]
    write('guide/nt-phone.svg', labelled(560, 428, (110, 40, 340, 345), nt, 6, True, 48, True, 'KX-NT366'))
    # The digital description (imgDemo7665, 9000 x 6705 twips); the window puts
    # the navigator's own label under the arrow at the bottom right.
    digital = [
        (checked('שפופרת'), 60, 24, .13, .10),
        (checked('תצוגה'), 300, 22, .45, .12),
        (checked('לחצן קו'), 540, 24, .76, .14),
        ('', 485, 432, .72, .78),
        (checked('עוצמה'), 60, 425, .29, .71),
        (checked('רמקול'), 560, 330, .88, .85),
    ]
    write('guide/digital-phone.svg', labelled(600, 447, (120, 40, 340, 345), digital, 3, True, 24, True,
                                              'KX-DT343'))
    # The same description for the T7600 family, with its own model on it.
    write('guide/digital-phone-t7600.svg', labelled(600, 447, (120, 40, 340, 345), digital, 3, True, 24, True,
                                                    'KX-T7665'))


if __name__ == '__main__':
    texts = None
    if len(sys.argv) == 3 and sys.argv[1] == '--texts':
        with open(sys.argv[2], encoding='utf-8') as f:
            texts = f.read()
    draw_phones()
    draw_keys()
    draw_descriptions(texts)

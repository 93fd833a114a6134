#!/usr/bin/env python3
"""Writes the inputs of the skin benchmark: small skin files and stored skins whose data a load
would multiply, each beside a sound input of about the same size.

usage: make_skin_shapes.py OUTDIR

Skin files (.lsk, our default skin with one picture replaced):
  tab_line_8192.lsk, tab_line_16384.lsk    a 1-bit square picture of that side under
                                           SKIN2_TABCONTROLLINE (the tab cache keeps it four ways)
  scroll_up_4096.lsk, progress_4096.lsk,   the same at 4096 under SKIN2_SCROLLBARUPBUTTON,
  track_bar_4096.lsk                       SKIN2_PROGRESSBAR1 and SKIN2_TRACKBAR
  sound_<shape>.lsk                        the same picture under a name no part of a load
                                           works on: a file of the same size
Stored skins of the skin-data family (.gsk):
  shared_texts.gsk        1,000 controls naming one section of five 100 KB texts
  shared_rectangles.gsk   10,000 controls naming one section of sixteen 100 KB rectangles
  sound_<shape>.gsk       ten controls naming the same section, and as many bytes of
                          comment lines as makes the file as large
  lines_300000.gsk        300,000 one-character lines (under 1 KB)
"""
import os
import random
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "tools", "make_skin"))
import make_skin as ms  # noqa: E402


def one_bit_square(side):
    stride = (side + 31) // 32 * 4
    return ms.bmp_file(side, side, 1, b"\0\0\0\0\xff\xff\xff\0", bytes(stride * side))


def skin_with(name, picture, sound):
    items = ms.theme_entries(ms.DEFAULT)
    if sound:   # the picture rides along under a name nothing reads
        items = items + [ms.entry("BENCH_UNUSED_PICTURE", ms.KIND_BITMAP, picture)]
    else:
        items = [(n, k, picture if n == name.encode() else d) for n, k, d in items]
        if not any(n == name.encode() for n, _, _ in items):
            items.append(ms.entry(name, ms.KIND_BITMAP, picture))
    return ms.archive([ms.Member(ms.MEMBER, ms.container(items))])


def stored(ini):
    raw = struct.pack("<i", 3) + b"\1\1\1" + struct.pack("<i", 0) + ini
    packed = zlib.compress(raw, 9)
    return struct.pack("<ii", 3, len(packed)) + packed


def shared_ini(entries, kind, keys):
    text = b"[VERSION]\r\nskinname=bench\r\n[SKINCONTROLS]\r\ncount=%d\r\n" % entries
    text += b"".join(b"%d=shared:%s\r\n" % (i, kind) for i in range(entries))
    return text + b"[shared]\r\n" + b"".join(k + b"=1,2,3,4" + b"q" * 100000 + b"\r\n" for k in keys)


def padded_to(ini, size):
    """The INI with comment lines of random letters added until its stored skin is `size` bytes."""
    rnd = random.Random(size)
    comment = b""
    while True:
        data = stored(ini + comment)
        if len(data) >= size:
            return data
        comment += b";" + bytes(rnd.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(max(8, (size - len(data)))))
        comment += b"\r\n"


TEXTS = [b"menubaritem", b"closebutton", b"minbutton", b"maxbutton", b"sysmenubutton"]
RECTS = [b"skinrect", b"clientrect", b"captionrect", b"rollhskinrect", b"rollvskinrect", b"rollvcaptionrect",
         b"rollhcaptionrect", b"closebuttonrect", b"closebuttonactiverect", b"closebuttondownrect",
         b"hrollbuttonrect", b"hrollbuttonactiverect", b"hrollbuttondownrect", b"vrollbuttonrect",
         b"vrollbuttonactiverect", b"vrollbuttondownrect"]


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[0]
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    for label, key, side in (("tab_line_8192", "SKIN2_TABCONTROLLINE", 8192),
                             ("tab_line_16384", "SKIN2_TABCONTROLLINE", 16384),
                             ("scroll_up_4096", "SKIN2_SCROLLBARUPBUTTON", 4096),
                             ("progress_4096", "SKIN2_PROGRESSBAR1", 4096),
                             ("track_bar_4096", "SKIN2_TRACKBAR", 4096)):
        picture = one_bit_square(side)
        write(label + ".lsk", skin_with(key, picture, False))
        write("sound_" + label + ".lsk", skin_with(key, picture, True))

    for label, entries, kind, keys in (("shared_texts", 1000, b"mainmenubar", TEXTS),
                                       ("shared_rectangles", 10000, b"expanel", RECTS)):
        shape = stored(shared_ini(entries, kind, keys))
        write(label + ".gsk", shape)
        write("sound_" + label + ".gsk", padded_to(shared_ini(10, kind, keys), len(shape)))
    write("lines_300000.gsk", stored(b"x\r\n" * 300000))
    for name in sorted(os.listdir(out)):
        print("  %-34s %8d bytes" % (name, os.path.getsize(os.path.join(out, name))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

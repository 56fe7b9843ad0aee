#!/usr/bin/env python3
"""Writes src/platform/window_font.cpp, the window's 8x16 code page 437 glyphs, from the VGA
console fonts of Debian's console-setup-linux package (see tools/font/README.md).

Usage: tools/font/make_window_font.py [FONT-DIRECTORY]   (default /usr/share/consolefonts)

Each code page 437 byte is looked up by its Unicode character (the table in
src/platform/cp437.cpp) in the fonts' Unicode maps, the first font that has it wins. Byte 00h
and FFh are blank, like the space.
"""
import gzip
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FONTS = ["FullGreek-VGA16.psf.gz", "Lat15-VGA16.psf.gz"]
# Characters these fonts hold only under a neighbouring code point of the same shape.
STAND_INS = {0x25BA: 0x25B6, 0x25C4: 0x25C0}  # pointers drawn as the black triangles
BLANK = {0x00, 0x20, 0xFF}
HEIGHT = 16


def read_psf1(path):
    """The glyphs and the Unicode map (code point -> first glyph) of a PSF 1 font."""
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04":
        sys.exit(f"{path}: not a PSF 1 font")
    mode, size = data[2], data[3]
    if size != HEIGHT:
        sys.exit(f"{path}: glyphs are {size} rows high, not {HEIGHT}")
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * size:4 + (i + 1) * size] for i in range(count)]
    unicode = {}
    if mode & 2:
        pos = 4 + count * size
        for glyph in range(count):
            while True:
                value = int.from_bytes(data[pos:pos + 2], "little")
                pos += 2
                if value == 0xFFFF:
                    break
                if value != 0xFFFE:
                    unicode.setdefault(value, glyph)
    return glyphs, unicode


def cp437_table():
    source = open(os.path.join(ROOT, "src/platform/cp437.cpp")).read()
    body = re.search(r"cp437ToUnicode\[256\] = \{(.*?)\};", source, re.S).group(1)
    body = re.sub(r"//[^\n]*", "", body)
    table = [int(x, 16) for x in re.findall(r"0x([0-9A-Fa-f]+)", body)]
    if len(table) != 256:
        sys.exit("cp437.cpp: the table does not have 256 entries")
    return table


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/consolefonts"
    fonts = [read_psf1(os.path.join(directory, name)) for name in FONTS]
    table = cp437_table()
    lines = []
    for byte in range(256):
        if byte in BLANK:
            rows = bytes(HEIGHT)
        else:
            code_point = table[byte]
            rows = None
            for wanted in (code_point, STAND_INS.get(code_point)):
                for glyphs, unicode in fonts:
                    if wanted is not None and wanted in unicode:
                        rows = glyphs[unicode[wanted]]
                        break
                if rows is not None:
                    break
            if rows is None:
                sys.exit(f"no glyph for byte {byte:02X} (U+{code_point:04X})")
        shown = chr(byte) if 0x21 <= byte <= 0x7E and byte != 0x5C else ""
        comment = f"  // {byte:02X}" + (f" {shown}" if shown else f" U+{table[byte]:04X}")
        lines.append("    {" + ", ".join(f"0x{b:02X}" for b in rows) + "}," + comment)
    out = [
        "// The window's 8x16 glyphs of code page 437, one byte per scan line, bit 7 the leftmost pixel.",
        "// Written by tools/font/make_window_font.py from the VGA console fonts of console-setup",
        "// (licence: tools/font/LICENSE-vga-font.txt). Change the converter, not this file.",
        '#include "platform/window_font.h"',
        "",
        "// clang-format off",
        "const uint8_t windowFontGlyphs[256][WINDOW_GLYPH_HEIGHT] = {",
        *lines,
        "};",
        "// clang-format on",
        "",
    ]
    with open(os.path.join(ROOT, "src/platform/window_font.cpp"), "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()

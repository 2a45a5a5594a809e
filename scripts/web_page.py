#!/usr/bin/env python3
"""Lays out the web build's page: the compiled game, the page's own files,
the art, DejaVu as web fonts, the app's icons and a service worker that
caches the files under a version made from their contents.

Every file but the page, its manifest and the service worker carries its
contents' hash in its name (encore.0123456789.wasm), so that a server may
let browsers keep it for a year: a new build's file has a new name. Each
text file and the wasm is also written compressed beside itself (NAME.br,
NAME.gz) for a server that sends the compressed copy as it is
(scripts/web_serve.py).

    scripts/web_page.py COMPILED_DIR OUT_DIR
"""
import base64
import gzip
import hashlib
import json
import re
import shutil
import subprocess
import sys
from pathlib import Path

import brotli

ROOT = Path(__file__).resolve().parent.parent
FONTS = Path("/usr/share/fonts/truetype/dejavu")
FACES = {"DejaVuSans": "normal", "DejaVuSans-Bold": "bold"}
ICON_ART = "figure_vocalist_1"  # the singer stands for the game on a home screen
# The page, its manifest and the service worker keep their names: the
# browser asks for them by these names and checks them on every visit.
UNVERSIONED = {"index.html", "manifest.webmanifest", "sw.js"}
COMPRESSED = {".html", ".js", ".json", ".webmanifest", ".svg", ".wasm", ".data", ".css", ".txt"}
# The small fonts the page starts with: Latin, as a band's name typed on a
# European keyboard needs it, and the typographic marks. The scene's own
# characters are added to them; the full fonts come only for a name that
# needs a character beyond these.
LATIN = [(0x20, 0x7E), (0xA0, 0x17F), (0x218, 0x21B), (0x2010, 0x2027), (0x20AC, 0x20AC), (0x2122, 0x2122)]


def icon_svg(art: Path, maskable: bool) -> str:
    """The singer on the stage's dark purple, square; the art inlined, since
    an icon cannot load other files. A maskable icon fills its square to the
    edges and keeps the singer inside the middle circle (radius 40% of the
    side) that every mask leaves."""
    inner = base64.b64encode(art.read_bytes()).decode("ascii")
    if maskable:
        back = '<rect width="512" height="512" fill="#1a1233"/>'
        figure = '<image x="158" y="84" width="196" height="344"'
    else:
        back = '<rect width="512" height="512" rx="96" fill="#1a1233"/>'
        figure = '<image x="136" y="46" width="240" height="420"'
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">'
        f'{back}{figure} href="data:image/svg+xml;base64,{inner}"/>'
        "</svg>\n"
    )


def scene_characters() -> set:
    """Every character in the scene's texts."""
    found = set()

    def walk(value):
        if isinstance(value, str):
            found.update(value)
        elif isinstance(value, dict):
            for item in value.values():
                walk(item)
        elif isinstance(value, list):
            for item in value:
                walk(item)

    walk(json.loads((ROOT / "assets" / "scene.json").read_text()))
    return found


def subset_ranges() -> list:
    """The small fonts' characters, as ranges of code points."""
    points = {p for low, high in LATIN for p in range(low, high + 1)}
    points |= {ord(c) for c in scene_characters() if ord(c) >= 0x20}
    ranges = []
    for p in sorted(points):
        if ranges and ranges[-1][1] == p - 1:
            ranges[-1][1] = p
        else:
            ranges.append([p, p])
    return ranges


def make_fonts(out: Path) -> str:
    """The fonts as WOFF2, each face small and full; the @font-face rules.
    The browser fetches the full face only for a character the small one
    has no glyph for."""
    ranges = subset_ranges()
    # The full face is given only what the small one lacks: a face whose
    # range takes a text's character is fetched for it.
    rest, low = [], 0x20  # control characters are never drawn
    for first, last in ranges:
        if first > low:
            rest.append([low, first - 1])
        low = last + 1
    rest.append([low, 0x10FFFF])

    def css(spans):
        return ",".join(f"U+{a:04X}-{b:04X}" if b > a else f"U+{a:04X}" for a, b in spans)

    unicodes, beyond = css(ranges), css(rest)
    rules = []
    for face, weight in FACES.items():
        source = FONTS / f"{face}.ttf"
        small = out / "fonts" / f"{face}.latin.woff2"
        full = out / "fonts" / f"{face}.woff2"
        common = ["--flavor=woff2", "--layout-features=*", "--name-IDs=*", "--notdef-outline"]
        subprocess.run(["pyftsubset", str(source), f"--unicodes={unicodes}", f"--output-file={small}", *common],
                       check=True, stderr=subprocess.DEVNULL)
        subprocess.run(["pyftsubset", str(source), "--unicodes=*", "--glyphs=*", f"--output-file={full}", *common],
                       check=True, stderr=subprocess.DEVNULL)
        # swap: the page's own text (a notice) shows at once in a fallback font.
        rules.append(f'@font-face {{ font-family: "DejaVu Sans"; font-weight: {weight}; font-display: swap; '
                     f'src: url("fonts/{face}.woff2") format("woff2"); unicode-range: {beyond}; }}')
        rules.append(f'@font-face {{ font-family: "DejaVu Sans"; font-weight: {weight}; font-display: swap; '
                     f'src: url("fonts/{face}.latin.woff2") format("woff2"); unicode-range: {unicodes}; }}')
    return "\n  ".join(rules)


def versioned(out: Path) -> dict:
    """Renames every file but the unversioned ones to carry its contents'
    hash; the old name (relative to `out`) -> the new one."""
    names = {}
    for path in sorted(p for p in out.rglob("*") if p.is_file()):
        name = str(path.relative_to(out))
        if name in UNVERSIONED:
            continue
        digest = hashlib.sha256(path.read_bytes()).hexdigest()[:10]
        stem, dot, suffix = path.name.partition(".")
        renamed = path.with_name(f"{stem}.{digest}{dot}{suffix}")
        path.rename(renamed)
        names[name] = str(renamed.relative_to(out))
    return names


def rewrite(text: str, names: dict) -> str:
    """Each quoted file name in the text, as its versioned name."""
    return re.sub(r'"([^"\s]+)"', lambda m: '"' + names.get(m.group(1), m.group(1)) + '"', text)


def compress(out: Path) -> None:
    """NAME.br and NAME.gz beside each file a server sends compressed, when
    they are smaller."""
    for path in sorted(p for p in out.rglob("*") if p.is_file() and p.suffix in COMPRESSED):
        body = path.read_bytes()
        packed = {
            ".br": brotli.compress(body, quality=11),
            ".gz": gzip.compress(body, compresslevel=9, mtime=0),
        }
        for suffix, data in packed.items():
            if len(data) < len(body):
                path.with_name(path.name + suffix).write_bytes(data)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    compiled, out = Path(sys.argv[1]), Path(sys.argv[2])
    if out.exists():
        shutil.rmtree(out)
    (out / "fonts").mkdir(parents=True)

    for name in ("encore.js", "encore.wasm", "encore.data"):
        shutil.copy2(compiled / name, out / name)
    for name in ("host.js", "screen.js", "access.js", "manifest.webmanifest"):
        shutil.copy2(ROOT / "web" / name, out / name)
    shutil.copytree(ROOT / "assets" / "art", out / "art")
    font_faces = make_fonts(out)

    icons = {"icon.svg": False, "icon-maskable.svg": True}
    for name, maskable in icons.items():
        (out / name).write_text(icon_svg(ROOT / "assets" / "art" / f"{ICON_ART}.svg", maskable))
    for size in (192, 512):
        for name in icons:
            png = out / name.replace(".svg", f"-{size}.png")
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(png), str(out / name)],
                           check=True)
    (out / "icon-maskable.svg").unlink()

    names = versioned(out)
    art = {Path(old).stem: new for old, new in names.items() if old.startswith("art/")}
    files = {old: new for old, new in names.items() if not old.startswith("art/")}
    page = (ROOT / "web" / "index.html").read_text()
    page = rewrite(page.replace("@FONT_FACES@", font_faces), names)
    page = page.replace("@FILES@", json.dumps({"art": art, "files": files}, separators=(",", ":")))
    (out / "index.html").write_text(page)
    manifest = out / "manifest.webmanifest"
    manifest.write_text(rewrite(manifest.read_text(), names))

    # What a first visit caches for offline play: all but the full fonts,
    # which only a rare band name needs (the worker keeps them once fetched).
    full_fonts = {names[f"fonts/{face}.woff2"] for face in FACES}
    listed = sorted(str(p.relative_to(out)) for p in out.rglob("*") if p.is_file())
    digest = hashlib.sha256()
    for name in listed:
        digest.update(name.encode())
        digest.update((out / name).read_bytes())
    version = digest.hexdigest()[:16]
    cached = ["./"] + [name for name in listed if name not in full_fonts]
    worker = (ROOT / "web" / "sw.js").read_text()
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(cached))
    (out / "sw.js").write_text(worker)
    compress(out)
    print(f"web build {version} in {out}: {len(listed) + 1} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Lays out the web build's page: the compiled game, the page's own files,
the art, DejaVu as a web font, the app's icons and a service worker that
caches every file under a version made from their contents.

    scripts/web_page.py COMPILED_DIR OUT_DIR
"""
import base64
import hashlib
import json
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FONTS = Path("/usr/share/fonts/truetype/dejavu")
ICON_ART = "figure_vocalist_1"  # the singer stands for the game on a home screen


def icon_svg(art: Path) -> str:
    """The singer on the stage's dark purple, square; the art inlined, since
    an icon cannot load other files."""
    inner = base64.b64encode(art.read_bytes()).decode("ascii")
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">'
        '<rect width="512" height="512" rx="96" fill="#1a1233"/>'
        f'<image x="136" y="46" width="240" height="420" href="data:image/svg+xml;base64,{inner}"/>'
        "</svg>\n"
    )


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
    for name in ("index.html", "host.js", "access.js", "manifest.webmanifest"):
        shutil.copy2(ROOT / "web" / name, out / name)
    shutil.copytree(ROOT / "assets" / "art", out / "art")
    for face in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
        shutil.copy2(FONTS / face, out / "fonts" / face)

    art = sorted(p.stem for p in (out / "art").glob("*.svg"))
    (out / "art.js").write_text("window.encoreArt = " + json.dumps(art) + ";\n")

    icon = out / "icon.svg"
    icon.write_text(icon_svg(ROOT / "assets" / "art" / f"{ICON_ART}.svg"))
    for size in (192, 512):
        subprocess.run(
            ["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(out / f"icon-{size}.png"), str(icon)],
            check=True,
        )

    files = sorted(str(p.relative_to(out)) for p in out.rglob("*") if p.is_file())
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode())
        digest.update((out / name).read_bytes())
    version = digest.hexdigest()[:16]
    worker = (ROOT / "web" / "sw.js").read_text()
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(["./"] + files))
    (out / "sw.js").write_text(worker)
    print(f"web build {version} in {out}: {len(files) + 1} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())

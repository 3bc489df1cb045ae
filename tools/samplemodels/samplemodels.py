#!/usr/bin/env python3
"""Writes the sample characters' battle models: for each skin a body and a head
model file (a mesh-less prefab naming its parts) and one box mesh per part.

  samplemodels.py --out data/Resources/models/skins          # write
  samplemodels.py --out data/Resources/models/skins --check  # exit 1 when stale

Parts are boxes in the body's own space (feet at the origin, facing +z), since
the assembly puts every part at the body's origin. A part's renderer is named
"<Skin>_<Part>_LOD0": the skin tables' material lists pick renderers by the
part marker, the loader finds the mesh by the renderer's name. Files are
rewritten only when their text changes.
"""
import argparse
import json
import os
import sys

SKINS = ["rook", "wren"]

# model -> part -> list of sub-meshes, each a list of boxes (centre, size).
MODELS = {
    "battle_body": {
        "Body": [[((0, 1.3, 0), (0.42, 0.55, 0.26))],           # torso
                 [((0, 1.0, 0), (0.38, 0.12, 0.24))]],          # trim: the belt
        "Arms": [[((-0.24, 1.3, 0), (0.12, 0.6, 0.12)), ((0.24, 1.3, 0), (0.12, 0.6, 0.12))]],
        "Legs": [[((-0.1, 0.47, 0), (0.16, 0.9, 0.16)), ((0.1, 0.47, 0), (0.16, 0.9, 0.16))]],
    },
    "battle_head": {
        "Head": [[((0, 1.72, 0), (0.22, 0.26, 0.24))]],
    },
}

# The six faces of a unit box: normal and four corners, counter-clockwise seen from outside.
FACES = [
    ((0, 0, -1), [(-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)]),
    ((0, 0, 1), [(1, -1, 1), (1, 1, 1), (-1, 1, 1), (-1, -1, 1)]),
    ((-1, 0, 0), [(-1, -1, 1), (-1, 1, 1), (-1, 1, -1), (-1, -1, -1)]),
    ((1, 0, 0), [(1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)]),
    ((0, 1, 0), [(-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)]),
    ((0, -1, 0), [(-1, -1, 1), (-1, -1, -1), (1, -1, -1), (1, -1, 1)]),
]


def box_mesh(sub_meshes):
    vertices, normals, subs = [], [], []
    for boxes in sub_meshes:
        indices = []
        for centre, size in boxes:
            for normal, corners in FACES:
                base = len(vertices)
                for corner in corners:
                    vertices.append([round(c + k * s / 2, 4) for c, k, s in zip(centre, corner, size)])
                    normals.append(list(normal))
                indices += [base, base + 1, base + 2, base, base + 2, base + 3]
        subs.append(indices)
    return {"vertices": vertices, "normals": normals, "subMeshes": subs}


def renderer_name(skin, part):
    return f"{skin.capitalize()}_{part}_LOD0"


def model_file(skin, model, parts):
    children = []
    for part, subs in parts.items():
        slots = [""] * len(subs)
        children.append({"name": renderer_name(skin, part),
                         "components": [{"type": "SkinnedMeshRenderer", "fields": {"materials": slots}}]})
    name = skin.capitalize() + "".join(w.capitalize() for w in model.split("_"))
    return {"prefab": {"name": name, "children": children},
            "meshNames": [renderer_name(skin, part) for part in parts]}


def outputs(out):
    files = {}
    for skin in SKINS:
        folder = os.path.join(out, skin)
        for model, parts in MODELS.items():
            files[os.path.join(folder, model + ".model")] = json.dumps(model_file(skin, model, parts), indent=2) + "\n"
            for part, subs in parts.items():
                path = os.path.join(folder, "meshes", renderer_name(skin, part) + ".mesh")
                files[path] = json.dumps(box_mesh(subs), separators=(",", ":")) + "\n"
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    stale = []
    for path, text in outputs(args.out).items():
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        stale.append(path)
        if not args.check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if args.check and stale:
        print("stale sample models: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

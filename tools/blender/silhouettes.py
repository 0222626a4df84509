# Reference silhouettes: a mask is a character's exact coverage under an
# orthographic camera. A pixel (column, row; row 0 at the top) is set when the
# ray through its centre, along the camera's forward, meets a triangle (either
# face) between the near and far planes; no antialiasing. Masks are written as
# 8-bit grey PNGs (255 covered, 0 not).
import math
import struct
import zlib

import numpy as np
from mathutils import Matrix

MASK_SIZE = 128


def camera_axes(yaw_degrees, pitch_degrees):
    """A camera's right, up and forward (unit, Blender frame, as
    double-precision numbers: what the JSON lists is what was rendered),
    looking at the picture from the viewer's side, turned by `yaw_degrees`
    towards +x and `pitch_degrees` down."""
    yaw, pitch = math.radians(yaw_degrees), math.radians(pitch_degrees)
    # From the character towards the camera, in the engine frame: out of the
    # picture (negative z), towards +x and up; then in Blender's (-x, -z, y).
    back = (math.sin(yaw) * math.cos(pitch), math.sin(pitch), -math.cos(yaw) * math.cos(pitch))
    forward = np.array([back[0], back[2], -back[1]])
    right = np.cross(forward, [0.0, 0.0, 1.0])
    right /= np.linalg.norm(right)
    up = np.cross(right, forward)
    return right, up / np.linalg.norm(up), forward / np.linalg.norm(forward)


def project(tris, camera):
    p = tris - np.array(camera["position"])
    u = p @ np.array(camera["right"]) / camera["half_width"]
    v = p @ np.array(camera["up"]) / camera["half_height"]
    d = p @ np.array(camera["forward"])
    return u, v, d


def rasterize(tris, camera, size=MASK_SIZE):
    u, v, d = project(tris, camera)
    mask = np.zeros((size, size), dtype=bool)
    # Pixel centres in the camera plane, as -1..1 across and down.
    centres = (np.arange(size) + 0.5) / size * 2.0 - 1.0
    col_x, row_y = centres, -centres
    inside_depth = (d.min(axis=1) >= camera["near"]) & (d.max(axis=1) <= camera["far"])
    for t in np.nonzero(inside_depth)[0]:
        x, y = u[t], v[t]
        c0 = max(0, int(np.floor((x.min() + 1.0) / 2.0 * size - 0.5)))
        c1 = min(size - 1, int(np.ceil((x.max() + 1.0) / 2.0 * size - 0.5)))
        r0 = max(0, int(np.floor((1.0 - y.max()) / 2.0 * size - 0.5)))
        r1 = min(size - 1, int(np.ceil((1.0 - y.min()) / 2.0 * size - 0.5)))
        if c0 > c1 or r0 > r1:
            continue
        px, py = np.meshgrid(col_x[c0:c1 + 1], row_y[r0:r1 + 1])
        e = []
        for i in range(3):
            j = (i + 1) % 3
            e.append((x[j] - x[i]) * (py - y[i]) - (y[j] - y[i]) * (px - x[i]))
        hit = ((e[0] >= 0) & (e[1] >= 0) & (e[2] >= 0)) | ((e[0] <= 0) & (e[1] <= 0) & (e[2] <= 0))
        area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0])
        if area == 0.0:
            continue
        mask[r0:r1 + 1, c0:c1 + 1] |= hit
    return mask


def write_png(path, mask):
    """An 8-bit grey PNG: 255 covered, 0 not."""
    h, w = mask.shape
    raw = b"".join(b"\x00" + bytes((mask[r] * 255).astype(np.uint8)) for r in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def iou(a, b):
    union = np.count_nonzero(a | b)
    return 1.0 if union == 0 else np.count_nonzero(a & b) / union


def gltf_vector(v):
    """Blender (x, y, z) is glTF (x, z, -y), as the exporter writes it."""
    return [v[0], v[2], -v[1]]


def camera_json(camera):
    """A camera as the JSON lists it: in glTF's frame (the .glb's own), as a
    glTF camera node would be (looking along its local -z, +y up), and in the
    engine's frame (x negated)."""
    right, up, forward = (gltf_vector(camera[k]) for k in ("right", "up", "forward"))
    position = gltf_vector(camera["position"])
    # The node's rotation turns its local axes onto right, up and -forward.
    q = Matrix((right, up, [-c for c in forward])).transposed().to_quaternion()

    def engine(v):
        return [-v[0], v[1], v[2]]

    return {
        "projection": "orthographic",
        "xmag": camera["half_width"],
        "ymag": camera["half_height"],
        "znear": camera["near"],
        "zfar": camera["far"],
        "gltf": {"translation": position, "rotation": [q.x, q.y, q.z, q.w], "right": right,
                 "up": up, "forward": forward},
        "engine": {"position": engine(position), "right": engine(right), "up": engine(up),
                   "forward": engine(forward)},
    }

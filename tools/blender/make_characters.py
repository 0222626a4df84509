# Builds the facade's animated characters (tools/blender/characters.py) in
# Blender from nothing, exports each as a glTF 2.0 binary (.glb) and renders
# reference silhouettes of their animations (tools/blender/silhouettes.py);
# then imports every exported file into an empty scene and renders the same
# silhouettes again, which must match (so the references are what the file
# says, not only what the armature did in this scene).
#
#     blender -b -t 1 --factory-startup --python-exit-code 1 \
#         --python tools/blender/make_characters.py -- \
#         --models DIR --references DIR [--only NAME] [--blend DIR]
#     blender --factory-startup --python tools/blender/make_characters.py -- --open NAME
#
# --open builds one character and leaves it open in Blender's window, with its
# animations on NLA tracks (one track an animation, named as it); --blend also
# saves each character's .blend into DIR. The scripts are the characters'
# source: an author changes them there (parts, bones, keys) and runs them again.
#
# Nothing in them is random. With one thread (-t 1) the same files come out
# on every run; with more, Blender's normals can differ in their last bits.
import json
import math
import os
import struct
import sys

import bpy
import numpy as np
from mathutils import Matrix, Quaternion, Vector

# The tool's own modules lie beside it; no __pycache__ is left in the repo.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from characters import (CAMERA_DISTANCE, CAMERA_PITCH, CAMERA_YAW, CHARACTERS, COLOURS,  # noqa: E402
                        FPS, REFERENCE_FRAMES, TO_BLENDER, engine_rotation, engine_matrix,
                        to_blender_matrix, to_blender_point, to_blender_rotation)
from silhouettes import MASK_SIZE, camera_axes, camera_json, iou, rasterize, write_png  # noqa: E402

ROUND_TRIP_IOU = 0.99
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


# ------------------------------------------------------------------ building


def reset_scene():
    """An empty scene at 30 frames a second. In Blender's window the open file
    stays (reloading it there would leave the script a stale context): its
    objects go."""
    if bpy.app.background:
        bpy.ops.wm.read_factory_settings(use_empty=True)
    else:
        for o in list(bpy.data.objects):
            bpy.data.objects.remove(o)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.render.fps_base = 1.0
    scene.frame_start = 0
    scene.frame_end = 330
    return scene


def walk_parts(parts, parent_matrix, bone, poses, out):
    """Every primitive with its matrix (character frame) and its bone."""
    for p in parts:
        pose = poses.get(p["name"], {})
        scale = [a * b for a, b in zip(p["scale"], pose.get("scale", (1, 1, 1)))]
        m = parent_matrix @ engine_matrix(p["position"], p["rotation"], scale)
        if "rotation" in pose:
            # A pose turns the part about its own pivot, after its rest rotation.
            m = m @ engine_rotation(pose["rotation"]).to_4x4()
        own_bone = p["bone"] or bone
        if p["mesh"]:
            out.append((p, m, own_bone))
        walk_parts(p["children"], m, own_bone, poses, out)


def bone_pivots(parts, parent_matrix, out):
    for p in parts:
        m = parent_matrix @ engine_matrix(p["position"], p["rotation"], p["scale"])
        if p["bone"]:
            out[p["bone"]] = m.to_translation()
        bone_pivots(p["children"], m, out)


def unit_primitive(kind):
    """The unit cube (side 1) or sphere (radius 0.5, 24 segments, 12 rows,
    poles on the engine's y) as vertices and faces, wound anticlockwise seen
    from outside in Blender's frame. Made here rather than by bmesh's
    operators, whose face order changes from run to run."""
    if kind == "Cube":
        verts = [(x, y, z) for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
        faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4),
                 (1, 5, 7, 3)]
        return verts, faces
    segments, rows = 24, 12
    verts = [(0.0, 0.0, 0.5)]
    for i in range(1, rows):
        theta = math.pi * i / rows
        for j in range(segments):
            phi = 2.0 * math.pi * j / segments
            verts.append((0.5 * math.sin(theta) * math.cos(phi),
                          0.5 * math.sin(theta) * math.sin(phi), 0.5 * math.cos(theta)))
    verts.append((0.0, 0.0, -0.5))
    faces = []

    def ring(i, j):
        return 1 + (i - 1) * segments + j % segments

    for j in range(segments):
        faces.append((0, ring(1, j), ring(1, j + 1)))
        for i in range(1, rows - 1):
            faces.append((ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j + 1)))
        faces.append((ring(rows - 1, j), len(verts) - 1, ring(rows - 1, j + 1)))
    return verts, faces


def materials_for(obj, parts):
    names = []
    for p, _, _ in parts:
        if p["material"] not in names:
            names.append(p["material"])
    for name in names:
        mat = bpy.data.materials.new(name)
        mat.use_nodes = True
        bsdf = mat.node_tree.nodes["Principled BSDF"]
        hexa = COLOURS[name]
        rgb = [int(hexa[i:i + 2], 16) / 255.0 for i in (1, 3, 5)]
        bsdf.inputs["Base Color"].default_value = (*rgb, 1.0)
        bsdf.inputs["Roughness"].default_value = 0.8
        bsdf.inputs["Metallic"].default_value = 0.0
        obj.data.materials.append(mat)
    return names


def build_mesh(character, obj, shapes):
    """The character's one mesh (all its parts), weighted to its bones, with
    its shape keys."""
    parts = []
    walk_parts(character["parts"], Matrix.Identity(4), character["root_bone"], {}, parts)
    names = materials_for(obj, parts)
    verts, faces, materials, smooth = [], [], [], []
    origin = []  # each vertex: (part index, place on the unit primitive)
    weights = []
    for index, (p, m, bone) in enumerate(parts):
        unit, unit_faces = unit_primitive(p["mesh"])
        # Both primitives are the same point sets in either frame (the
        # sphere's poles on engine y, Blender z), so a vertex is placed by the
        # engine matrix seen in Blender's frame; a mirror on both sides keeps
        # the winding.
        placed = to_blender_matrix(m)
        first = len(verts)
        for u in unit:
            verts.append(placed @ Vector(u))
            origin.append((index, Vector(u)))
            # The root face of a blended part is its -y face in its own frame
            # (the unit primitive read in the engine's frame).
            root = p["blend"] and (TO_BLENDER.transposed() @ Vector(u)).y < 0
            weights.append(p["blend"] if root else {bone: 1.0} if bone else {})
        faces.extend(tuple(first + i for i in f) for f in unit_faces)
        materials.extend([names.index(p["material"])] * len(unit_faces))
        smooth.extend([p["mesh"] == "Sphere"] * len(unit_faces))
    obj.data.from_pydata([tuple(v) for v in verts], [], faces)
    obj.data.polygons.foreach_set("material_index", materials)
    obj.data.polygons.foreach_set("use_smooth", smooth)
    obj.data.update()
    groups = {b: obj.vertex_groups.new(name=b) for b in sorted({b for w in weights for b in w})}
    for i, w in enumerate(weights):
        for b, value in w.items():
            groups[b].add([i], value, "REPLACE")
    if not shapes:
        return
    obj.shape_key_add(name="Basis", from_mix=False)
    for name, poses in shapes.items():
        posed = []
        walk_parts(character["parts"], Matrix.Identity(4), None, poses, posed)
        placed = [to_blender_matrix(m) for _, m, _ in posed]
        key = obj.shape_key_add(name=name, from_mix=False)
        for point, (index, unit) in zip(key.data, origin):
            point.co = placed[index] @ unit


def build(name):
    """Builds a character in the open (empty) scene; its objects by role."""
    character, animations, shapes = CHARACTERS[name]
    scene = bpy.context.scene
    place = to_blender_point(character["place"])
    # A skinned character's nodes are its armature (named as the character),
    # the bones under it and its mesh "<Name>Mesh"; one without bones is its
    # mesh alone, named as the character.
    mesh = bpy.data.meshes.new(character["name"] + "Mesh")
    body = bpy.data.objects.new(character["name"] + ("Mesh" if character["root_bone"] else ""),
                                mesh)
    scene.collection.objects.link(body)
    rig = None
    if character["root_bone"]:
        rig = bpy.data.objects.new(character["name"], bpy.data.armatures.new(character["name"]))
        scene.collection.objects.link(rig)
        rig.location = place
        rig.rotation_mode = "QUATERNION"
        pivots = {character["root_bone"]: Vector((0, 0, 0))}
        bone_pivots(character["parts"], Matrix.Identity(4), pivots)
        bpy.context.view_layer.objects.active = rig
        with bpy.context.temp_override(active_object=rig, object=rig):
            bpy.ops.object.mode_set(mode="EDIT")
        edit = {}
        # Every bone points along Blender +y with no roll, so that its rest
        # frame is the character's and a key's turn is the part's own.
        for bone in [character["root_bone"]] + sorted(b for b in pivots
                                                      if b != character["root_bone"]):
            eb = rig.data.edit_bones.new(bone)
            eb.head = to_blender_point(pivots[bone])
            eb.tail = eb.head + Vector((0, 0.02, 0))
            eb.roll = 0.0
            if bone != character["root_bone"]:
                eb.parent = edit[character["root_bone"]]
            edit[bone] = eb
        with bpy.context.temp_override(active_object=rig, object=rig):
            bpy.ops.object.mode_set(mode="OBJECT")
        for pb in rig.pose.bones:
            pb.rotation_mode = "QUATERNION"
        body.parent = rig
        body.modifiers.new("Armature", "ARMATURE").object = rig
    else:
        body.location = place
        body.rotation_mode = "QUATERNION"
    build_mesh(character, body, shapes)
    mover = rig or body
    add_animations(animations(), mover, body)
    return {"rig": rig, "body": body, "mover": mover}


def fcurve(action, path, index, keys, group=None):
    fc = action.fcurves.new(path, index=index, action_group=group or "")
    fc.keyframe_points.add(len(keys))
    for point, (seconds, value) in zip(fc.keyframe_points, keys):
        point.co = (seconds * FPS, value)
        point.interpolation = "LINEAR"
    fc.update()


def rotation_keys(keys):
    """Engine Euler keys as Blender quaternion keys, each on the same side
    of the sphere as the one before (so that keys between turn the short way)."""
    out, last = [], None
    for seconds, degrees in keys:
        q = to_blender_rotation(degrees)
        if last is not None and last.dot(q) < 0:
            q.negate()
        out.append((seconds, q))
        last = q
    return out


def transform_fcurves(action, prefix, channels, group):
    if "position" in channels:
        keys = [(s, to_blender_point(p)) for s, p in channels["position"]]
        for i in range(3):
            fcurve(action, prefix + "location", i, [(s, v[i]) for s, v in keys], group)
    if "rotation" in channels:
        keys = rotation_keys(channels["rotation"])
        for i in range(4):
            fcurve(action, prefix + "rotation_quaternion", i, [(s, q[i]) for s, q in keys], group)
    if "scale" in channels:
        for i in range(3):
            fcurve(action, prefix + "scale", i, channels["scale"], group)


def push(owner, action, track_name):
    """An action onto its own NLA track, named as the glTF animation (actions
    on tracks of the same name become one glTF animation)."""
    data = owner.animation_data or owner.animation_data_create()
    track = data.nla_tracks.new()
    track.name = track_name
    track.strips.new(action.name, int(action.frame_range[0]), action)
    data.action = None
    data.use_nla = False


def add_animations(animations, mover, body):
    """Each animation's keys as actions: the mover's (its object and bone
    channels) and the shape keys' (their weights), each on an NLA track of
    the animation's name."""
    for anim, channels in animations.items():
        if "object" in channels or "bones" in channels:
            action = bpy.data.actions.new("%s_%s" % (mover.name, anim))
            # An object position key is the place in the target frame; a
            # bone's is an offset from its rest.
            transform_fcurves(action, "", channels.get("object", {}), "Object")
            for bone, bone_channels in channels.get("bones", {}).items():
                transform_fcurves(action, 'pose.bones["%s"].' % bone, bone_channels, bone)
            push(mover, action, anim)
        if "shapes" in channels:
            key = body.data.shape_keys
            action = bpy.data.actions.new("%s_%s_shapes" % (body.name, anim))
            for shape, keys in channels["shapes"].items():
                fcurve(action, 'key_blocks["%s"].value' % shape, 0, keys, "Shapes")
            push(key, action, anim)


# ------------------------------------------------------------------- export


def export(path):
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format="GLB",
        export_yup=True,
        export_apply=False,
        export_texcoords=True,
        export_normals=True,
        export_tangents=False,
        export_materials="EXPORT",
        export_colors=False,
        export_cameras=False,
        export_lights=False,
        export_extras=False,
        export_skins=True,
        export_all_influences=False,
        export_def_bones=False,
        export_morph=True,
        export_morph_normal=True,
        export_morph_tangent=False,
        export_animations=True,
        export_frame_range=False,
        export_frame_step=1,
        export_force_sampling=True,
        export_nla_strips=True,
        # Channels a clip does not key stay out of it, so that one clip can
        # be laid over another (the bird's flap over its flight).
        export_optimize_animation_size=True,
        export_anim_single_armature=False,
        export_reset_pose_bones=True,
        export_current_frame=False,
    )


# ------------------------------------------------------------------- posing


def rest_state(objects):
    """What every object holds when no clip plays: its transform, its bones'
    rest and its shape keys at 0."""
    return {o.name: (o.location.copy(), o.rotation_mode, o.rotation_quaternion.copy(),
                     o.rotation_euler.copy(), o.scale.copy()) for o in objects}


def pose(objects, rest, anim, frame):
    """Shows one animation at one frame: each object (and its shape keys)
    plays its action from the NLA track of that name; nothing else moves."""
    for o in objects:
        location, mode, quaternion, euler, scale = rest[o.name]
        owners = [o]
        if o.type == "MESH" and o.data.shape_keys:
            owners.append(o.data.shape_keys)
            for kb in o.data.shape_keys.key_blocks:
                kb.value = 0.0
        for owner in owners:
            data = owner.animation_data
            if data is None:
                continue
            data.use_nla = False
            data.action = None
            for track in data.nla_tracks:
                if track.name == anim and len(track.strips) == 1:
                    data.action = track.strips[0].action
        o.location, o.rotation_mode = location, mode
        o.rotation_quaternion, o.rotation_euler, o.scale = quaternion, euler, scale
        if o.type == "ARMATURE":
            for pb in o.pose.bones:
                pb.matrix_basis = Matrix.Identity(4)
    bpy.context.scene.frame_set(frame)


def triangles(objects):
    """Every triangle of the evaluated meshes (world, Blender frame): (n, 3, 3)."""
    depsgraph = bpy.context.evaluated_depsgraph_get()
    out = []
    for o in objects:
        if o.type != "MESH":
            continue
        ev = o.evaluated_get(depsgraph)
        mesh = ev.to_mesh()
        mesh.calc_loop_triangles()
        co = np.empty(len(mesh.vertices) * 3)
        mesh.vertices.foreach_get("co", co)
        co = co.reshape(-1, 3)
        world = np.array(ev.matrix_world)
        co = co @ world[:3, :3].T + world[:3, 3]
        tri = np.empty(len(mesh.loop_triangles) * 3, dtype=np.int64)
        mesh.loop_triangles.foreach_get("vertices", tri)
        out.append(co[tri.reshape(-1, 3)])
        ev.to_mesh_clear()
    return np.concatenate(out) if out else np.zeros((0, 3, 3))


def cameras_for(objects, rest, anim, frames):
    """One camera a frame: the same axes and size for the whole animation,
    centred on that frame's character, far enough off to see it whole."""
    r, u, f = camera_axes(CAMERA_YAW, CAMERA_PITCH)
    boxes = []
    for frame in frames:
        pose(objects, rest, anim, frame)
        pts = triangles(objects).reshape(-1, 3)
        if len(pts) == 0:
            raise RuntimeError("%s at frame %d shows nothing" % (anim, frame))
        x, y = pts @ r, pts @ u
        boxes.append((pts.mean(axis=0), x.min(), x.max(), y.min(), y.max()))
    half = max(max(b[2] - b[1], b[4] - b[3]) for b in boxes) / 2.0 * 1.15
    # Millimetres are fine enough for the window; the JSON holds exactly what
    # the masks were made with.
    half = math.ceil(half * 1000.0) / 1000.0
    out = []
    for mean, x0, x1, y0, y1 in boxes:
        centre = mean + r * ((x0 + x1) / 2.0 - mean @ r) + u * ((y0 + y1) / 2.0 - mean @ u)
        centre = np.round(centre, 4)
        position = centre - f * CAMERA_DISTANCE
        out.append({"position": [float(c) for c in position],
                    "right": [float(c) for c in r], "up": [float(c) for c in u],
                    "forward": [float(c) for c in f], "half_width": half,
                    "half_height": half, "near": 0.01, "far": 2.0 * CAMERA_DISTANCE})
    return out

# The rest pose's references carry the animation "" (null in the listing): the
# file's nodes as they stand, no clip playing.
REST = ""


def render_references(objects, rest, name, animations, masks=None):
    """Renders one character's references of `animations` (and its rest
    pose); with `masks`, under the cameras those were made with. Returns
    {(name, animation, frame): (mask, camera)}."""
    out = {}
    for anim in [REST] + list(animations):
        frames = [0] if anim == REST else REFERENCE_FRAMES[(name, anim)]
        if masks is None:
            cams = cameras_for(objects, rest, anim, frames)
        else:
            cams = [masks[(name, anim, frame)][1] for frame in frames]
        for frame, camera in zip(frames, cams):
            pose(objects, rest, anim, frame)
            out[(name, anim, frame)] = (rasterize(triangles(objects), camera), camera)
    return out


# ----------------------------------------------------------------- the run


def gltf_json(path):
    with open(path, "rb") as f:
        data = f.read()
    length = struct.unpack("<I", data[12:16])[0]
    return json.loads(data[20:20 + length])


def imported_rest(path, objects):
    """The imported objects' rest transforms, from the file's nodes (an
    import leaves its first animation's pose in them)."""
    nodes = {n.get("name"): n for n in gltf_json(path)["nodes"]}
    rest = {}
    for o in objects:
        n = nodes.get(o.name, {})
        t = n.get("translation", [0, 0, 0])
        r = n.get("rotation", [0, 0, 0, 1])
        s = n.get("scale", [1, 1, 1])
        # glTF (x, y, z) is Blender (x, -z, y).
        q = Quaternion((r[3], r[0], -r[2], r[1]))
        rest[o.name] = (Vector((t[0], -t[2], t[1])), "QUATERNION", q, o.rotation_euler.copy(),
                        Vector((s[0], s[2], s[1])))
    return rest


def make(name, models, blend_dir):
    reset_scene()
    objs = build(name)
    objects = [o for o in bpy.context.scene.objects]
    path = os.path.join(models, name + ".glb")
    export(path)
    if blend_dir:
        bpy.ops.wm.save_as_mainfile(filepath=os.path.join(blend_dir, name + ".blend"),
                                    compress=True)
    rest = rest_state(objects)
    animations = list(CHARACTERS[name][1]().keys())
    return path, render_references(objects, rest, name, animations)


def round_trip(name, path, masks):
    reset_scene()
    # Blender 3.4's glTF importer still names numpy's old alias np.bool, which
    # numpy 1.24 (Debian 12's) no longer has.
    if "bool" not in np.__dict__:
        np.bool = bool
    bpy.ops.import_scene.gltf(filepath=path)
    objects = [o for o in bpy.context.scene.objects]
    rest = imported_rest(path, objects)
    animations = [a["name"] for a in gltf_json(path).get("animations", [])]
    expected = sorted({a for (n, a, _) in masks if n == name and a != REST})
    if expected != sorted(animations):
        raise RuntimeError("%s: the file holds animations %s, not %s" %
                           (path, animations, expected))
    again = render_references(objects, rest, name, expected, masks)
    return {k: iou(masks[k][0], again[k][0]) for k in again}


def show(name):
    """Builds one character for a look in Blender's window: its first
    animation active (every one is on its NLA track), the view on it."""
    if name not in CHARACTERS:
        raise SystemExit("make_characters: no character '%s' (%s)" % (name, ", ".join(CHARACTERS)))
    reset_scene()
    objs = build(name)
    first = next(iter(CHARACTERS[name][1]()))
    for owner in (objs["mover"], objs["body"].data.shape_keys):
        if owner is not None and owner.animation_data:
            for track in owner.animation_data.nla_tracks:
                if track.name == first:
                    owner.animation_data.action = track.strips[0].action
    # A frame of it that its references show, where it is in full view.
    bpy.context.scene.frame_set(REFERENCE_FRAMES[(name, first)][1])
    for o in bpy.context.scene.objects:
        o.select_set(True)
    if bpy.app.background:
        return

    def frame_view():
        for window in bpy.context.window_manager.windows:
            for area in window.screen.areas:
                if area.type == "VIEW_3D":
                    region = next(r for r in area.regions if r.type == "WINDOW")
                    with bpy.context.temp_override(window=window, area=area, region=region):
                        bpy.ops.view3d.view_selected()
        return None

    bpy.app.timers.register(frame_view, first_interval=0.5)


def main(argv):
    args = {"--models": None, "--references": None, "--only": None, "--blend": None,
            "--open": None}
    i = 0
    while i < len(argv):
        if argv[i] not in args or i + 1 >= len(argv):
            raise SystemExit("make_characters: unknown or incomplete argument '%s'" % argv[i])
        args[argv[i]] = argv[i + 1]
        i += 2
    if args["--open"]:
        show(args["--open"])
        return
    if not args["--models"] or not args["--references"]:
        raise SystemExit("make_characters: --models DIR and --references DIR are needed")
    names = [args["--only"]] if args["--only"] else list(CHARACTERS)
    for d in (args["--models"], args["--references"], args["--blend"]):
        if d:
            os.makedirs(d, exist_ok=True)
    masks, files = {}, {}
    for name in names:
        files[name], made = make(name, args["--models"], args["--blend"])
        masks.update(made)
    worst = 1.0
    for name in names:
        for key, value in sorted(round_trip(name, files[name], masks).items()):
            print("round trip %-7s %-7s frame %3d: IoU %.4f" % (*key, value))
            worst = min(worst, value)
    if worst < ROUND_TRIP_IOU:
        raise RuntimeError("an imported file's silhouette differs from its reference "
                           "(IoU %.4f < %.2f)" % (worst, ROUND_TRIP_IOU))
    write_references(args["--references"], args["--models"], names, masks)


def write_references(folder, models, names, masks):
    """Writes the masks of the characters `names` (their old ones removed)
    and the listing, which keeps the other characters' entries as they were."""
    entries = []
    listing_path = os.path.join(folder, "silhouettes.json")
    if os.path.exists(listing_path):
        with open(listing_path) as f:
            entries = [e for e in json.load(f)["references"]
                       if e["file"][:-len(".glb")] not in names]
    for name in names:
        for old in os.listdir(folder):
            if old.startswith(name + "_") and old.endswith(".png"):
                os.remove(os.path.join(folder, old))
    for (name, anim, frame), (mask, camera) in sorted(masks.items()):
        png = "%s_rest.png" % name if anim == REST else "%s_%s_%03d.png" % (name, anim, frame)
        write_png(os.path.join(folder, png), mask)
        entries.append({"file": name + ".glb", "animation": anim or None,
                        "frame": None if anim == REST else frame,
                        "time": None if anim == REST else frame / FPS, "mask": png,
                        "covered": int(np.count_nonzero(mask)), "camera": camera_json(camera)})
    listing = {
        "models": os.path.relpath(os.path.abspath(models), ROOT),
        "fps": FPS,
        "resolution": [MASK_SIZE, MASK_SIZE],
        "pixel": "a pixel (column, row; row 0 at the top) is covered when the ray through its "
                 "centre, along the camera's forward, meets a triangle (either face) between "
                 "znear and zfar; no antialiasing",
        "minimum_iou": 0.98,
        "references": sorted(entries, key=lambda e: (e["file"], e["animation"] or "",
                                                     e["frame"] or 0)),
    }
    with open(listing_path, "w") as f:
        json.dump(listing, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])

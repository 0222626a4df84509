# The facade's animated characters as data: their parts (the hand-made
# scene's primitives, sizes, places and materials), their bones, the cat's
# shape keys, their animations' keys, and which frames of each the reference
# silhouettes show. tools/blender/make_characters.py builds them in Blender.
#
# Coordinates. The characters are written in the facade target's frame as the
# engine's scenes give it (metres, left-handed: x right, y up, content out of
# the picture at negative z), so that sizes and places are the hand-made
# scene's. The engine reads glTF with x negated, and the glTF exporter turns
# Blender's z-up frame into glTF's y-up one, so an engine point (x, y, z) is
# the Blender point (-x, -z, y): the viewer stands at Blender +y.
import math

from mathutils import Matrix, Vector

FPS = 30

# Engine frame to Blender frame (a mirror: the engine is left-handed).
TO_BLENDER = Matrix(((-1.0, 0.0, 0.0), (0.0, 0.0, -1.0), (0.0, 1.0, 0.0)))

# The engine materials' colours (examples/facade/materials/*.material.json):
# the glTF base colour factors carry the same numbers, since the engine uses
# a material's colour as it is written.
COLOURS = {
    "shirt": "#E8423A",
    "skin": "#F2C29B",
    "hair": "#5A3A22",
    "black": "#141414",
    "ginger": "#F08A2E",
    "pink": "#F59AB0",
    "blue": "#3B7BE0",
    "beak": "#FFA020",
    "wing": "#6FA8F0",
}


# ---------------------------------------------------------------- engine maths


def engine_rotation(degrees):
    """The engine's Euler rotation (degrees; z, then x, then y) as a 3x3."""
    x, y, z = (math.radians(a) for a in degrees)
    return (Matrix.Rotation(y, 3, "Y") @ Matrix.Rotation(x, 3, "X") @
            Matrix.Rotation(z, 3, "Z"))


def engine_matrix(position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1)):
    """A node's local matrix in the engine frame: translate, rotate, scale."""
    m = engine_rotation(rotation).to_4x4()
    m = Matrix.Translation(Vector(position)) @ m
    return m @ Matrix.Diagonal(Vector(scale)).to_4x4()


def to_blender_matrix(m):
    mirror = TO_BLENDER.to_4x4()
    return mirror @ m @ mirror.transposed()


def to_blender_point(p):
    return TO_BLENDER @ Vector(p)


def to_blender_rotation(degrees):
    """An engine Euler rotation as a Blender quaternion (the same turn)."""
    r = TO_BLENDER @ engine_rotation(degrees) @ TO_BLENDER.transposed()
    return r.to_quaternion()


# ------------------------------------------------------------ the characters
#
# Each character is a tree of parts as the hand-made scene had them: a part
# has a place (position, engine Euler rotation, scale) in its parent, maybe a
# primitive (the engine's unit Cube, or its Sphere of radius 0.5 with 24
# segments and 12 rows) with a material, and the bone that moves it. A part
# that names a bone is where that bone pivots. "blend" gives the weights of
# the primitive's vertices on its -y face (its root) as {bone: weight}, the
# rest of the part's vertices following its own bone alone.


def part(name, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), mesh=None,
         material=None, bone=None, blend=None, children=()):
    return {"name": name, "position": position, "rotation": rotation, "scale": scale,
            "mesh": mesh, "material": material, "bone": bone, "blend": blend,
            "children": list(children)}


FIGURE = {
    "name": "Figure",
    # The figure in the centre window, standing on its sill.
    "place": (0.0, -0.131, -0.012),
    "root_bone": "Spine",
    "parts": [
        part("Torso", (0, 0.05, 0), scale=(0.09, 0.1, 0.04), mesh="Cube", material="shirt"),
        part("Head", (0, 0.135, 0), bone="Head", children=[
            part("Skull", scale=(0.07, 0.07, 0.07), mesh="Sphere", material="skin", children=[
                part("Hair", (0, 0.28, 0.05), scale=(1.08, 0.6, 1.0), mesh="Sphere",
                     material="hair"),
                part("EyeL", (-0.18, 0.08, -0.45), scale=(0.14, 0.14, 0.14), mesh="Sphere",
                     material="black"),
                part("EyeR", (0.18, 0.08, -0.45), scale=(0.14, 0.14, 0.14), mesh="Sphere",
                     material="black"),
                part("Smile", (0, -0.2, -0.46), scale=(0.3, 0.05, 0.05), mesh="Cube",
                     material="black"),
            ]),
        ]),
        part("ShoulderR", (0.052, 0.09, 0), bone="ShoulderR", children=[
            part("Arm", (0, 0.045, 0), scale=(0.024, 0.09, 0.024), mesh="Cube", material="shirt",
                 blend={"ShoulderR": 0.7, "Spine": 0.3}, children=[
                     part("Hand", (0, 0.62, 0), scale=(1.3, 0.33, 1.3), mesh="Sphere",
                          material="skin"),
                 ]),
        ]),
        part("ShoulderL", (-0.052, 0.09, 0), rotation=(0, 0, -12), bone="ShoulderL", children=[
            part("Arm", (0, -0.04, 0), rotation=(0, 0, 180), scale=(0.024, 0.08, 0.024),
                 mesh="Cube", material="shirt", blend={"ShoulderL": 0.7, "Spine": 0.3}),
        ]),
    ],
}

CAT = {
    "name": "Cat",
    # At the left end of the stone ledge, where its walk starts.
    "place": (-0.62, -0.156, -0.03),
    "root_bone": None,
    "parts": [
        part("Body", (0, 0.045, 0), scale=(0.11, 0.045, 0.045), mesh="Cube", material="ginger"),
        part("Head", (0.068, 0.075, 0), children=[
            part("Skull", scale=(0.05, 0.046, 0.046), mesh="Sphere", material="ginger"),
            part("EarF", (-0.008, 0.024, -0.012), (0, 0, 45), (0.014, 0.018, 0.008), "Cube",
                 "ginger"),
            part("EarB", (-0.008, 0.024, 0.012), (0, 0, 45), (0.014, 0.018, 0.008), "Cube",
                 "ginger"),
            part("Eye", (0.012, 0.006, -0.021), scale=(0.01, 0.012, 0.006), mesh="Sphere",
                 material="black"),
            part("Nose", (0.025, -0.004, -0.008), scale=(0.008, 0.007, 0.008), mesh="Sphere",
                 material="pink"),
        ]),
        part("TailPivot", (-0.055, 0.06, 0), (0, 0, 35), children=[
            part("Tail", (0, 0.035, 0), scale=(0.012, 0.07, 0.012), mesh="Cube",
                 material="ginger"),
        ]),
    ] + [
        part("Leg" + side, (x, 0.03, z), children=[
            part("Leg", (0, -0.015, 0), scale=(0.014, 0.032, 0.014), mesh="Cube",
                 material="ginger"),
        ])
        for side, x, z in (("FL", 0.04, -0.014), ("FR", 0.04, 0.014), ("BL", -0.04, -0.014),
                           ("BR", -0.04, 0.014))
    ],
}

BIRD = {
    "name": "Bird",
    # Over the roof at the left, where its flight starts.
    "place": (-0.75, 0.45, -0.25),
    "root_bone": "Body",
    "parts": [
        part("Body", scale=(0.07, 0.045, 0.045), mesh="Sphere", material="blue"),
        part("Head", (0.04, 0.025, 0), bone="Head", children=[
            part("Skull", scale=(0.035, 0.035, 0.035), mesh="Sphere", material="blue"),
            part("Beak", (0.022, -0.003, 0), (0, 0, -10), (0.018, 0.008, 0.008), "Cube", "beak"),
            part("Eye", (0.01, 0.006, -0.016), scale=(0.007, 0.007, 0.004), mesh="Sphere",
                 material="black"),
        ]),
        part("Tail", (-0.045, 0.005, 0), (0, 0, 20), (0.03, 0.006, 0.025), "Cube", "blue"),
        # The wings' roots bend with the body: half their weight stays on it.
        part("WingL", (0, 0.01, -0.02), bone="WingL", children=[
            part("Wing", (0, 0, -0.025), rotation=(-90, 0, 0), scale=(0.04, 0.05, 0.004),
                 mesh="Cube", material="wing", blend={"WingL": 0.5, "Body": 0.5}),
        ]),
        part("WingR", (0, 0.01, 0.02), bone="WingR", children=[
            part("Wing", (0, 0, 0.025), rotation=(90, 0, 0), scale=(0.04, 0.05, 0.004),
                 mesh="Cube", material="wing", blend={"WingR": 0.5, "Body": 0.5}),
        ]),
    ],
}

# Shape keys of the cat: each is the cat with some parts posed differently
# (extra engine Euler rotation, or a scale factor, on a named part).
CAT_SHAPES = {
    "StepA": {"LegFL": {"rotation": (0, 0, 25)}, "LegBR": {"rotation": (0, 0, 25)},
              "LegFR": {"rotation": (0, 0, -25)}, "LegBL": {"rotation": (0, 0, -25)}},
    "StepB": {"LegFL": {"rotation": (0, 0, -25)}, "LegBR": {"rotation": (0, 0, -25)},
              "LegFR": {"rotation": (0, 0, 25)}, "LegBL": {"rotation": (0, 0, 25)}},
    "Look": {"Head": {"rotation": (0, -50, 10)}},
    "TailUp": {"TailPivot": {"rotation": (0, 0, 30)}},
    "TailDown": {"TailPivot": {"rotation": (0, 0, -30)}},
    "Blink": {"Eye": {"scale": (1, 0.15, 1)}},
    "Ears": {"EarF": {"rotation": (0, 0, 30)}, "EarB": {"rotation": (0, 0, 30)}},
}


# ------------------------------------------------------------- animations
#
# Keys are (seconds, value). Rotations are engine Euler angles (degrees) in the
# part's parent, as the hand-written clips had them; bone keys turn their bone
# from its rest pose (the pose the parts above are written in).


def figure_animations():
    wave_arm = [(0, 0), (0.8, 0)]
    t = 1.15
    for i in range(11):
        wave_arm.append((round(t + 0.35 * i, 4), 40 if i % 2 == 0 else -25))
    wave_arm.append((5.3, 0))
    walk_swing = [(0, 25), (0.5, -25), (1.0, 25)]
    return {
        # Grows up over the sill, waves its right arm and nods, shrinks away.
        "wave": {
            "object": {"scale": [(0, 0), (0.45, 1.12), (0.65, 1), (5.4, 1), (6.0, 0)]},
            "bones": {
                "ShoulderR": {"rotation": [(s, (0, 0, a)) for s, a in wave_arm]},
                "Head": {"rotation": [(0.8, (0, 0, 0)), (1.6, (0, 0, 10)), (2.8, (0, 0, -8)),
                                      (4.0, (0, 0, 10)), (5.0, (0, 0, 0))]},
            },
        },
        # A walk in place, one stride a second (a loop): the right arm comes
        # down from its raised rest and both arms swing against each other; the
        # body bobs twice a stride and the head nods with it.
        "walk": {
            "bones": {
                "ShoulderR": {"rotation": [(s, (a, 0, 180)) for s, a in walk_swing]},
                "ShoulderL": {"rotation": [(s, (-a, 0, 0)) for s, a in walk_swing]},
                "Spine": {"position": [(s, (0, 0.004 * (i % 2), 0))
                                       for i, s in enumerate((0, 0.25, 0.5, 0.75, 1.0))],
                          "rotation": [(0, (0, 0, 3)), (0.5, (0, 0, -3)), (1.0, (0, 0, 3))]},
                "Head": {"rotation": [(s, (4 * (i % 2), 0, 0))
                                      for i, s in enumerate((0, 0.25, 0.5, 0.75, 1.0))]},
            },
        },
    }


def steps(start, end, cycle=0.5):
    """StepA/StepB weights for legs swinging from `start` to `end` seconds."""
    a, b = [], []
    t, i = start, 0
    while t <= end + 1e-9:
        phase = i % 4
        a.append((round(t, 4), 1.0 if phase == 0 else 0.0))
        b.append((round(t, 4), 1.0 if phase == 2 else 0.0))
        t += cycle / 4
        i += 1
    return a, b


def cat_animations():
    a1, b1 = steps(0, 2.25)
    a2, b2 = steps(3.75, 6.0)
    rest = [(2.4, 0.0), (3.6, 0.0)]
    return {
        # Along the ledge from the left, sitting mid-way to look out (and blink),
        # on to the right; the tail sways all the way.
        "walk": {
            "object": {"position": [(0, (-0.62, -0.156, -0.03)), (2.4, (-0.08, -0.156, -0.03)),
                                    (3.6, (-0.08, -0.156, -0.03)), (6.0, (0.62, -0.156, -0.03))]},
            "shapes": {
                "StepA": a1 + rest + a2,
                "StepB": b1 + rest + b2,
                "Look": [(0, 0), (2.4, 0), (2.6, 1), (3.4, 1), (3.6, 0)],
                "Blink": [(0, 0), (2.9, 0), (3.0, 1), (3.1, 0)],
                "TailDown": [(0, 0), (1.5, 0.83), (2.5, 0), (3.0, 1), (3.5, 0), (6.0, 0.5)],
                "TailUp": [(0, 0), (1.5, 0), (2.5, 0.33), (3.0, 0), (3.5, 0.33), (6.0, 0)],
            },
        },
        # The eye shuts and the ears twitch with it. (Its outline changes
        # little: its references mostly show that playing it leaves the rest
        # of the cat as it stands.)
        "blink": {"shapes": {"Blink": [(0, 0), (0.1, 1), (0.2, 1), (0.4, 0)],
                             "Ears": [(0, 0), (0.1, 1), (0.2, 1), (0.4, 0)]}},
        # A swish, up and down (a loop).
        "tail": {"shapes": {"TailUp": [(0, 0), (0.3, 1), (0.6, 0), (1.2, 0)],
                            "TailDown": [(0, 0), (0.6, 0), (0.9, 1), (1.2, 0)]}},
    }


def bird_animations():
    return {
        # The wings beat, 0.3 s a beat (a loop).
        "flap": {
            "bones": {
                "WingL": {"rotation": [(0, (60, 0, 0)), (0.15, (-40, 0, 0)), (0.3, (60, 0, 0))]},
                "WingR": {"rotation": [(0, (-60, 0, 0)), (0.15, (40, 0, 0)), (0.3, (-60, 0, 0))]},
            },
        },
        # In over the roof, a swoop in front of the picture, perched on the roof
        # (looking round, puffing up for the pop) and off to the right. The
        # wings are held still: a player lays "flap" over it while flying.
        "flight": {
            "object": {
                "position": [(0, (-0.75, 0.45, -0.25)), (1.5, (-0.3, 0.75, -0.2)),
                             (3.0, (0.35, 0.55, -0.3)), (4.5, (0.15, 0.2, -0.45)),
                             (6.0, (0.0, 0.655, -0.05)), (9.9, (0.0, 0.655, -0.05)),
                             (11.0, (0.8, 0.95, -0.3))],
                "rotation": [(0, (0, 0, 10)), (3.0, (0, 0, -15)), (3.8, (0, 180, -10)),
                             (5.0, (0, 180, 20)), (5.6, (0, 0, 0)), (9.9, (0, 0, 0)),
                             (10.2, (0, 0, 25)), (11, (0, 0, 25))],
                "scale": [(0, 1), (6.4, 1), (7.95, 1.6), (8.05, 0.9), (8.3, 1), (11, 1)],
            },
            "bones": {
                "WingL": {"rotation": [(0, (0, 0, 0)), (11, (0, 0, 0))]},
                "WingR": {"rotation": [(0, (0, 0, 0)), (11, (0, 0, 0))]},
                "Head": {"rotation": [(0, (0, 0, 0)), (6.0, (0, 0, 0)), (6.4, (0, -60, 0)),
                                      (7.2, (0, -60, 0)), (7.6, (0, 0, 20)), (8.6, (0, 0, 20)),
                                      (9.0, (0, 0, 0)), (11, (0, 0, 0))]},
            },
        },
    }


# The frames each animation's references show (at 30 frames a second; every
# one a frame the exporter samples, so the file holds that exact pose).
REFERENCE_FRAMES = {
    ("figure", "wave"): [15, 35, 45, 120],
    ("figure", "walk"): [0, 8, 15, 23],
    ("cat", "walk"): [20, 75, 90, 150],
    ("cat", "blink"): [0, 3, 5, 9],
    ("cat", "tail"): [0, 9, 18, 27],
    ("bird", "flap"): [0, 2, 5, 7],
    ("bird", "flight"): [30, 100, 200, 239],
}

# The references' camera looks at the character from the viewer's side of
# the picture, turned 25 degrees towards +x and 15 degrees down, so that a
# mirrored or depth-flipped player shows a different outline.
CAMERA_YAW = 25.0
CAMERA_PITCH = 15.0
CAMERA_DISTANCE = 2.0

CHARACTERS = {
    "figure": (FIGURE, figure_animations, None),
    "cat": (CAT, cat_animations, CAT_SHAPES),
    "bird": (BIRD, bird_animations, None),
}

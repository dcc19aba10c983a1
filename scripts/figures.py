#!/usr/bin/env python3
"""Builds the game's articulated figures and the clips that move them.

The soldier (the player, the outfit screen's four outfits, the main menu's
soldier), the enemy soldier and the robot are trees of primitive shapes whose
joints are empty pivot objects, so a clip turns a limb about its joint. The
scene files have no way to include one object tree in another, so this script
writes each copy of a figure into the files that show it, and writes the clips
to assets/anim/. Run it again after changing a figure or a gait here; it
replaces only the figures' model trees, their animator controllers and the
references to their parts, and keeps each file's layout (JSON, one-space
indent).

Gaits are made so that feet do not slide: each foot's path is laid out in the
body's space (planted feet move back at exactly the body's root-motion speed
for the blend point's "Forward"), and the leg joints come from a two-bone
solve of that path at every key.
"""

import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")


def load(rel):
    with open(os.path.join(ASSETS, rel), encoding="utf-8") as f:
        text = f.read()
    return json.loads(text), text.endswith("\n")


def save(rel, data, newline):
    text = json.dumps(data, indent=1, ensure_ascii=False) + ("\n" if newline else "")
    with open(os.path.join(ASSETS, rel), "w", encoding="utf-8") as f:
        f.write(text)


def r(v, n=4):
    v = round(v, n)
    return 0 if v == 0 else (int(v) if v == int(v) and abs(v) < 1e6 else v)


def vec(*v):
    return [r(x) for x in v]


# ---- objects ---------------------------------------------------------------


# Surface materials are named on the parts when the engine's mesh renderer
# has them (the "material" field); older builds draw plain colours.
with open(os.path.join(ROOT, "platform", "render", "mesh_renderer.h"), encoding="utf-8") as f:
    HAS_MATERIALS = 'c.field("material"' in f.read()


def mesh(name, shape, size, color, position=(0, 0, 0), rotation=None, material=None):
    renderer = {"type": "MeshRenderer", "mesh": shape, "size": vec(*size),
                "color": vec(*color, 1)}
    if material and HAS_MATERIALS:
        renderer["material"] = material
    o = {"name": name, "components": [renderer], "position": vec(*position)}
    if rotation:
        o["rotation"] = vec(*rotation)
    return o


def pivot(name, position, children, rotation=None):
    o = {"name": name, "position": vec(*position), "children": children}
    if rotation:
        o["rotation"] = vec(*rotation)
    return o


# The soldier's measures (metres). The root stands at the feet; +Z forward.
HIP_Y = 0.9            # the pelvis
TORSO_UP = 0.06        # the waist above the pelvis
SHOULDER = (0.25, 0.44)  # x, y above the waist
NECK_UP = 0.5
HIP_JOINT = (0.11, -0.02)  # x, y from the pelvis
THIGH = 0.43
SHIN = 0.41
ANKLE_Y = 0.04         # the ankle's height over the ground when the foot is flat
UPPER_ARM = 0.29
FOREARM = 0.27

# The outfit pieces: (part the piece sits on, shape, size, colour, position).
CLOTHES = [
    ("Head", "Sphere", (0.33, 0.19, 0.33), (0.26, 0.32, 0.2), (0, 0.24, -0.01)),     # helmet
    ("Torso", "Box", (0.5, 0.4, 0.32), (0.2, 0.25, 0.16), (0, 0.25, 0)),            # vest
    ("Torso", "Box", (0.36, 0.44, 0.17), (0.3, 0.26, 0.18), (0, 0.24, -0.22)),      # backpack
    ("LegR", "Box", (0.08, 0.22, 0.15), (0.1, 0.08, 0.06), (0.1, -0.18, 0)),        # holster
    ("Hips", "Box", (0.42, 0.07, 0.28), (0.12, 0.1, 0.08), (0, 0.06, 0)),           # belt
    ("Torso", "Box", (0.34, 0.08, 0.3), (0.35, 0.25, 0.12), (0, 0.45, 0)),          # scarf
    ("Head", "Box", (0.24, 0.07, 0.05), (0.1, 0.3, 0.4), (0, 0.17, 0.14)),          # goggles
]


def soldier(palette, clothes=None, rifle=None):
    """The soldier's model tree ("Model"). `clothes`: a list of seven bools
    (which pieces show) or None for no pieces; `rifle`: a mesh held in the
    hands, or None."""
    cloth, trousers, skin, boots = palette["cloth"], palette["trousers"], palette["skin"], \
        palette["boots"]
    pieces = {}
    if clothes is not None:
        for i, (part, shape, size, color, pos) in enumerate(CLOTHES):
            piece = {"name": "Clothes%d" % i,
                     "children": [mesh("Piece", shape, size, color, pos, material="cloth")]}
            if not clothes[i]:
                piece["active"] = False
            pieces.setdefault(part, []).append(piece)

    def arm(side):
        sx = -1 if side == "L" else 1
        hand = [mesh("Hand", "Box", (0.08, 0.1, 0.09), skin, (0, -FOREARM - 0.03, 0))]
        forearm = pivot("Forearm" + side, (0, -UPPER_ARM, 0),
                        [mesh("Mesh", "Capsule", (0.1, 0.3, 0.1), cloth, (0, -0.13, 0),
                              material="cloth")] + hand)
        return pivot("Arm" + side, (sx * SHOULDER[0], SHOULDER[1], 0),
                     [mesh("Mesh", "Capsule", (0.13, 0.33, 0.13), cloth, (0, -0.14, 0),
                           material="cloth"), forearm])

    def leg(side):
        sx = -1 if side == "L" else 1
        foot = pivot("Foot" + side, (0, -SHIN, 0),
                     [mesh("Mesh", "Box", (0.12, 0.08, 0.26), boots, (0, -0.0, 0.05))])
        shin = pivot("Shin" + side, (0, -THIGH, 0),
                     [mesh("Mesh", "Capsule", (0.13, 0.44, 0.13), trousers, (0, -0.2, 0),
                           material="cloth"), foot])
        return pivot("Leg" + side, (sx * HIP_JOINT[0], HIP_JOINT[1], 0),
                     [mesh("Mesh", "Capsule", (0.16, 0.46, 0.16), trousers, (0, -0.21, 0),
                           material="cloth"), shin]
                     + pieces.get("Leg" + side, []))

    head = pivot("Head", (0, NECK_UP, 0),
                 [mesh("Mesh", "Sphere", (0.27, 0.31, 0.29), skin, (0, 0.15, 0)),
                  mesh("Eyes", "Box", (0.13, 0.05, 0.04), (0.1, 0.1, 0.1), (0, 0.16, 0.14)),
                  mesh("Neck", "Cylinder", (0.1, 0.1, 0.1), skin, (0, 0.02, 0))]
                 + pieces.get("Head", []))
    torso_children = [mesh("Chest", "Box", (0.44, 0.5, 0.25), cloth, (0, 0.25, 0),
                           material="cloth"),
                      head, arm("L"), arm("R")] + pieces.get("Torso", [])
    if rifle:
        torso_children.append(rifle)
    torso = pivot("Torso", (0, TORSO_UP, 0), torso_children)
    hips = pivot("Hips", (0, HIP_Y, 0),
                 [mesh("Pelvis", "Box", (0.36, 0.17, 0.23), trousers, (0, -0.02, 0),
                       material="cloth"), torso,
                  leg("L"), leg("R")] + pieces.get("Hips", []))
    return {"name": "Model", "children": [hips]}


PLAYER_COLORS = {"cloth": (0.33, 0.4, 0.24), "trousers": (0.16, 0.17, 0.14),
                 "skin": (0.86, 0.69, 0.55), "boots": (0.1, 0.08, 0.06)}
ENEMY_COLORS = {"cloth": (0.55, 0.18, 0.14), "trousers": (0.3, 0.12, 0.1),
                "skin": (0.8, 0.64, 0.5), "boots": (0.12, 0.07, 0.05)}


# ---- clips -----------------------------------------------------------------

P = "Model/Hips"
T = P + "/Torso"
PARTS = {
    "Hips": P, "Torso": T, "Head": T + "/Head",
    "ArmL": T + "/ArmL", "ArmR": T + "/ArmR",
    "ForearmL": T + "/ArmL/ForearmL", "ForearmR": T + "/ArmR/ForearmR",
    "LegL": P + "/LegL", "LegR": P + "/LegR",
    "ShinL": P + "/LegL/ShinL", "ShinR": P + "/LegR/ShinR",
    "FootL": P + "/LegL/ShinL/FootL", "FootR": P + "/LegR/ShinR/FootR",
}


def clip(length, keys, loop=True, positions=None, parts=PARTS):
    """keys: {part: [(t, pitch, yaw, roll), ...]}; positions likewise [(t, x, y, z)]."""
    tracks = []
    positions = positions or {}
    for name in sorted(set(keys) | set(positions), key=lambda n: list(parts).index(n)):
        t = {"path": parts[name]}
        if name in keys:
            t["rotation"] = [vec(*k) for k in keys[name]]
        if name in positions:
            t["position"] = [vec(*k) for k in positions[name]]
        tracks.append(t)
    return {"length": r(length), "loop": loop, "tracks": tracks}


def leg_solve(dz, dy, thigh, shin):
    """Pitches (degrees) of thigh and shin that put the ankle at (dz, dy) from
    the hip joint in the body's sagittal plane, knee forward. A pitch turns a
    hanging limb backwards (towards -Z) when positive."""
    d = math.hypot(dz, dy)
    d = min(d, (thigh + shin) * 0.999)
    phi = math.atan2(-dz, -dy)  # the ankle's direction from straight down, + backwards
    beta = math.acos(max(-1, min(1, (thigh * thigh + d * d - shin * shin) / (2 * thigh * d))))
    gamma = math.acos(max(-1, min(1, (thigh * thigh + shin * shin - d * d) / (2 * thigh * shin))))
    p_thigh = phi - beta
    p_shin = math.pi - gamma
    return math.degrees(p_thigh), math.degrees(p_shin)


def gait(speed, period, stance, hip_y, lift, arm_swing, forearm, lean, bob=0.02, roll=0,
         thigh=THIGH, shin=SHIN, ankle=ANKLE_Y, hip_joint_y=HIP_JOINT[1], keys_per_cycle=16,
         parts=PARTS, arms=True):
    """A walk or run cycle: planted feet move back at `speed` m/s for
    `stance` of the `period`; the left foot lands at the cycle's start, the
    right half a cycle later."""
    stride = speed * stance * period
    rot = {n: [] for n in ("LegL", "LegR", "ShinL", "ShinR", "FootL", "FootR", "Torso", "Head")}
    if arms:
        for n in ("ArmL", "ArmR", "ForearmL", "ForearmR"):
            rot[n] = []
    pos = {"Hips": []}
    for k in range(keys_per_cycle):
        u = k / keys_per_cycle
        t = u * period
        # Highest over a planted foot, lowest as the other lands.
        hy = hip_y + bob * math.cos(4 * math.pi * (u - stance / 2))
        pos["Hips"].append((t, 0, hy, 0))
        for side, offset in (("L", 0), ("R", 0.5)):
            ph = (u + offset) % 1
            if ph < stance:
                w = ph / stance
                z = stride / 2 - stride * w
                y = ankle
            else:
                w = (ph - stance) / (1 - stance)
                z = -stride / 2 + stride * (0.5 - 0.5 * math.cos(math.pi * w))
                y = ankle + lift * math.sin(math.pi * w)
            pt, ps = leg_solve(z, y - (hy + hip_joint_y), thigh, shin)
            rot["Leg" + side].append((t, pt, 0, 0))
            rot["Shin" + side].append((t, ps, 0, 0))
            rot["Foot" + side].append((t, -(pt + ps), 0, 0))
        swing = arm_swing * math.cos(2 * math.pi * u)
        if arms:
            rot["ArmL"].append((t, swing, 0, -4))
            rot["ArmR"].append((t, -swing, 0, 4))
            rot["ForearmL"].append((t, forearm - 6 * math.cos(2 * math.pi * u), 0, 0))
            rot["ForearmR"].append((t, forearm + 6 * math.cos(2 * math.pi * u), 0, 0))
        twist = 4 * math.cos(2 * math.pi * u) * (arm_swing / 30)
        rot["Torso"].append((t, lean, twist, roll))
        rot["Head"].append((t, -lean * 0.6, -twist, -roll * 0.7))
    return clip(period, rot, positions=pos, parts=parts)


def idle(length=2.4, arms=True, parts=PARTS, hip_y=HIP_Y, breathe=1.5, turn=0):
    """Standing, breathing; `turn` shifts the weight and steps to one side
    (turning on the spot)."""
    rot, pos = {}, {"Hips": []}
    for n in ("LegL", "LegR", "ShinL", "ShinR", "FootL", "FootR", "Torso", "Head"):
        rot[n] = []
    if arms:
        for n in ("ArmL", "ArmR", "ForearmL", "ForearmR"):
            rot[n] = []
    n = 8
    for k in range(n):
        u = k / n
        t = u * length
        c = math.cos(2 * math.pi * u)
        step = turn * max(0, math.sin(2 * math.pi * u))
        pos["Hips"].append((t, 0, hip_y - 0.005 * (1 - c) - abs(step) * 0.02, 0))
        rot["LegL"].append((t, -6 * step, 0, -2))
        rot["LegR"].append((t, 6 * step, 0, 2))
        rot["ShinL"].append((t, 4 + 10 * abs(step), 0, 0))
        rot["ShinR"].append((t, 4 + 10 * abs(step), 0, 0))
        rot["FootL"].append((t, -4 - 4 * abs(step), 0, 2))
        rot["FootR"].append((t, -4 - 4 * abs(step), 0, -2))
        rot["Torso"].append((t, breathe * (1 - c) / 2, 12 * turn * (1 - c) / 2, 0))
        rot["Head"].append((t, -breathe * (1 - c) / 4, 10 * turn, 0))
        if arms:
            rot["ArmL"].append((t, -3 + 2 * c, 0, -6))
            rot["ArmR"].append((t, -3 + 2 * c, 0, 6))
            rot["ForearmL"].append((t, -12, 0, 0))
            rot["ForearmR"].append((t, -12, 0, 0))
    return clip(length, rot, positions=pos, parts=parts)


def arm_towards(shoulder, hand, upper=UPPER_ARM, fore=FOREARM + 0.03, bend_down=True):
    """Euler angles of an upper arm and the pitch of its forearm that bring
    the hand from the shoulder to `hand` (both in the torso's space)."""
    dx, dy, dz = (hand[i] - shoulder[i] for i in range(3))
    d = math.sqrt(dx * dx + dy * dy + dz * dz)
    d = min(d, (upper + fore) * 0.999)
    ux, uy, uz = dx / d, dy / d, dz / d
    roll = math.degrees(math.asin(max(-1, min(1, ux))))
    cr = math.cos(math.radians(roll))
    pitch = math.degrees(math.atan2(-uz / cr, -uy / cr))
    beta = math.acos(max(-1, min(1, (upper * upper + d * d - fore * fore) / (2 * upper * d))))
    gamma = math.acos(max(-1, min(1, (upper * upper + fore * fore - d * d) / (2 * upper * fore))))
    # The elbow hangs below the line to the hand: the upper arm turns back by
    # beta, the forearm forward by the knee's angle.
    return (pitch + math.degrees(beta), 0, roll), -(180 - math.degrees(gamma))


def aim_pose(right_hand, left_hand, torso=(4, 0, 0), head=(-4, 0, 0), length=0.6, kick=None):
    """Arms holding a gun: hands at the given points in the torso's space.
    With `kick` (metres back, degrees up), a short non-looping recoil."""
    shoulder_r = (SHOULDER[0], SHOULDER[1], 0)
    shoulder_l = (-SHOULDER[0], SHOULDER[1], 0)

    def pose(dz, up):
        rh = (right_hand[0], right_hand[1] + dz * 0.3, right_hand[2] - dz)
        lh = (left_hand[0], left_hand[1] + dz * 0.3, left_hand[2] - dz)
        ar, fr = arm_towards(shoulder_r, rh)
        al, fl = arm_towards(shoulder_l, lh)
        return {"ArmR": (ar[0] - up, ar[1], ar[2]), "ForearmR": (fr - up * 0.5, 0, 0),
                "ArmL": (al[0] - up, al[1], al[2]), "ForearmL": (fl, 0, 0),
                "Torso": (torso[0] - up * 0.3, torso[1], torso[2]), "Head": head}

    if kick is None:
        p = pose(0, 0)
        return clip(length, {n: [(0,) + tuple(v)] for n, v in p.items()})
    rest, kicked = pose(0, 0), pose(kick[0], kick[1])
    times = (0, length * 0.25, length)
    keys = {n: [(times[0],) + tuple(rest[n]), (times[1],) + tuple(kicked[n]),
                (times[2],) + tuple(rest[n])] for n in rest}
    return clip(length, keys, loop=False)


def to_torso(point):
    """A point given from the soldier's root, in the torso's space at rest."""
    return (point[0], point[1] - HIP_Y - TORSO_UP, point[2])


def death(forward, length=1.5):
    """A fall: knees give, then the body topples (forward or backwards) about
    its feet."""
    s = 1 if forward else -1
    model = {"Model": "Model"}
    parts = dict(PARTS, **model)
    rot = {"Model": [(0, 0, 0, 0), (0.35 * length, 8 * s, 0, 0), (0.8 * length, 84 * s, 0, 4),
                     (length, 88 * s, 0, 4)],
           "LegL": [(0, 0, 0, 0), (0.35 * length, -25, 0, 0), (length, -5, 0, -6)],
           "LegR": [(0, 0, 0, 0), (0.35 * length, -15, 0, 0), (length, 0, 0, 8)],
           "ShinL": [(0, 0, 0, 0), (0.35 * length, 45, 0, 0), (length, 10, 0, 0)],
           "ShinR": [(0, 0, 0, 0), (0.35 * length, 30, 0, 0), (length, 5, 0, 0)],
           "Torso": [(0, 0, 0, 0), (0.35 * length, 15 * s, 0, 0), (length, 5 * s, 0, 0)],
           "Head": [(0, 0, 0, 0), (0.5 * length, -20 * s, 10, 0), (length, -10 * s, 30, 0)],
           "ArmL": [(0, 0, 0, 0), (0.5 * length, -60 * s, 0, -20), (length, -150 * s if s > 0 else 40, 0, -30)],
           "ArmR": [(0, 0, 0, 0), (0.5 * length, -50 * s, 0, 20), (length, -140 * s if s > 0 else 50, 0, 35)],
           "ForearmL": [(0, -10, 0, 0), (length, -20, 0, 0)],
           "ForearmR": [(0, -10, 0, 0), (length, -30, 0, 0)]}
    pos = {"Model": [(0, 0, 0, 0), (0.35 * length, 0, -0.2, 0), (0.8 * length, 0, 0.05, 0.0),
                     (length, 0, 0.08, 0.1 * s)]}
    return clip(length, rot, loop=False, positions=pos, parts=parts)


def soldier_clips():
    c = {}
    c["SoldierIdle"] = idle()
    c["SoldierTurnLeft"] = idle(length=0.8, turn=-1)
    c["SoldierTurnRight"] = idle(length=0.8, turn=1)
    # Blend points of "Forward" and the body's speed there (walkSpeed 1,
    # runSpeed 5: Forward x lerp(1, 5, Forward)).
    c["SoldierWalkSlow"] = gait(0.5, 1.1, 0.6, 0.86, 0.07, 12, -10, 2, bob=0.01)
    c["SoldierWalk"] = gait(1.5, 0.9, 0.55, 0.8, 0.1, 24, -16, 4)
    c["SoldierWalkLeft"] = gait(1.5, 0.9, 0.55, 0.8, 0.1, 24, -16, 4, roll=-7)
    c["SoldierWalkRight"] = gait(1.5, 0.9, 0.55, 0.8, 0.1, 24, -16, 4, roll=7)
    c["SoldierRun"] = gait(5.0, 0.56, 0.34, 0.75, 0.22, 50, -75, 14, bob=0.04)
    c["SoldierRunLeft"] = gait(5.0, 0.56, 0.34, 0.75, 0.22, 50, -75, 14, bob=0.04, roll=-12)
    c["SoldierRunRight"] = gait(5.0, 0.56, 0.34, 0.75, 0.22, 50, -75, 14, bob=0.04, roll=12)
    c["SoldierDeath"] = death(forward=False)
    # Guns, held where the player's gun models hang (root space).
    uzi = to_torso((0.33, 1.2, 0.32))
    mg_grip, mg_front = to_torso((0.3, 1.15, 0.2)), to_torso((0.18, 1.17, 0.62))
    baz_grip, baz_front = to_torso((0.3, 1.12, 0.3)), to_torso((0.2, 1.16, 0.7))
    relaxed_left = to_torso((-0.3, 0.9, 0.2))
    c["SoldierUziAim"] = aim_pose(uzi, relaxed_left, torso=(3, 4, 0))
    c["SoldierUziShoot"] = aim_pose((uzi[0], uzi[1] + 0.04, uzi[2] + 0.05), to_torso((0.1, 1.1, 0.3)),
                                    torso=(5, 6, 0))
    c["SoldierUziRecoil"] = aim_pose((uzi[0], uzi[1] + 0.04, uzi[2] + 0.05),
                                     to_torso((0.1, 1.1, 0.3)), torso=(5, 6, 0), length=0.08,
                                     kick=(0.05, 8))
    c["SoldierBazookaAim"] = aim_pose(baz_grip, baz_front, torso=(2, 8, 0))
    c["SoldierBazookaShoot"] = aim_pose(baz_grip, baz_front, torso=(4, 8, 0))
    c["SoldierBazookaRecoil"] = aim_pose(baz_grip, baz_front, torso=(4, 8, 0), length=0.3,
                                         kick=(0.12, 12))
    c["SoldierMachineGunAim"] = aim_pose(mg_grip, mg_front, torso=(2, 6, 0))
    c["SoldierMachineGunShoot"] = aim_pose(mg_grip, mg_front, torso=(6, 6, 0))
    c["SoldierMachineGunRecoil"] = aim_pose(mg_grip, mg_front, torso=(6, 6, 0), length=0.06,
                                            kick=(0.03, 4))
    return c


# ---- the enemy soldier's cycle ------------------------------------------------

ENEMY_RIFLE_GRIP = to_torso((0.2, 1.2, 0.22))
ENEMY_RIFLE_FRONT = to_torso((0.1, 1.22, 0.62))


def enemy_clips():
    c = {}
    # The hands stay on the rifle, which the torso carries.
    low_grip, low_front = ENEMY_RIFLE_GRIP, ENEMY_RIFLE_FRONT
    ready = aim_pose(low_grip, low_front, torso=(2, 0, 0))
    c["EnemyIdle"] = merge(idle(arms=False), ready)
    c["EnemyRun"] = merge(gait(1.5, 0.6, 0.38, 0.78, 0.18, 0, 0, 12, bob=0.03, arms=False),
                          aim_pose(low_grip, low_front, torso=(12, 0, 0), length=0.6))
    c["EnemyShoot"] = merge(idle(arms=False, length=0.6, breathe=0.5),
                            aim_pose(ENEMY_RIFLE_GRIP, ENEMY_RIFLE_FRONT, torso=(4, 0, 0),
                                     length=0.6))
    # Reload: the rifle drops, the left hand goes to the magazine and back.
    mag = to_torso((0.08, 1.02, 0.3))
    a = aim_pose(low_grip, low_front, torso=(8, -10, 0))
    b = aim_pose(low_grip, mag, torso=(10, -14, 0))
    c["EnemyReload"] = merge(idle(arms=False, length=1.0), sequence(1.0, [(0, a), (0.3, b), (0.7, b), (1.0, a)]),
                             loop=False)
    # Strafe: side-steps with the rifle up.
    c["EnemyStrafe"] = merge(strafe(0.8),
                             aim_pose(ENEMY_RIFLE_GRIP, ENEMY_RIFLE_FRONT, torso=(4, -6, 0),
                                      length=0.8))
    c["EnemyDeath"] = death(forward=True)
    return c


def merge(base, over, loop=None):
    """The tracks of both clips (`over`'s win where both name a part), on
    the base's length."""
    tracks = {t["path"]: t for t in base["tracks"]}
    scale = base["length"] / over["length"]
    for t in over["tracks"]:
        t = dict(t)
        for key in ("rotation", "position"):
            if key in t:
                t[key] = [[r(k[0] * scale)] + k[1:] for k in t[key]]
        tracks[t["path"]] = t
    return {"length": base["length"], "loop": base["loop"] if loop is None else loop,
            "tracks": list(tracks.values())}


def sequence(length, poses):
    """Single-key clips laid one after another at the given times."""
    tracks = {}
    for time, p in poses:
        for t in p["tracks"]:
            tr = tracks.setdefault(t["path"], {"path": t["path"]})
            for key in ("rotation", "position"):
                if key in t:
                    tr.setdefault(key, []).append([r(time)] + t[key][0][1:])
    return {"length": r(length), "loop": True, "tracks": list(tracks.values())}


def strafe(period):
    rot = {n: [] for n in ("LegL", "LegR", "ShinL", "ShinR", "FootL", "FootR")}
    pos = {"Hips": []}
    n = 8
    for k in range(n):
        u = k / n
        t = u * period
        s = math.sin(2 * math.pi * u)
        pos["Hips"].append((t, 0.04 * s, HIP_Y - 0.05 - 0.02 * abs(s), 0))
        rot["LegL"].append((t, -8, 0, -10 * max(0, s) - 3))
        rot["LegR"].append((t, -8, 0, 10 * max(0, -s) + 3))
        rot["ShinL"].append((t, 16 + 10 * max(0, s), 0, 0))
        rot["ShinR"].append((t, 16 + 10 * max(0, -s), 0, 0))
        rot["FootL"].append((t, -8, 0, 10 * max(0, s)))
        rot["FootR"].append((t, -8, 0, -10 * max(0, -s)))
    return clip(period, rot, positions=pos)


# ---- the robot -----------------------------------------------------------------

R_HIP_Y = 1.3
R_THIGH, R_SHIN = 0.62, 0.6
R_ANKLE = 0.06
ROBOT_PARTS = {
    "Hips": "Robot/Hips", "Torso": "Robot/Hips/Torso", "Head": "Robot/Hips/Torso/Head",
    "ArmL": "Robot/Hips/Torso/ArmL", "ForearmL": "Robot/Hips/Torso/ArmL/ForearmL",
    "LegL": "Robot/Hips/LegL", "LegR": "Robot/Hips/LegR",
    "ShinL": "Robot/Hips/LegL/ShinL", "ShinR": "Robot/Hips/LegR/ShinR",
    "FootL": "Robot/Hips/LegL/ShinL/FootL", "FootR": "Robot/Hips/LegR/ShinR/FootR",
}
METAL, DARK, GUN = (0.62, 0.64, 0.66), (0.45, 0.47, 0.5), (0.3, 0.3, 0.32)


def robot_model(old):
    """The robot's tree: its muzzle and hull (a trigger) as they were, the
    cannon on its right shoulder, and jointed legs and a left arm."""
    keep = [c for c in old["children"] if c["name"] in ("Muzzle", "Hull", "Cannon")]

    def leg(side):
        sx = -1 if side == "L" else 1
        foot = pivot("Foot" + side, (0, -R_SHIN, 0),
                     [mesh("Mesh", "Box", (0.42, 0.12, 0.62), GUN, (0, -R_ANKLE + 0.06, 0.08), material="metal")])
        shin = pivot("Shin" + side, (0, -R_THIGH, 0),
                     [mesh("Mesh", "Box", (0.32, 0.6, 0.38), DARK, (0, -0.3, 0), material="metal"),
                      mesh("Knee", "Sphere", (0.3, 0.3, 0.3), GUN, (0, 0, 0.04), material="metal"), foot])
        return pivot("Leg" + side, (sx * 0.4, -0.05, 0),
                     [mesh("Mesh", "Box", (0.36, 0.62, 0.42), DARK, (0, -0.3, 0), material="metal"), shin])

    arm_l = pivot("ArmL", (-0.8, 0.6, 0.1),
                  [mesh("Shoulder", "Sphere", (0.36, 0.36, 0.36), DARK, (0, 0, 0), material="metal"),
                   mesh("Mesh", "Box", (0.3, 0.55, 0.3), METAL, (0, -0.3, 0), material="metal"),
                   pivot("ForearmL", (0, -0.55, 0),
                         [mesh("Mesh", "Box", (0.28, 0.55, 0.28), METAL, (0, -0.27, 0), material="metal"),
                          mesh("Fist", "Box", (0.3, 0.22, 0.3), GUN, (0, -0.6, 0), material="metal")])])
    head = pivot("Head", (0, 0.8, 0),
                 [mesh("Mesh", "Box", (0.5, 0.45, 0.5), DARK, (0, 0.2, 0), material="metal"),
                  mesh("Visor", "Box", (0.38, 0.1, 0.06), (0.9, 0.5, 0.1), (0, 0.24, 0.25),
                       material="glow")])
    torso = pivot("Torso", (0, 0.1, 0),
                  [mesh("Chest", "Box", (1.2, 1.1, 0.8), METAL, (0, 0.5, 0), material="metal"),
                   mesh("Waist", "Box", (0.7, 0.3, 0.5), DARK, (0, -0.05, 0), material="metal"), head, arm_l])
    hips = pivot("Hips", (0, R_HIP_Y, 0),
                 [mesh("Pelvis", "Box", (0.9, 0.3, 0.55), DARK, (0, -0.05, 0), material="metal"), torso,
                  leg("L"), leg("R")])
    out = dict(old)
    out["children"] = [c for c in keep if c["name"] == "Muzzle"] + [hips] + \
        [c for c in keep if c["name"] != "Muzzle"]
    return out


def robot_clips():
    c = {}
    common = dict(thigh=R_THIGH, shin=R_SHIN, ankle=R_ANKLE, hip_joint_y=-0.05,
                  parts=ROBOT_PARTS, arms=False)
    c["RobotIdle"] = idle(length=3.0, arms=False, parts=ROBOT_PARTS, hip_y=R_HIP_Y,
                          breathe=0.8)
    walk = gait(1.5, 1.1, 0.55, 1.18, 0.14, 0, 0, 3, bob=0.03, **common)
    run = gait(5.0, 0.72, 0.4, 1.06, 0.28, 0, 0, 10, bob=0.05, **common)
    for name, g, swing in (("RobotWalk", walk, 18), ("RobotRun", run, 40)):
        n = 8
        period = g["length"]
        arm = {"ArmL": [], "ForearmL": []}
        for k in range(n):
            u = k / n
            arm["ArmL"].append((u * period, swing * math.cos(2 * math.pi * u), 0, -6))
            arm["ForearmL"].append((u * period, -20 - swing * 0.4, 0, 0))
        g["tracks"] += clip(period, arm, parts=ROBOT_PARTS)["tracks"]
        c[name] = g
    return c


# The plane folding into the robot: the transformer's copies of the plane's
# parts move from the plane's layout to where the robot's stand.
def transformer_model(old):
    out = dict(old)
    out["children"] = [
        pivot("Nose", (0, 0, 1.05), [mesh("Mesh", "Capsule", (0.9, 2.1, 0.9), METAL, (0, 0, 0),
                                           rotation=(90, 0, 0), material="metal")]),
        pivot("Rear", (0, 0, -1.05), [mesh("Mesh", "Capsule", (0.9, 2.1, 0.9), METAL, (0, 0, 0),
                                           rotation=(90, 0, 0), material="metal")]),
        pivot("WingL", (-0.45, 0, 0.2), [mesh("Mesh", "Box", (3.1, 0.12, 1.3), METAL,
                                              (-1.55, 0, 0), material="metal")]),
        pivot("WingR", (0.45, 0, 0.2), [mesh("Mesh", "Box", (3.1, 0.12, 1.3), METAL,
                                             (1.55, 0, 0), material="metal")]),
        pivot("Tail", (0, 0.2, -1.8), [mesh("Mesh", "Box", (2.4, 0.1, 0.7), METAL, (0, 0, 0), material="metal"),
                                       mesh("Fin", "Box", (0.1, 0.9, 0.7), (0.8, 0.2, 0.15),
                                            (0, 0.4, 0), material="paint")]),
        pivot("Canopy", (0, 0.45, 0.8), [mesh("Mesh", "Sphere", (0.6, 0.4, 0.9),
                                              (0.3, 0.5, 0.7), (0, 0, 0))]),
    ]
    return out


def transform_clip():
    # The robot's model stands 1.04 m below the plane's centre.
    y0 = -1.04
    L = 1.2
    parts = {n: n for n in ("Nose", "Rear", "WingL", "WingR", "Tail", "Canopy")}
    rot = {
        "Nose": [(0, 0, 0, 0), (0.4, -45, 0, 0), (1.0, -90, 0, 0), (L, -90, 0, 0)],
        "Rear": [(0, 0, 0, 0), (0.3, 0, 0, 0), (0.9, 90, 0, 0), (L, 90, 0, 0)],
        # The wings fold up into fins on the robot's back.
        "WingL": [(0, 0, 0, 0), (0.5, 0, 0, -40), (1.0, 0, 0, -62), (L, 0, 0, -60)],
        "WingR": [(0, 0, 0, 0), (0.5, 0, 0, 40), (1.0, 0, 0, 62), (L, 0, 0, 60)],
        "Tail": [(0, 0, 0, 0), (0.6, 60, 0, 0), (L, 90, 0, 0)],
        "Canopy": [(0, 0, 0, 0), (L, 0, 0, 0)],
    }
    pos = {
        "Nose": [(0, 0, 0, 1.05), (0.5, 0, 0.3, 0.5), (1.0, 0, y0 + 1.9, 0), (L, 0, y0 + 1.9, 0)],
        "Rear": [(0, 0, 0, -1.05), (0.5, 0, -0.2, -0.5), (1.0, 0, y0 + 1.05, 0),
                 (L, 0, y0 + 1.05, 0)],
        "WingL": [(0, -0.45, 0, 0.2), (0.6, -0.5, 0.5, 0), (L, -0.35, y0 + 2.3, -0.5)],
        "WingR": [(0, 0.45, 0, 0.2), (0.6, 0.5, 0.5, 0), (L, 0.35, y0 + 2.3, -0.5)],
        "Tail": [(0, 0, 0.2, -1.8), (0.6, 0, 0.6, -1.0), (L, 0, y0 + 1.9, -0.55)],
        "Canopy": [(0, 0, 0.45, 0.8), (0.6, 0, 1.0, 0.5), (L, 0, y0 + 2.85, 0)],
    }
    return clip(L, rot, loop=False, positions=pos, parts=parts)


# ---- controllers ---------------------------------------------------------------

def fade(t, d=0.15):
    t = dict(t)
    t["duration"] = d
    return t


def locomotion_motion(prefix, lean=True):
    def turn(centre, left, right):
        if not lean:
            return centre
        return {"blend": "Turn", "points": [{"at": -1, "motion": left}, {"at": 0, "motion": centre},
                                            {"at": 1, "motion": right}]}
    points = [{"at": 0, "motion": turn(prefix + "Idle", prefix + "TurnLeft", prefix + "TurnRight")}]
    if prefix == "Soldier":
        points.append({"at": 0.25, "motion": prefix + "WalkSlow"})
    points.append({"at": 0.5, "motion": turn(prefix + "Walk", prefix + "WalkLeft", prefix + "WalkRight")})
    points.append({"at": 1, "motion": turn(prefix + "Run", prefix + "RunLeft", prefix + "RunRight")})
    return {"blend": "Forward", "points": points}


WEAPONS = [("Uzi", "UziAim", "UziShoot"), ("Bazooka", "BazookaAim", "BazookaShoot"),
           ("MachineGun", "Aim", "Shoot")]


def cond(name, mode="true"):
    return {"parameter": name, "mode": mode}


def player_controller(old, robot=False):
    c = json.loads(json.dumps(old))
    for s in c["states"]:
        if s["name"] == "Grounded":
            s.pop("length", None)
            s["motion"] = locomotion_motion("Robot", lean=False) if robot else \
                locomotion_motion("Soldier")
        if s["name"] == "Death" and not robot:
            s["motion"] = "SoldierDeath"
    for t in c["transitions"]:
        t["duration"] = 0.2
    if robot:
        c["layers"] = []
        c.pop("layers")
        return c
    bools = [b for _, aim, shoot in WEAPONS for b in (aim, shoot)]
    states = [{"name": "Relaxed"}]
    transitions = []
    for weapon, aim, shoot in WEAPONS:
        states.append({"name": weapon + "Shoot", "motion": "Soldier%sShoot" % weapon})
        states.append({"name": weapon + "Aim", "motion": "Soldier%sAim" % weapon})
        transitions.append(fade({"to": weapon + "Shoot", "conditions": [cond(shoot)]}))
    for weapon, aim, shoot in WEAPONS:
        transitions.append(fade({"to": weapon + "Aim",
                                 "conditions": [cond(aim), cond(shoot, "false")]}))
    transitions.append(fade({"to": "Relaxed", "conditions": [cond(b, "false") for b in bools]},
                            0.25))
    recoil_states = [{"name": "Still"}]
    recoil_transitions = []
    for weapon, aim, shoot in WEAPONS:
        recoil_states.append({"name": weapon + "Kick", "loop": False,
                              "motion": "Soldier%sRecoil" % weapon})
        for b in (shoot, aim):
            recoil_transitions.append({"from": "Still", "to": weapon + "Kick",
                                       "conditions": [cond("Recoil", "trigger"), cond(b)]})
        recoil_transitions.append({"from": weapon + "Kick", "to": "Still", "exitTime": 1})
    c["layers"] = [
        {"name": "UpperBody", "states": states, "transitions": transitions,
         "defaultState": "Relaxed"},
        {"name": "Recoil", "states": recoil_states, "transitions": recoil_transitions,
         "defaultState": "Still"},
    ]
    return c


def enemy_controller(old):
    c = json.loads(json.dumps(old))
    motions = {"Idle": "EnemyIdle", "Run": "EnemyRun", "Shoot": "EnemyShoot",
               "Reload": "EnemyReload", "Strafe": "EnemyStrafe", "Dead": "EnemyDeath"}
    for s in c["states"]:
        s["motion"] = motions[s["name"]]
    for t in c["transitions"]:
        t["duration"] = 0.12 if t["to"] != "Dead" else 0.1
    return c


def idle_animator(clip_name):
    return {"type": "Animator", "controller": {"states": [{"name": "Idle", "motion": clip_name}]},
            "applyRootMotion": False}


# ---- vehicles ------------------------------------------------------------------

def car_parts(car):
    """The drivable car's wheels become hubs the controller rolls and steers
    (a tyre and spokes, so the roll shows), and its shell leans."""
    body = next(c for c in car["children"] if c["name"] == "Body")
    wheels = []
    for i, ch in enumerate(body["children"]):
        if not ch["name"].startswith("Wheel"):
            continue
        tyre = next((m for m in ch.get("children", []) if m["name"] == "Tyre"), None)
        if tyre is None:
            tyre = {"name": "Tyre", "components": ch["components"], "position": [0, 0, 0],
                    "rotation": ch.get("rotation", [0, 0, 90])}
        size = tyre["components"][0]["size"]
        side = -1 if ch["position"][0] < 0 else 1
        # The simulated wheels run a little inside the shell's sides; the
        # tyres stand out to them, where they were drawn before.
        out = side * 0.1
        tyre["position"] = vec(out, 0, 0)
        hub = [tyre,
               mesh("Spokes", "Box", (0.05, size[0] * 0.8, 0.12), (0.6, 0.6, 0.62),
                    (out + side * size[1] * 0.52, 0, 0), material="metal"),
               mesh("Spokes2", "Box", (0.05, 0.12, size[0] * 0.8), (0.6, 0.6, 0.62),
                    (out + side * size[1] * 0.52, 0, 0), material="metal")]
        body["children"][i] = {"name": ch["name"], "position": ch["position"], "children": hub}
        wheels.append("PlayerCar/Body/" + ch["name"])
    for comp in car["components"]:
        if comp["type"] == "CarController":
            comp["wheel_models"] = sorted(wheels)
            comp["body_model"] = "PlayerCar/Body"


def plane_parts(plane):
    """A propeller on the plane's nose and hinged control surfaces behind its
    wings, tail and fin, moved by PlaneParts."""
    model = next(c for c in plane["children"] if c["name"] == "Model")
    body = next(c for c in model["children"] if c["name"] == "Body")
    body["children"] = [c for c in body["children"] if c["name"] not in
                        ("Propeller", "AileronL", "AileronR", "Elevator", "Rudder")]
    red = (0.8, 0.2, 0.15)
    body["children"] += [
        pivot("Propeller", (0, 0, 2.2),
              [mesh("Spinner", "Sphere", (0.3, 0.3, 0.4), red, (0, 0, 0), material="paint"),
               mesh("Blade", "Box", (0.14, 1.7, 0.04), (0.15, 0.15, 0.15), (0, 0, 0.05), material="metal"),
               mesh("Blade2", "Box", (1.7, 0.14, 0.04), (0.15, 0.15, 0.15), (0, 0, 0.05), material="metal")]),
        pivot("AileronL", (-2.6, 0, -0.45),
              [mesh("Mesh", "Box", (1.5, 0.06, 0.3), METAL, (0, 0, -0.15), material="metal")]),
        pivot("AileronR", (2.6, 0, -0.45),
              [mesh("Mesh", "Box", (1.5, 0.06, 0.3), METAL, (0, 0, -0.15), material="metal")]),
        pivot("Elevator", (0, 0.2, -2.15),
              [mesh("Mesh", "Box", (2.4, 0.06, 0.3), METAL, (0, 0, -0.15), material="metal")]),
        pivot("Rudder", (0, 0.6, -2.15),
              [mesh("Mesh", "Box", (0.06, 0.85, 0.3), red, (0, 0, -0.15), material="paint")]),
    ]
    base = "PlayerPlane/Model/Body/"
    set_component(plane, "PlaneParts", lambda old: {
        "type": "PlaneParts", "propeller": base + "Propeller", "leftAileron": base + "AileronL",
        "rightAileron": base + "AileronR", "elevator": base + "Elevator",
        "rudder": base + "Rudder"})


# ---- the files ---------------------------------------------------------------


def find(objects, name):
    for o in objects:
        if o["name"] == name:
            return o
    raise KeyError(name)


def set_component(obj, type_name, make):
    comps = obj.setdefault("components", [])
    for i, c in enumerate(comps):
        if c["type"] == type_name:
            comps[i] = make(c)
            return
    comps.append(make(None))


def player_figure(player, scene_prefix):
    """Replaces the player's model and puts the outfit pieces on its parts;
    returns the paths of the seven pieces."""
    children = [c for c in player["children"] if not c["name"].startswith("Clothes")]
    model = soldier(PLAYER_COLORS, clothes=[False] * 7)
    for i, c in enumerate(children):
        if c["name"] == "Model":
            children[i] = model
    player["children"] = children
    for comp in player["components"]:
        if comp["type"] == "Animator":
            comp["controller"] = player_controller(comp["controller"])
            comp["layerWeights"] = [1, 1, 1]
    paths = {}

    def walk(o, path):
        if o["name"].startswith("Clothes"):
            paths[int(o["name"][7:])] = path
        for ch in o.get("children", []):
            walk(ch, path + "/" + ch["name"])
    walk(model, scene_prefix + "/Model")
    return [paths[i] for i in range(7)]


def level_scene(rel):
    data, nl = load(rel)
    objs = data["objects"]
    player = find(objs, "Player")
    pieces = player_figure(player, "Player")
    for comp in find(objs, "GameController")["components"]:
        if comp["type"] == "GameManager":
            comp["Player_Clothes"] = pieces
    try:
        plane = find(objs, "PlayerPlane")
    except KeyError:
        plane = None
    level_enemies(objs)
    try:
        car_parts(find(objs, "PlayerCar"))
    except KeyError:
        pass
    if plane:
        plane_parts(plane)
        for i, ch in enumerate(plane["children"]):
            if ch["name"] == "Robot":
                plane["children"][i] = robot_model(ch)
            if ch["name"] == "Transformer":
                tr = transformer_model(ch)
                for comp in tr["components"]:
                    if comp["type"] == "Animator":
                        for s in comp["controller"]["states"]:
                            if s["name"] == "Rev":
                                s["motion"] = "PlaneToRobot"
                plane["children"][i] = tr
        for comp in plane["components"]:
            if comp["type"] == "Animator":
                comp["controller"] = player_controller(comp["controller"], robot=True)
    save(rel, data, nl)


def menu_soldier(obj, clothes):
    obj["children"] = [soldier(PLAYER_COLORS, clothes=clothes)]
    set_component(obj, "Animator", lambda old: idle_animator("SoldierIdle"))


def clothes_scene():
    rel = "scenes/ClothesSelection.json"
    data, nl = load(rel)
    objs = data["objects"]
    try:
        display = find(objs, "Soldier")
        where = {"position": display["position"], "rotation": display.get("rotation", [0, 0, 0])}
        objs.remove(display)
    except KeyError:
        where = None
    for outfit in find(objs, "Outfits")["children"]:
        stats = next(c for c in outfit["components"] if c["type"] == "ClothesStats")
        if where:
            outfit["position"] = where["position"]
            outfit["rotation"] = where["rotation"]
        menu_soldier(outfit, stats["clothes"][:7])
    save(rel, data, nl)


def main_menu():
    rel = "scenes/MainMenu.json"
    data, nl = load(rel)
    soldier_obj = find(data["objects"], "Soldier")
    menu_soldier(soldier_obj, [False] * 7)
    # Dressed from the store, in what the outfit screen stored last.
    paths = {}

    def walk(o, path):
        if o["name"].startswith("Clothes"):
            paths[int(o["name"][7:])] = path
        for ch in o.get("children", []):
            walk(ch, path + "/" + ch["name"])
    walk(soldier_obj, "Soldier")
    set_component(soldier_obj, "StoredOutfit",
                  lambda old: {"type": "StoredOutfit", "pieces": [paths[i] for i in range(7)]})
    save(rel, data, nl)


def enemy_figure(enemy):
    """An enemy soldier (the template's root or one standing in a level):
    its model becomes the figure holding its rifle, its animator plays the
    enemy's clips."""
    rifle = pivot("Rifle", (0.15, 0.25, 0.42),
                  [mesh("Mesh", "Box", (0.07, 0.12, 0.75), (0.1, 0.1, 0.1), (0, 0, 0),
                        material="metal"),
                   mesh("Stock", "Box", (0.06, 0.14, 0.2), (0.25, 0.16, 0.08), (0, -0.04, -0.42),
                        material="wood")],
                  rotation=(0, -14, 0))
    for i, ch in enumerate(enemy["children"]):
        if ch["name"] == "Model":
            enemy["children"][i] = soldier(ENEMY_COLORS, rifle=rifle)
    for comp in enemy["components"]:
        if comp["type"] == "Animator":
            comp["controller"] = enemy_controller(comp["controller"])


def level_enemies(objects):
    def walk(o):
        if any(c["type"] == "EnemyFireGrounded" for c in o.get("components", [])) and \
                any(c["name"] == "Model" for c in o.get("children", [])):
            enemy_figure(o)
            return
        for ch in o.get("children", []):
            walk(ch)
    for o in objects:
        walk(o)


def enemy_template():
    rel = "templates/GroundSoldier.json"
    data, nl = load(rel)
    enemy_figure(data)
    save(rel, data, nl)


def write_clips():
    folder = os.path.join(ASSETS, "anim")
    os.makedirs(folder, exist_ok=True)
    clips = {}
    clips.update(soldier_clips())
    clips.update(enemy_clips())
    clips.update(robot_clips())
    clips["PlaneToRobot"] = transform_clip()
    for name, c in clips.items():
        with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(c, indent=1) + "\n")


if __name__ == "__main__":
    write_clips()
    level_scene("scenes/GamePlay.json")
    level_scene("scenes/FreeKillMode.json")
    clothes_scene()
    main_menu()
    enemy_template()

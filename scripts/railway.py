#!/usr/bin/env python3
"""Writes the zoo train's content: the railway round the zoo with its
platform and shuttle pens (content/prefabs/zoo/railway.json) and chapter
three's train station with the ride (content/prefabs/ch3/train_station.json).
The loop's rails and the ride's track vertices come from one description of
the loop, so change them here and run it again, then put them in the house
style:

    scripts/railway.py && build/src/app/zooday format content/prefabs/ch3/train_station.json content/prefabs/zoo/railway.json
"""
import json, math, os
HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content", "prefabs")
S = "/Chapter3/Stations/Call_Doctor/Train_Task"
ST = (-24.0, 0.0, -110.5)           # the station's place in the zoo, at the gate plaza's west side
PX = ST[0] - 10                     # its platform reaches west of it, along the north side
HALT = (-30.0, 0.0, -316.5)         # where the ride lets the children off, below the crocodile pond
def r2(v): return round(v, 2)
def rt(): return {"class": "RectTransform"}
def rect(amin, amax, pos, size, pivot=None):
    f = {"anchorMin": amin, "anchorMax": amax, "anchoredPosition": pos, "sizeDelta": size}
    if pivot: f["pivot"] = pivot
    return {"class": "RectTransform", "fields": f}
def text_override(path, text, size=None):
    f = {"text": text}
    if size: f["fontSize"] = size
    return {path: {"components": [{"class": "Text", "fields": f}]}}
def box(pos, scale, colour, rot=None):
    p = {"shape": "box", "position": [r2(x) for x in pos], "scale": [r2(x) for x in scale], "colour": colour}
    if rot: p["rotation"] = [r2(x) for x in rot]
    return p
def shape(kind, pos, scale, colour, rot=None):
    p = box(pos, scale, colour, rot); p["shape"] = kind; return p
def model(parts): return {"class": "MeshRenderer", "fields": {"model": {"kind": "model", "parts": parts}}}

# ---- the loop round the zoo --------------------------------------------
X0, X1, Z0, Z1, R = -124.5, 124.5, -323.5, -104.5, 14.0
def _dense():
    """The loop as close points, clockwise seen from above, from 20 m before
    the station on the north side heading east: past the gate, round the
    east, south and west sides, and along the north side to the station."""
    pts = []
    def line(a, b):
        n = max(2, int(math.dist(a, b) / 0.05))
        pts.extend((a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n) for k in range(n))
    def arc(c, a0, a1):
        n = max(2, int(abs(a1 - a0) * math.pi / 180 * R / 0.05))
        for k in range(n):
            a = math.radians(a0 + (a1 - a0) * k / n)
            pts.append((c[0] + R * math.cos(a), c[1] + R * math.sin(a)))
    line((ST[0] - 20, Z1), (X1 - R, Z1))
    arc((X1 - R, Z1 - R), 90, 0)
    line((X1, Z1 - R), (X1, Z0 + R))
    arc((X1 - R, Z0 + R), 0, -90)
    line((X1 - R, Z0), (X0 + R, Z0))
    arc((X0 + R, Z0 + R), -90, -180)
    line((X0, Z0 + R), (X0, Z1 - R))
    arc((X0 + R, Z1 - R), 180, 90)
    line((X0 + R, Z1), (ST[0] - 20, Z1))
    return pts
DENSE = _dense()
CUM = [0.0]
for a, b in zip(DENSE, DENSE[1:] + DENSE[:1]):
    CUM.append(CUM[-1] + math.dist(a, b))
TOTAL = CUM[-1]
import bisect
def loop_point(s):
    s %= TOTAL
    i = bisect.bisect_right(CUM, s) - 1
    a, b = DENSE[i], DENSE[(i + 1) % len(DENSE)]
    seg = CUM[i + 1] - CUM[i]
    t = (s - CUM[i]) / seg if seg else 0
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t), TOTAL

P = round(TOTAL / 2.0)        # vertices round the loop, about 2 m apart
STEP = TOTAL / P
loop = [loop_point(i * STEP)[0] for i in range(P)]
# The follower turns back to waypoint 2 once it reaches the last 20: the
# vertex list runs 20 past a whole turn, so that jump lands where it stands.
verts = [loop[i % P] for i in range(P + 20)]
track_vertices = [[r2(x), 0.0, r2(z)] for (x, z) in verts]

def heading(i):
    a, b = loop[(i - 1) % P], loop[(i + 1) % P]
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))   # yaw about y, 0 = +z

def rails_objects(name, pts, closed):
    """Ballast, sleepers and two rails along pts (x, z): one sleeper a point,
    and one long piece of ballast and rail for each straight run."""
    n = len(pts)
    segs = [(pts[i], pts[(i + 1) % n]) for i in range(n if closed else n - 1)]
    yaw_of = lambda a, b: math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
    runs = []                       # [start, end, yaw]: straight stretches
    for a, b in segs:
        y = yaw_of(a, b)
        if runs and abs(((runs[-1][2] - y) + 180) % 360 - 180) < 0.05 and runs[-1][1] == a:
            runs[-1][1] = b
        else:
            runs.append([a, b, y])
    ballast, rails, sleepers = [], [], []
    for a, b, yaw in runs:
        mx, mz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
        L = math.dist(a, b)
        ballast.append(box([mx, 0.05, mz], [2.8, 0.06, L + 0.3], "#b8ab92", [0, yaw, 0]))
        c, s_ = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        for side in (-0.62, 0.62):
            rails.append(box([mx + side * c, 0.2, mz - side * s_], [0.12, 0.12, L + 0.08], "#9aa3ad", [0, yaw, 0]))
    for i, p in enumerate(pts):
        a, b = pts[i - 1] if (closed or i) else pts[0], pts[(i + 1) % n] if (closed or i + 1 < n) else pts[-1]
        sleepers.append(box([p[0], 0.11, p[1]], [2.2, 0.1, 0.32], "#7b5434", [0, yaw_of(a, b), 0]))
    return [{"name": f"{name}_Bed", "components": [model(ballast + sleepers)]},
            {"name": f"{name}_Steel", "components": [model(rails)]}]

def dump(obj, path):
    """Indented JSON with each primitive and each point on a line of its own."""
    def flat(v): return isinstance(v, dict) and "shape" in v or isinstance(v, list) and all(isinstance(x, (int, float)) for x in v)
    def w(v, ind):
        pad = " " * ind
        if flat(v) or not isinstance(v, (dict, list)) or not v:
            return json.dumps(v, ensure_ascii=False)
        if isinstance(v, list):
            return "[\n" + ",\n".join(pad + " " + w(x, ind + 1) for x in v) + "\n" + pad + "]"
        return "{\n" + ",\n".join(pad + " " + json.dumps(k) + ": " + w(x, ind + 1) for k, x in v.items()) + "\n" + pad + "}"
    open(path, "w").write(w(obj, 0) + "\n")

# ---- models ----------------------------------------------------------------
def wheel_parts(xs, zs, y, radius, colour, hub="#c62828"):
    out = []
    for x in xs:
        for z in zs:
            out.append(shape("cylinder", [x, y, z], [radius * 2, 0.18, radius * 2], colour, [0, 0, 90]))
            out.append(shape("cylinder", [x + (0.1 if x > 0 else -0.1), y, z], [radius * 0.8, 0.06, radius * 0.8], hub, [0, 0, 90]))
    return out

def engine_parts(body="#e53935", cab="#1e88e5", trim="#ffd23f"):
    p = []
    p.append(box([0, 0.62, 0], [2.0, 0.3, 4.5], "#37474f"))                      # chassis
    p.append(shape("cylinder", [0, 1.5, 0.75], [1.45, 2.7, 1.45], body, [90, 0, 0]))  # boiler
    p.append(shape("cylinder", [0, 1.5, 2.12], [1.2, 0.08, 1.2], "#263238", [90, 0, 0]))
    p.append(shape("sphere", [0, 1.55, 2.18], [0.34, 0.34, 0.2], "#fff59d"))       # lamp
    for zc in (1.25, 0.2):
        p.append(shape("cylinder", [0, 1.5, zc], [1.5, 0.1, 1.5], trim, [90, 0, 0]))  # bands
    p.append(shape("cylinder", [0, 2.65, 1.45], [0.5, 1.1, 0.5], "#212121"))        # chimney
    p.append(shape("cylinder", [0, 3.25, 1.45], [0.78, 0.22, 0.78], "#212121"))
    p.append(shape("sphere", [0, 2.3, 0.35], [0.62, 0.55, 0.62], trim))             # dome
    p.append(box([0, 0.45, 2.45], [1.9, 0.45, 0.3], trim, [30, 0, 0]))             # cowcatcher
    # the open cab at the back
    p.append(box([0, 1.25, -0.65], [1.95, 1.3, 0.12], cab))
    for x in (-0.95, 0.95):
        p.append(box([x, 1.15, -1.45], [0.1, 0.75, 1.6], cab))
        for z in (-0.7, -2.2):
            p.append(box([x, 2.2, z], [0.12, 1.4, 0.12], cab))
    p.append(box([0, 3.0, -1.45], [2.3, 0.16, 1.9], trim))                         # roof
    p.append(box([0, 0.85, -2.25], [2.0, 0.1, 0.12], trim))
    p += wheel_parts([-1.02, 1.02], [1.5, 0.25], 0.5, 0.42, trim)
    p += wheel_parts([-1.02, 1.02], [-1.45], 0.55, 0.5, trim)
    return p

def coach_parts(body, roof="#ffffff", trim="#ffd23f"):
    p = []
    p.append(box([0, 0.6, 0], [1.9, 0.28, 3.9], "#37474f"))
    p.append(box([0, 1.1, 0], [1.95, 0.72, 3.7], body))                            # low open sides
    p.append(box([0, 1.5, 0], [2.0, 0.08, 3.75], trim))
    p.append(box([0, 0.95, 0], [1.5, 0.5, 3.4], "#5d4037"))                        # floor and benches
    for x in (-0.95, 0.95):
        for z in (-1.7, 1.7):
            p.append(box([x, 2.15, z], [0.1, 1.3, 0.1], "#eeeeee"))
    p.append(box([0, 2.85, 0], [2.25, 0.14, 4.0], roof))                           # canopy
    p.append(box([0, 2.95, 0], [1.6, 0.1, 3.6], body))
    p.append(box([0, 0.6, 2.1], [0.3, 0.2, 0.4], "#263238"))                       # coupling
    p += wheel_parts([-1.0, 1.0], [1.3, -1.3], 0.45, 0.38, trim)
    return p

def figure(prefab, name, pos, rot=0, scale=None, active=True, anim=None, clothes=None):
    o = {"prefab": prefab, "name": name, "position": pos, "rotation": [0, rot, 0]}
    if not active: o["active"] = False
    if scale: o["scale"] = scale
    if anim: o["components"] = [{"class": "Animator", "fields": {"controller": anim}}]
    if clothes:
        o["overrides"] = {"Rig/Clothes": {"components": [{"class": "MeshRenderer", "fields": {"materials": [clothes]}}]}}
    return o

# ---- the station prefab ------------------------------------------------------
def local(x, y, z): return [r2(x - ST[0]), r2(y - ST[1]), r2(z - ST[2])]

# the guide trail from the cure station to the platform, along the walkways
route = [(-8.5, -148.5), (-8.0, -128.5), (-11.5, -124.0), (-13.0, -117.5), (-18.5, -112.5), (ST[0] + 3.5, -111.0)]
# laid along the route's corners by Trail_Path when the scene is compiled
trail = {"name": "Trail", "components": [{"class": "Trail"},
                                         {"class": "Trail_Path", "fields": {"Spacing": 2.501, "Waypoints": [
                                             local(x, 0.07, z) for (x, z) in route]}}]}

def arrow(name, who):
    # the rig keeps right over the child; the arrow on it turns to the station
    return {"name": name, "active": False, "position": local(-8.5, 2.9, -146.0),
            "components": [{"class": "FollowCamera", "fields": {"target": who, "offset": [0, 2.6, 0], "lookOffset": [0, 1.2, 0.05],
                                                                "smoothing": 0, "followHeading": False}}],
            "children": [{"name": "Arrow", "scale": 1.6,
                          "components": [{"class": "MeshRenderer", "fields": {"model": "models/city/arrow"}},
                                         {"class": "Pointer", "fields": {"target": S}}]}]}

guide = {"name": "Guide", "components": [{"class": "Actors_Manager", "fields": {"Girls": "./Girl_Arrow", "Boys": "./Boy_Arrow"}}],
         "children": [arrow("Girl_Arrow", "/Chapter3/Gameplay/Girls/Girl"), arrow("Boy_Arrow", "/Chapter3/Gameplay/Boys/Boy")]}

def subtitle(name, speaker, line):
    o = {"prefab": "ui/subtitle", "name": name, "overrides": {}}
    o["overrides"].update(text_override("Speaker", speaker))
    o["overrides"].update(text_override("Line", line))
    return o

def button(name, label, sprite, rt_, op_bind, size=40, active=True, extra=None):
    comps = [rt_, {"class": "Image", "fields": {"sprite": sprite}}]
    if op_bind is not None: comps.append({"class": "Button", "fields": op_bind})
    o = {"prefab": "ui/button", "name": name, "components": comps, "overrides": text_override("Label", label, size)}
    if not active: o["active"] = False
    if extra: o["children"] = extra
    return o

def bind(op, target=S, cls="Train_Ride"):
    return {"target": target, "component": cls, "operation": op}

CIRCLE = lambda c: {"kind": "sprite", "width": 128, "height": 128, "shape": "circle", "colour": c, "background": "#00000000"}
ROUNDED = lambda c: {"kind": "sprite", "width": 128, "height": 64, "shape": "rounded_rect", "radius": 0.5, "colour": c, "background": "#00000000"}
def icon(name, c="#ffffff"):
    return {"kind": "sprite", "width": 64, "height": 64, "shape": "icon", "icon": name, "colour": c, "background": "#00000000"}

MGR = S + "/Ride/Controls"
def hold_button(name, label, colour, op, ico, pos):
    # held: down starts the change, up (on any of the three) stops it
    return {"name": name,
            "components": [rect([1, 1], [1, 1], pos, [150, 150], [1, 1]),
                           {"class": "Image", "fields": {"sprite": CIRCLE(colour)}},
                           {"class": "Button", "fields": {"onDown": [bind(op, MGR, "TrainManager")],
                                                          "onUp": [bind("onPointerUp", MGR, "TrainManager")]}}],
            "children": [
                {"name": "Icon", "components": [rect([0.5, 0], [0.5, 0], [0, 18], [64, 64], [0.5, 0]),
                                                {"class": "Image", "fields": {"sprite": icon(ico), "raycastTarget": False}}]},
                {"name": "Label", "components": [rect([0, 1], [1, 1], [0, -22], [0, 40], [0.5, 1]),
                                                 {"class": "Text", "fields": {"text": label, "fontSize": 30, "color": "#ffffff", "alignment": "Center"}}]}]}

def bar(name, label, op, pos, value=0):
    return {"name": name,
            "components": [rect([0, 1], [0, 1], pos, [360, 56], [0, 1]),
                           {"class": "Image", "fields": {"sprite": ROUNDED("#00000088")}},
                           {"class": "Scrollbar", "fields": {"size": 0.22, "value": value, "handleColor": "#ffd23f",
                                                             "onValueChanged": [bind(op, MGR, "TrainManager")]}}],
            "children": [{"name": "Label", "components": [rect([0, 0], [1, 0], [0, -4], [0, 40], [0.5, 1]),
                                                          {"class": "Text", "fields": {"text": label, "fontSize": 30, "color": "#ffffff", "alignment": "Left"}}]}]}

# the train the player drives, lined up at the platform facing east
def on_loop(s_back):
    """Position and yaw a distance s_back behind waypoint 10's vertex."""
    s = 10 * STEP - s_back
    (x, z), _ = loop_point(s)
    (x2, z2), _ = loop_point(s + 0.5)
    return [r2(x), 0.0, r2(z)], r2(math.degrees(math.atan2(x2 - x, z2 - z)))

def ride_car(name, s_back, parts, children=None):
    pos, yaw = on_loop(s_back)
    o = {"name": name, "position": pos, "rotation": [0, yaw, 0],
         "components": [model(parts), {"class": "PathFollower"}]}
    if children: o["children"] = children
    return o

cab_rider = {"name": "Cab_Rider", "active": False, "position": [0, 0.75, -1.45],
             "components": [{"class": "Actors_Manager", "fields": {"Girls": "./Girl", "Boys": "./Boy"}}],
             "children": [figure("ch1/girl", "Girl", [0, 0, 0], 0, active=False, anim="animators/ch1/child_ride",
                                 clothes="materials/ch1/outfit_girl"),
                          figure("ch1/boy", "Boy", [0, 0, 0], 0, active=False, anim="animators/ch1/child_ride",
                                 clothes="materials/ch1/outfit_boy")]}
engine = ride_car("Engine", 3.0, engine_parts(), [cab_rider])
ride_cam = {"name": "Ride_Cam", "position": local(ST[0] + 2, 6, Z1 - 8.5),
            "components": [{"class": "Camera", "fields": {"fov": 55, "depth": 2, "clear_colour": "#9ed8ff", "far": 300}},
                           {"class": "FollowCamera", "fields": {"target": S + "/Ride/Train/Engine", "offset": [8.5, 6, 5],
                                                                "lookOffset": [0, 1, -2.5], "smoothing": 3, "followHeading": True}}]}
coach1 = ride_car("Coach_1", 8.2, coach_parts("#43a047"), [
    # Leo and Mia in their own clothes, as they walk the zoo
    figure("ch1/boy", "Friend_Boy", [0, 0.75, 0.9], 0, anim="animators/ch1/child_ride",
           clothes="materials/ch3/friend_red"),
    figure("ch1/girl", "Friend_Girl", [0, 0.75, -0.9], 0, anim="animators/ch1/child_ride",
           clothes="materials/ch3/friend_purple")])
coach2 = ride_car("Coach_2", 12.9, coach_parts("#fb8c00", "#fff3e0"))

ride = {"name": "Ride", "active": False, "children": [
    {"name": "Track", "position": local(0, 0, 0),
     "_": "the waypoints are this model's vertices in world coordinates: the object sits at the world's origin",
     "components": [{"class": "MeshRenderer", "fields": {"model": {"kind": "model", "vertices": track_vertices}}},
                    {"class": "FollowVertMid", "fields": {"TrainSpeed": 0}}]},
    {"name": "Train", "position": local(0, 0, 0), "children": [engine, coach1, coach2, ride_cam]},
    {"name": "Controls", "components": [
        {"class": "Canvas", "fields": {"sortOrder": 3}},
        {"class": "AudioSource", "fields": {"clip": "sounds/train/engine", "loop": True, "playOnAwake": True, "pitch": 0}},
        {"class": "TrainManager"}],
     "children": [
        hold_button("Faster", "Faster", "#43a047", "SpeedUp", "arrow_up", [-40, -230]),
        hold_button("Slower", "Slower", "#1e88e5", "SpeedDown", "arrow_down", [-200, -40]),
        hold_button("Brake", "Stop", "#e53935", "Stop", "cross", [-40, -40]),
        bar("Speed_Bar", "Speed", "SpeedChangeScrollBar", [40, -110]),
        bar("Look_Bar", "Camera", "CamChangeScrollBar", [40, -230]),
        button("All_Done", "All done", "sprites/ch1/button_orange", rect([1, 0], [1, 0], [-40, 40], [260, 96], [1, 0]),
               {"onClick": [bind("End_Ride_Function")]}, active=False),
     ]},
    # where the children stand after the ride, on the halt's step facing the pond
    {"name": "Stop", "position": local(HALT[0], 0.05, HALT[2]), "rotation": [0, 0, 0],
     "components": [{"class": "Ride_Stop", "fields": {"riders": ["/Chapter3/Gameplay/Girls/Girl", "/Chapter3/Gameplay/Boys/Boy"]}}]},
]}

more = {"prefab": "ui/screen", "name": "More_Time",
        "children": [
            button("More", "More time!", "sprites/ch1/button_green", rect([0.5, 0.5], [0.5, 0.5], [-150, 150], [280, 100]),
                   {"onClick": [bind("Earn_Time")]}),
            button("Get_Off", "Get off", "sprites/ch1/button_orange", rect([0.5, 0.5], [0.5, 0.5], [150, 150], [280, 100]),
                   {"onClick": [bind("End_Ride_Function")]})],
        "overrides": {**text_override("Ribbon/Label", "Toot toot!"),
                      **text_override("Message", "Drive a little longer, or get off here?")}}

hud = {"name": "HUD", "components": [{"class": "Canvas", "fields": {"sortOrder": 2}}], "children": [
    {"name": "Subtitles", "components": [rect([0, 0], [1, 1], [0, 0], [0, 0])], "children": [
        subtitle("Ride_1", "You", "Hello! Is this the zoo train? Can we have a ride?"),
        subtitle("Ride_2", "Driver", "All aboard! Hold the green button to go!")]},
    {"prefab": "ui/prompt", "name": "Prompt_Train",
     "components": [{"class": "Button", "fields": {"onClick": [bind("Interact_Functions")]}}],
     "overrides": text_override("Label", "Drive")}]}

fade = {"prefab": "ui/fade", "name": "Fade", "active": True,
        "components": [{"class": "Image", "enabled": False},
                       {"class": "Animator", "fields": {"controller": "animators/ch3/fade_clear"}}]}

DRIVER = "/Zoo/Railway/Station/Driver"

station = {
    "prefab": "ch1/station",
    "name": "Train_Task",
    "_": "The zoo train: the talk with the driver on the platform, then the player drives the train round the zoo. Written by scripts/railway.py: change it there.",
    "components": [{"class": "AudioSource", "fields": {"clip": "sounds/train/whistle", "playOnAwake": False, "spatial": True, "minDistance": 6, "maxDistance": 60}},
                   {"class": "Train_Ride", "fields": {
        "InteractButton": S + "/HUD/Prompt_Train",
        "Gameplay": "/Chapter3/Gameplay",
        "TrainRide": S + "/Ride",
        "Task9": "/Chapter3/HUD/Tasks/Obj_Train",
        "Exit_Button": S + "/More_Time/Get_Off",
        "Task10": "/Chapter3/Stations/Crocodile_Pond/Crocodile_Station",
        "Actors": "/Chapter3/Actors",
        "fading": S + "/Fade",
        "dummyBoy": DRIVER,
        "dummygirl": DRIVER,
        "Boy": "/Chapter3/Gameplay/Boys/Boy",
        "Girl": "/Chapter3/Gameplay/Girls/Girl",
        "RideSubtitle1": S + "/HUD/Subtitles/Ride_1",
        "RideSubtitle2": S + "/HUD/Subtitles/Ride_2",
        "Controls": "/Chapter3/Gameplay/Controls_Canvas/Controls",
        "Boy2": DRIVER,
        "Girl2": DRIVER,
        "Follow_friends": "/Chapter3/Stations/Crocodile_Pond/Friends_Walk",
        "trainActors": S + "/Ride/Train/Engine/Cab_Rider",
        "MoreTime": S + "/More_Time",
        "endbtn": S + "/Ride/Controls/All_Done",
        "ContinueBtn": S + "/More_Time/More"}}],
    "overrides": {
        "Beacon": {"position": [0, 0, 0],
                   "_": "the beacon's light bobs on a child, so the trail and the arrows it carries stand still; all of them go when the talk starts",
                   "components": [{"class": "MeshRenderer", "enabled": False}, {"class": "Animator", "enabled": False}],
                   "children": [
                       {"name": "Light", "position": [0, 2.2, 0], "components": [
                           {"class": "MeshRenderer", "fields": {"model": "models/ch1/beacon"}},
                           {"class": "Animator", "fields": {"controller": "animators/ch1/beacon"}}]},
                       trail, guide]}},
    "children": [hud, more, fade, ride],
}
prefab = station                 # a variant of the shared station

# ---- the zoo's railway ---------------------------------------------------------
def platform(cx, track_z, side, hut=True, step_dx=0, shelter_dx=8):
    """A platform along a straight of the loop at track_z, centred at x = cx,
    on the side of the track given by side (+1: to the north, -1: south)."""
    def at(dx, y, dz): return [cx + dx, y, track_z + side * dz]
    parts = [box(at(0, 0.08, 3.25), [24, 0.16, 3.5], "#cfd8dc"),
             box(at(0, 0.17, 1.8), [24, 0.03, 0.3], "#ffd23f"),
             box(at(step_dx, 0.06, 5.3), [8, 0.12, 0.9], "#b0bec5")]      # step up from the grass
    # the shelter
    for dx in (shelter_dx - 2.5, shelter_dx + 2.5):
        for dz in (4.5, 2.4):
            parts.append(shape("cylinder", at(dx, 1.45, dz), [0.16, 2.6, 0.16], "#8d6e63"))
    parts.append(box(at(shelter_dx, 2.85, 3.45), [6.4, 0.2, 3.2], "#e53935"))
    parts.append(box(at(shelter_dx, 3.05, 3.45), [5.8, 0.2, 2.6], "#ffffff"))
    parts.append(box(at(shelter_dx, 0.6, 4.4), [3.6, 0.12, 0.6], "#8d6e63"))       # bench
    parts.append(box(at(shelter_dx, 0.32, 4.4), [0.2, 0.45, 0.45], "#6d4c41"))
    if hut:                      # the little ticket hut, its window away from the track
        parts.append(box(at(-8.5, 1.25, 3.8), [2.4, 2.2, 1.8], "#fff3e0"))
        parts.append(box(at(-8.5, 2.5, 3.8), [2.8, 0.3, 2.2], "#1e88e5"))
        parts.append(box(at(-8.5, 1.4, 4.71), [1.2, 0.7, 0.04], "#81d4fa"))
    return parts

def facing(side, yaw):           # a yaw written for a platform north of its track
    return yaw if side > 0 else 180 - yaw

def sign(name, text, cx, track_z, side):
    return {"prefab": "zoo/sign", "name": name, "position": [cx - 4, 0.16, r2(track_z + side * 3.4)],
            "rotation": [0, facing(side, -40), 0],
            "overrides": {"Board": {"components": [{"class": "MeshRenderer", "fields": {"model": {"kind": "model", "parts": [
                box([0, 0, 0], [2.4, 1.0, 0.12], "#1e88e5"), box([0, 0, -0.01], [2.6, 1.2, 0.1], "#ffffff")]}}}]},
                "Label": {"components": [{"class": "TextMesh", "fields": {"text": text}}]}}}

driver = {"prefab": "people/person", "name": "Driver", "position": [ST[0] - 2.0, 0.16, Z1 - 4.0], "rotation": [0, facing(-1, -20), 0],
          "components": [{"class": "FigureLook", "fields": {"seed": 302, "tops": ["#1e5fa8"], "trims": ["#ffffff"],
                                                           "bodies": ["models/people/shirt"],
                                                           "heads": ["models/people/head_short", "models/people/head_bald",
                                                                     "models/people/head_curly"]}},
                         {"class": "Animator", "fields": {"controller": "animators/ch3/keeper"}}],
          "overrides": {"Rig/Head": {"children": [{"name": "Cap", "components": [model([
              shape("cylinder", [0, 0.2, 0], [0.34, 0.14, 0.34], "#1e88e5"),
              shape("cylinder", [0, 0.14, 0.08], [0.36, 0.03, 0.42], "#1565c0")])]}]}}}

# the little shuttle trains: each runs to a buffer, waits, and runs back
def shuttle(name, origin, yaw, length, colours, seconds):
    half = 4.9                   # the trigger's half length along the train
    zA = -length / 2 + half - 0.3
    zB = length / 2 - half + 0.3
    track = [(0.0, z) for z in [(-length / 2 - 1) + k * 2.0 for k in range(int(length / 2) + 2)]]
    rails = rails_objects("Rails", track, False)
    buffers = []
    for end, z in (("Buffer_A", -length / 2 - 0.2), ("Buffer_B", length / 2 + 0.2)):
        face = 1 if z > 0 else -1
        buffers.append({"name": end, "tag": "Front", "position": [0, 0, r2(z)],
                        "components": [model([box([0, 0.55, face * 0.2], [2.2, 1.1, 0.4], "#e53935"),
                                              box([0, 0.95, face * 0.2], [2.25, 0.25, 0.42], "#ffffff"),
                                              shape("cylinder", [-0.6, 0.7, -face * 0.1], [0.3, 0.4, 0.3], "#212121", [90, 0, 0]),
                                              shape("cylinder", [0.6, 0.7, -face * 0.1], [0.3, 0.4, 0.3], "#212121", [90, 0, 0])]),
                                       {"class": "BoxCollider", "fields": {"size": [2.2, 1.1, 0.4], "center": [0, 0.55, face * 0.2]}}]})
    train = {"name": "Train", "position": [0, 0, 0],
             "components": [
                 {"class": "Animator", "fields": {"controller": {
                     "kind": "animator",
                     "parameters": [{"name": "New Float", "type": "float", "default": 1}],
                     "default": "Start",
                     "states": [{"name": "Start"},
                                {"name": "Take 001", "speed_param": "New Float",
                                 "clip": {"length": seconds, "loop": False, "tracks": [
                                     {"path": "", "property": "position.z", "keys": [[0, r2(zA)], [seconds, r2(zB)]]}]}}],
                     "transitions": [{"from": "Start", "to": "Take 001", "exit_time": 1.0, "offset": 0.5}]}}},
                 {"class": "BoxCollider", "fields": {"isTrigger": True, "size": [1.6, 1.6, half * 2], "center": [0, 1.2, 0]}},
                 {"class": "TrainCollider", "fields": {"Train": "."}}],
             "children": [
                 {"name": "Engine", "position": [0, 0, 2.4], "scale": 0.8, "components": [model(engine_parts(*colours[0]))]},
                 {"name": "Coach", "position": [0, 0, -2.3], "scale": 0.8, "components": [model(coach_parts(*colours[1]))]}]}
    fence_len = length + 6
    fence = []
    for fname, pos, rot, size in (("Fence_W", [-3.2, 0, 0], 90, fence_len), ("Fence_E", [3.2, 0, 0], 90, fence_len),
                                  ("Fence_N", [0, 0, -fence_len / 2], 0, 6.4), ("Fence_S", [0, 0, fence_len / 2], 0, 6.4)):
        parts = [box([0, 0.45, 0], [size, 0.1, 0.08], "#8d6e63"), box([0, 0.85, 0], [size, 0.1, 0.08], "#8d6e63")]
        k = int(size // 2)
        for i in range(k + 1):
            parts.append(box([-size / 2 + i * size / k, 0.5, 0], [0.12, 1.0, 0.12], "#6d4c41"))
        fence.append({"name": fname, "position": [r2(v) for v in pos], "rotation": [0, rot, 0],
                      "components": [model(parts), {"class": "BoxCollider", "fields": {"size": [r2(size), 1.0, 0.2], "center": [0, 0.5, 0]}}]})
    return {"name": name, "position": origin, "rotation": [0, yaw, 0],
            "children": rails + buffers + [train] + fence}

railway = {
    "name": "Railway",
    "_": "The zoo train's loop round the zoo (x = +-124.5, z = -104.5 to -323.5, level with the plaza at the gate), its station beside the gate plaza where the ride starts, the halt below the crocodile pond where it lets the children off, and two little shuttle trains in their pens. Written by scripts/railway.py: change it there.",
    "children": [
        {"name": "Loop", "children": rails_objects("Rails", loop, True)},
        {"name": "Station", "children": [
            {"name": "Platform", "components": [model(platform(PX, Z1, -1, step_dx=6, shelter_dx=1.5))]},
            sign("Sign", "Zoo Train", PX, Z1, -1), driver]},
        {"name": "Halt", "children": [
            {"name": "Platform", "components": [model(platform(HALT[0], Z0, 1, hut=False, shelter_dx=-7))]},
            sign("Sign", "Crocodiles", HALT[0], Z0, 1)]},
        shuttle("Shuttle_East", [110, 0, -195], 0, 40, [("#8e24aa", "#43a047", "#ffd23f"), ("#ffd23f", "#8e24aa")], 12),
        shuttle("Shuttle_West", [-100, 0, -270], 0, 36, [("#43a047", "#e53935", "#ffffff"), ("#1e88e5", "#ffffff")], 10),
    ]}

dump(prefab, os.path.join(CONTENT, "ch3", "train_station.json"))
dump(railway, os.path.join(CONTENT, "zoo", "railway.json"))
print(f"railway: a loop of {TOTAL:.0f} m, {len(track_vertices)} track vertices, {len(route)} trail waypoints")

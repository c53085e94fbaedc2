#!/usr/bin/env bash
# Regenerates docs/screenshots/ from real windowed runs of the game under a
# virtual X server (Xvfb). Each run plays a script; its "key F12" lines write
# screenshots into the run's data folder, which are then named in order.
# A run that stops early (the content does not reach that point yet) keeps
# the pictures it took and names the ones it could not take.
#
#   scripts/screenshots.sh ZOODAY_BIN [OUT_DIR]
#
# RUNS="chapter3 chapter4" takes only those runs (by the names after "shoot").
set -uo pipefail

bin=${1:?usage: scripts/screenshots.sh ZOODAY_BIN [OUT_DIR]}
here=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$here/docs/screenshots}
[ -x "$bin" ] || { echo "screenshots: $bin is not an executable" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run not found (apt-get install xvfb xauth)" >&2; exit 1; }
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# An ad network with nothing to show, for runs whose presses an ad card would cover.
noads=$tmp/noads.json
echo '{"formats":{"all":{"fill":0}}}' > "$noads"

missing=()
taken=()

# shoot NAME "SHOT1 SHOT2 ..." MAX_SECONDS SCRIPT_TEXT [zooday args...]
shoot() {
  local run=$1 names=($2) max=$3 script=$4
  shift 4
  if [ -n "${RUNS:-}" ] && [[ " $RUNS " != *" $run "* ]]; then return; fi
  local dir=$tmp/$run
  mkdir -p "$dir/data"
  printf '%s\n' "$script" > "$dir/script.zds"
  xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" \
    "$bin" --data-dir "$dir/data" --script "$dir/script.zds" --events "$dir/events.jsonl" \
    --max-time "$max" "$@" > "$dir/stdout.txt" 2> "$dir/stderr.txt"
  local code=$?
  # The F12 pictures in the order they were written.
  local shots=()
  while IFS= read -r f; do shots+=("$f"); done < <(ls -tr "$dir"/data/screenshot-*.png 2>/dev/null)
  # A picture counts when the line after its "key F12" (the proof) ran: the
  # run stopped neither at nor before it.
  local failed=0
  if [ "$code" -ne 0 ]; then
    failed=$(grep -o -m1 'script line [0-9]*' "$dir/stderr.txt" | grep -o '[0-9]*$')
    failed=${failed:-1}
  fi
  local f12_lines=($(grep -n '^key F12$' "$dir/script.zds" | cut -d: -f1))
  local i
  for i in "${!names[@]}"; do
    local proven=1
    if [ "$failed" -gt 0 ] && { [ "$i" -ge "${#f12_lines[@]}" ] || [ $((f12_lines[i] + 1)) -ge "$failed" ]; }; then
      proven=0
    fi
    if [ "$proven" -eq 1 ] && [ "$i" -lt "${#shots[@]}" ]; then
      cp "${shots[$i]}" "$out/${names[$i]}.png"
      taken+=("${names[$i]}")
    else
      missing+=("${names[$i]}")
    fi
  done
  if [ "$code" -ne 0 ]; then
    echo "screenshots: the $run run stopped (exit $code): $(grep -m1 'zooday:' "$dir/stderr.txt")" >&2
  fi
}

# as_frames STEP NAME...: the e2e scripts tests/e2e/scripts/NAME.zds one after
# another, each wait as frames of STEP seconds (the story keeps its timing on
# a slow machine) and without their quit lines.
as_frames() {
  local step=$1 name
  shift
  for name in "$@"; do
    awk -v s="$step" '/^wait /{print "dt " s "x" int($2 / s + 0.999999); next} /^quit$/{next} {print}' \
      "$here/tests/e2e/scripts/$name.zds"
  done
}

# The main menu once the start-up rating dialog is answered, then the
# interstitial that Play asks for (closed once its close button shows), and
# Play's loading bar handing over to the mode selection.
shoot menu "main_menu interstitial_card mode_selection" 25 "
wait 8.6
press /RatingDialog/Modal/Panel/Later
wait 1.5
key F12
press /Canvas/MainPanel/Play
wait 3.2
key F12
press /AdNet/Card/Panel/Close
wait 5
key F12
quit"

# The ad test panel of the development scene with a top banner up.
shoot dev "ad_test_panel" 10 "
wait 0.8
choose /AdTestPanel/Panel/Banners/List 1
wait 0.3
press /AdTestPanel/Panel/Individual/List
wait 0.8
key F12
press /AdTestPanel/Panel/Individual/List
quit" --scene Dev_Tools

# Chapter one from its opening: the character selection after the opening
# cutscene, the first station's prompt and subtitle, and the task-complete
# screen that ends it. The press after each picture proves the picture shows
# what it is named after: the run stops there when it does not.
shoot chapter1 "character_selection station_prompt station_subtitle task_complete" 100 "
store Level 1
wait 16
key F12
press @Target.Select_Button
wait 19
enter #Mom_Subtitles
wait 1.5
key F12
press @Mom_Subtitles.Interact_Function
wait 5
key F12
wait 22.5
key F12
press @Ui_Manager.ContinueGame
quit" --scene Main_Gameplay

# Chapter two: the ride's first view on the drive, the ride down the front
# street and along Zoo Road past the park, then the ticket booth at the zoo
# gate while the seller talks.
shoot chapter2 "ride_start ride_street ride ticket_booth" 80 "
store Level 2
store Player 1
wait 8.2
key F12
axis Vertical 1
wait 1.9
axis Horizontal -1
wait 1.05
axis Horizontal 0
wait 2.2
key F12
enter /City_Life/Crowd_Switch
axis Horizontal 1
wait 1.4
axis Horizontal 0
wait 1.5
key F12
axis Vertical 0
enter /Chapter2/Stations/Ride_End
wait 2
enter #Buy_Tickets
wait 1
press @Buy_Tickets.Interact_Functions
wait 6.5
key F12
wait 0.5
quit" --scene Main_Gameplay

# Chapter three at the zoo: the gate plaza after the arrival, the stags from
# their viewpoint, the cheetah's cage view while it eats, the elephant ride,
# and the gorilla eating the thrown fruit.
shoot chapter3 "zoo_plaza stags_view cage_view elephant_ride gorilla_eating" 150 "
store Level 3
store Player 1
wait 1
press @EndTimeline.Skip
wait 7.5
key F12
enter /Chapter3/Stations/Stags_View
frames 2
press @Visit_Stags.Interact_Function
wait 3.5
key F12
wait 2
press @Visit_Stags.Exit_View_Function
wait 1
press @Ui_Manager.ContinueGame
enter /Chapter3/Stations/Cheetah_View
frames 2
press @Zoo_Task1.Interact_Functions
wait 3.5
key F12
wait 2
press @Zoo_Task1.Exit_View_Function
wait 1
press @Ui_Manager.ContinueGame
enter /Chapter3/Stations/Elephant_Task
wait 11.5
press @Elephant_Ride.Interact_Functions
wait 4
key F12
wait 1.5
press @Elephant_Ride.End_Ride_Function
wait 6.5
press @Ui_Manager.ContinueGame
enter /Chapter3/Stations/Fruit_Stall/Stall_Station
wait 10.5
press @Fruit_Shop.Interact_Function
wait 3.5
press @Ui_Manager.ContinueGame
enter /Chapter3/Stations/Feed_Animals/Feed_Gorilla
frames 2
press @Feed_Goriila.Interaction
wait 7
press @Ui_Manager.ContinueGame
wait 5
key F12
enter /Chapter3/Stations/Feed_Animals/Stags/Feed_Stags
quit" --scene Main_Gameplay

# autoshots NAME "SHOT1 SHOT2 ..." "SECONDS1 SECONDS2 ..." MAX_SECONDS [autoplay args...]:
# the story bot in the window (real time, no ads), a picture at each time.
autoshots() {
  local run=$1 names=($2) times=($3) max=$4
  shift 4
  if [ -n "${RUNS:-}" ] && [[ " $RUNS " != *" $run "* ]]; then return; fi
  local dir=$tmp/$run args=() i
  mkdir -p "$dir/data"
  for i in "${!names[@]}"; do args+=(--screenshot-at "${times[$i]}" "$dir/${names[$i]}.png"); done
  xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" \
    "$bin" autoplay --data-dir "$dir/data" --ads "$noads" --max-time "$max" "${args[@]}" "$@" \
    > "$dir/stdout.txt" 2> "$dir/stderr.txt"
  local code=$?
  for i in "${!names[@]}"; do
    if [ "$code" -eq 0 ] && [ -f "$dir/${names[$i]}.png" ]; then
      cp "$dir/${names[$i]}.png" "$out/${names[$i]}.png"
      taken+=("${names[$i]}")
    else
      missing+=("${names[$i]}")
    fi
  done
  [ "$code" -eq 0 ] || echo "screenshots: the $run run stopped (exit $code)" >&2
}

# Chapter three's trails as the story bot walks them, a few seconds into each
# walk from one station to the next: the trail leading on ahead of the child
# (the stags' from the plaza is zoo_plaza). The times are the story's walks (headless
# with no ads: "walk to" lines) and a few seconds; renew them when the walks move.
autoshots trails "trail_to_cheetah trail_to_elephant trail_to_fruit_stall trail_to_gorilla trail_to_stags_feeding" \
  "46.8 57 91 115 141" 150 --chapter 3

# Chapter four: the ride home at dusk, once the task screen that hands over
# the bike is closed.
shoot ride_home "ride_home" 40 "
store Level 4
store Player 1
wait 8
press @Ui_Manager.ContinueGame
wait 1
axis Vertical 1
wait 3
key F12
wait 0.5
quit" --scene Main_Gameplay

# Chapter three's doctor: the first half played, the call from the help
# point, the wait at the stags until he has walked there, and the cure: his
# walk in through the keepers' gate, then the doctor at the hurt stag.
pieces=$(as_frames 0.2 ch3_first_half)
shoot doctor "doctor_walking_in doctor_at_the_stags" 400 "store Level 3
store Player 1
dt 0.2x5
press @EndTimeline.Skip
dt 0.2x38
$pieces
enter /Chapter3/Stations/Call_Doctor/Help_Point
dt 0.2x55
press @Ui_Manager.ContinueGame
enter /Chapter3/Stations/Call_Doctor/Doctor_Checkpoint/Cure_Station
dt 0.2x100
press @Cure_Stag.Interaction
dt 0.2x22
key F12
dt 0.2x18
key F12
frames 2
quit" --scene Main_Gameplay --ads "$noads"

# Chapter three played to the zoo train (the first half and the doctor from
# the e2e scripts, their waits as frames), and the player driving it with
# Faster held. The let-go on the same button proves the controls stand.
pieces=$(as_frames 0.1 ch3_first_half ch3_doctor)
shoot train "train_ride" 400 "
store Level 3
store Player 1
wait 1
press @EndTimeline.Skip
dt 0.1x75
$pieces
enter /Chapter3/Stations/Call_Doctor/Train_Task
dt 0.1x115
press @Train_Ride.Interact_Functions
dt 0.1x25
down /Chapter3/Stations/Call_Doctor/Train_Task/Ride/Controls/Faster
dt 0.0166x240
key F12
up /Chapter3/Stations/Call_Doctor/Train_Task/Ride/Controls/Faster
quit" --scene Main_Gameplay --ads "$noads"

# Chapter three to its end: after the train (the e2e scripts once more, waits
# as frames), the walk to the crocodile pond, the friends' arrival, the
# crocodiles' cutscene, and the selfie at a set clock, which the gallery
# below shows. The press on the win screen proves the selfie was taken.
pieces=$(as_frames 0.1 ch3_first_half ch3_doctor ch3_train)
shoot pond "crocodile_pond win_screen_chapter3" 600 "
store Level 3
store Player 1
wait 1
press @EndTimeline.Skip
dt 0.1x75
$pieces
press @Ui_Manager.ContinueGame
dt 0.1x10
enter /Chapter3/Stations/Crocodile_Pond/Crocodile_Station/Pond_Station
dt 0.1x950
press @Crocodile_Task.Interaction
dt 0.1x40
key F12
dt 0.1x190
press @Ui_Manager.ContinueGame
dt 0.1x10
clock 2024-03-05 14:07:09
press @TakeScreenshot.TakeAShot
dt 0.1x40
key F12
press @Ui_Manager.Chap3_Next_Button
quit" --scene Main_Gameplay --ads "$noads"

# The selfies gallery behind the menu's Selfies button, holding the selfie
# the pond run above took (or, when it stopped early, two frames of the zoo
# under the dated names the selfie writes). The press on its close button
# proves the gallery is open.
mkdir -p "$tmp/gallery/data"
if ls "$tmp"/pond/data/Screenshot*.png >/dev/null 2>&1; then
  cp "$tmp"/pond/data/Screenshot*.png "$tmp/gallery/data/"
else
  selfie=0
  for shot in elephant_ride zoo_plaza; do
    src=$out/$shot.png
    [ -f "$src" ] || src=$out/main_menu.png
    [ -f "$src" ] && cp "$src" "$tmp/gallery/data/Screenshot14-06-2025-1$((selfie + 1))-0$((selfie * 4 + 2))-37.png"
    selfie=$((selfie + 1))
  done
fi
shoot gallery "gallery" 25 "
wait 8.6
press /RatingDialog/Modal/Panel/Later
wait 1
press /Canvas/MainPanel/Selfies
wait 0.5
key F12
press /Canvas/Gallery/Panel/Card/Close
quit" --ads "$noads"

# Chapter one played to its end: the win screen over the bike's fade, proven
# by the press on its next-chapter button.
pieces=$(as_frames 0.2 ch1_start ch1_boy ch1_mom ch1_inform ch1_clothes ch1_breakfast ch1_bike)
shoot win "win_screen" 200 "$pieces
key F12
press @Ui_Manager.Chap1_Next_Button
quit" --scene Main_Gameplay

# Chapter two from the ride's end: the tickets, the friends' cutscene (the
# chosen child with Mia and Leo in their own clothes) and the win screen,
# proven by the press on its next-chapter button.
shoot chapter2_end "friends_cutscene win_screen_chapter2" 80 "
store Level 2
store Player 1
wait 7.5
enter /Chapter2/Stations/Ride_End
wait 2
enter #Buy_Tickets
wait 1
press @Buy_Tickets.Interact_Functions
wait 16
press @Ui_Manager.ContinueGame
wait 1
enter #Zoo_Checkpoint
wait 1
press @Zoo_Checkpoint.Interact_Function
wait 5
key F12
wait 8
press @Ui_Manager.ContinueGame
wait 1
enter #Final_Checkpoint
wait 1
press @Final_Checkpoint.Interact_Functions
wait 3
key F12
press @Ui_Manager.Chap2_Next_Button
quit" --scene Main_Gameplay --ads "$noads"

# Chapter four home: the front door's prompt with the door standing open, the
# bed's trail in through the doorway once the child has gone in, and the
# story's last win screen, proven by the press back to the menu.
shoot chapter4 "front_door way_into_the_house win_screen_chapter4" 80 "
store Level 4
store Player 1
wait 7.5
press @Ui_Manager.ContinueGame
wait 1
enter /Chapter4/Stations/Ride_End
wait 2
enter #Home_Checkpoint
wait 1
key F12
press @Home_Checkpoint.Interact_Function
wait 2.5
press @Ui_Manager.ContinueGame
wait 1.5
key F12
enter #Go_To_Sleep
wait 1
press @Go_To_Sleep.Interaction
wait 14
key F12
press @Ui_Manager.Chap4_Next_Button
quit" --scene Main_Gameplay --ads "$noads"

# The house's doors and drawers: the child walks up to the bedroom's door to
# the hall, the labels stand, "3" and "1" open the desk drawer and one leaf.
# The tap on the other leaf's label proves the labels stand.
shoot house "house_doors" 60 "
store Level 1
wait 16
press @Target.Select_Button
wait 19
axis Horizontal -0.5
axis Vertical -1
wait 0.45
axis Horizontal 0
axis Vertical 0
wait 0.4
type 3
wait 0.3
type 1
wait 1.5
key F12
press /Home/Doors_And_Drawers/Bedroom_Hall/Leaf_B/Label(Clone)
quit" --scene Main_Gameplay

# The creature demo on the development scene.
# The panel list's button swaps the ad test panel for it; the press back
# proves the list stands beside the demo.
shoot devtools "creature_demo" 20 "
wait 2.8
press /RatingDialog/Modal/Panel/Later
wait 0.3
press /Panel_List/Card/Creature_Demo
wait 1.5
key F12
press /Panel_List/Card/Ad_Test_Panel
quit" --scene Dev_Tools

# The grown-ups' corner: the settings panel behind the menu's gear, and a
# subtitle of chapter one at the largest text size.
shoot grownups "grownups_settings" 25 "
wait 8.6
press /RatingDialog/Modal/Panel/Later
wait 1
press /Canvas/MainPanel/Gear
slide /Canvas/GrownUps/Panel/Card/Music 60
press /Canvas/GrownUps/Panel/Card/Size2
wait 0.5
key F12
press /Canvas/GrownUps/Panel/Card/Close
quit"

shoot subtitle_xl "subtitle_extra_large" 80 "
store Level 1
store SubtitleSize 2
wait 16
press @Target.Select_Button
wait 19
enter #Mom_Subtitles
wait 1
press @Mom_Subtitles.Interact_Function
wait 15
key F12
wait 0.5
quit" --scene Main_Gameplay

# The parental gate, in a build that turns it on: the content as it is but
# for the build settings.
gated=$tmp/gated_content
mkdir -p "$gated/settings"
for f in "$here"/content/*; do
  [ "$(basename "$f")" = settings ] || ln -s "$f" "$gated/$(basename "$f")"
done
sed 's/"parentalGate": false/"parentalGate": true/' "$here/content/settings/build.json" > "$gated/settings/build.json"
shoot gate "parental_gate" 25 "
wait 8.6
press /RatingDialog/Modal/Panel/Later
wait 1
press /Canvas/MainPanel/MoreGames
wait 0.5
press /ParentalGate/Modal/Panel/Pad/Key1
wait 0.3
key F12
press /ParentalGate/Modal/Panel/Cancel
quit" --content-dir "$gated"

for n in "${taken[@]}"; do echo "screenshots: $out/$n.png"; done
if [ ${#missing[@]} -gt 0 ]; then
  echo "screenshots: not taken (the content does not reach them yet): ${missing[*]}" >&2
fi
# The menu pictures need nothing but the window: without them something is broken.
[ -n "${RUNS:-}" ] || [ -f "$out/main_menu.png" ] || exit 1
exit 0

#!/usr/bin/env bash
# The list of the files a client asked for and its folder lacks, read from the client's logs: each
# kind of line the client writes names its file once, whatever the case or slash it was asked with,
# a file the folder holds by now (in any case) is not listed, and a folder without logs is told
# apart from a clean one.
set -u
tool="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "list_missing_files: $*" >&2; exit 1; }

# No log at all: the client never ran here.
mkdir -p "$work/empty"
python3 "$tool" "$work/empty" >/dev/null 2>&1
[ $? -eq 2 ] || fail "a folder without logs was not told apart"

# The client's lines, as it writes them (CR LF), with files the folder holds and lacks.
game="$work/game"
mkdir -p "$game/Effect/ImageData" "$game/wav/effects"
: >"$game/Effect/ImageData/Hit1.ini"
: >"$game/wav/effects/Step01.WAV"
printf '%s\r\n' \
  'Effect file missing, not loaded: Effect\ImageData\Gone.ini' \
  'Effect file missing, not loaded: effect\imagedata\hit1.INI' \
  'Image file missing, not loaded: image\Sinimage\shop\Buy.bmp' \
  'Image file missing, not loaded: Image/SinImage/Shop/buy.bmp' \
  'Sound file missing, not loaded: wav\Effects\step01.wav' \
  'Sound file missing, not loaded: wav\Effects\step02.wav' \
  'Image file missing, not loaded: image\Title.tga' \
  'Update host unreachable at http://127.0.0.1:80/Update/update.hud' >"$game/debug.log"
printf '%s\r\n' 'item picture missing: Image\dovArada\Items\Weapon\itWA102.bmp' 'Game mode 1 -> 2' \
  >"$game/game.log"

expected='effect Effect\ImageData\Gone.ini
image Image\dovArada\Items\Weapon\itWA102.bmp
image Image\SinImage\Shop\buy.bmp
image image\Title.tga
sound wav\Effects\step02.wav'
listed=$(python3 "$tool" "$game")
status=$?
[ "$status" -eq 1 ] || fail "status $status with files missing, expected 1"
[ "$listed" = "$expected" ] || fail "listed:
$listed
expected:
$expected"

# Checked against another folder (the logs of a copy): what that folder holds is not listed, and
# what only the game folder holds is.
other="$work/other"
mkdir -p "$other/image/sinimage/shop" "$other/WAV/EFFECTS" "$other/effect/imagedata" "$other/image/dovarada/items/weapon"
: >"$other/image/sinimage/shop/buy.bmp"
: >"$other/WAV/EFFECTS/STEP02.wav"
: >"$other/effect/imagedata/gone.ini"
: >"$other/image/dovarada/items/weapon/itwa102.bmp"
: >"$other/image/title.tga"
listed=$(python3 "$tool" "$game" --against "$other")
status=$?
[ "$status" -eq 1 ] || fail "status $status against the other folder, expected 1"
[ "$listed" = 'effect effect\imagedata\hit1.INI
sound wav\Effects\step01.wav' ] || fail "against the other folder, listed: $listed"

# Once the folder holds every file, nothing is listed.
mkdir -p "$game/image/sinimage/shop" "$game/image/dovarada/items/weapon"
: >"$game/Effect/ImageData/gone.ini"
: >"$game/image/sinimage/shop/BUY.BMP"
: >"$game/wav/effects/step02.wav"
: >"$game/image/title.tga"
: >"$game/image/dovarada/items/weapon/itwa102.bmp"
listed=$(python3 "$tool" "$game")
status=$?
[ "$status" -eq 0 ] && [ -z "$listed" ] || fail "status $status, listed '$listed' with every file there"
exit 0

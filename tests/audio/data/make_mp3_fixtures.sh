#!/usr/bin/env bash
# How the two MP3 fixtures beside this script were made (kept as files: an encoder's output may
# change between versions). Debian 12's sox synthesises the tones and lame 3.100 encodes them without
# an info frame (-t), so every frame holds audio.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 44100 -c 2 -b 16 "$tmp/tone.wav" synth 0.5 sine 440 sine 660 gain -6
lame --quiet -t -b 128 "$tmp/tone.wav" stereo.mp3
sox -n -r 22050 -c 1 -b 16 "$tmp/mono.wav" synth 0.4 sine 300 gain -6
lame --quiet -t -m m -b 64 "$tmp/mono.wav" mono.mp3

#!/usr/bin/env bash
# Regenerates every sound under assets/audio/ from sox and espeak-ng.
# Deterministic: sox runs with -R (fixed random seed), so noise, plucks and
# the Ogg stream serial are the same on every run.
#
# Usage: tools/make_sounds.sh [output-dir]   (default: assets/audio next to this script)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/../assets/audio}"

need() {
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "make_sounds: '$1' not found; install it with: apt-get install $2" >&2
        exit 1
    fi
}
need sox sox
need espeak-ng espeak-ng
if ! sox -h 2>/dev/null | grep -q ' ogg '; then
    echo "make_sounds: sox cannot write Ogg Vorbis; install it with: apt-get install libsox-fmt-base" >&2
    exit 1
fi

mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Synthesis runs at 44.1 kHz (sox's pluck needs it); files are written at 22.05 kHz.
SYN=44100
RATE=22050
# Ogg Vorbis quality for effects; the music gets a little more.
Q=3

# s ARGS...: sox with a fixed seed, quiet.
s() { sox -R -q "$@"; }

# gen OUT LEN EFFECTS...: synthesise a mono clip of LEN seconds into $work/OUT.wav.
gen() {
    local name="$1" len="$2"
    shift 2
    s -r "$SYN" -c 1 -n -c 1 -e floating-point -b 32 "$work/$name.wav" synth "$len" "$@"
}

# gen2 OUT LEN EFFECTS...: as gen, for two generators (two channels) that the
# effects must remix down to one.
gen2() {
    local name="$1" len="$2"
    shift 2
    s -r "$SYN" -c 2 -n -c 1 -e floating-point -b 32 "$work/$name.wav" synth "$len" "$@"
}

# finish NAME IN.wav PEAK_DB [extra effects]: normalise to PEAK_DB and write NAME.ogg.
finish() {
    local name="$1" in="$2" peak="$3"
    shift 3
    sox -R -q "$in" -r "$RATE" -c 1 -C "$Q" "$out/$name.ogg" norm -6 "$@" norm "$peak"
}

# silence NAME LEN: a silent bed of LEN seconds, mixed in to give a mix its length.
silence() { s -r "$SYN" -c 1 -n -e floating-point -b 32 "$work/$1.wav" trim 0 "$2"; }

# ---------------------------------------------------------------- one-shots

# click: a soft round pop, a quick downward sine sweep.
gen click 0.08 sine 1100-260 fade q 0.002 0.08 0.07
finish click "$work/click.wav" -4 lowpass 3000

# pickup: a light upward blip with an octave on top.
gen pk1 0.14 sine 520-1040 fade q 0.004 0.14 0.11
gen pk2 0.14 sine 1040-2080 fade q 0.004 0.14 0.12 vol 0.3
s -m "$work/pk1.wav" "$work/pk2.wav" "$work/pickup.wav"
finish pickup "$work/pickup.wav" -5

# drop: a water "bloop", sine rising fast and dying.
gen drop 0.16 sine 420-1500 fade q 0.003 0.16 0.13
finish drop "$work/drop.wav" -4 lowpass 4000

# chime: bright arpeggio (C6 E6 G6 C7) of bells with a harp pluck under each.
# bell NAME SEMI DELAY: a bell tone SEMI semitones from A4, starting DELAY s in.
bell() {
    local name="$1" semi="$2" delay="$3"
    gen "${name}a" 1.6 sine "%$semi" fade h 0.004 1.6 1.55
    gen "${name}b" 1.0 sine "%$((semi + 12))" fade h 0.002 1.0 0.98 vol 0.35
    gen "${name}c" 0.6 sine "%$((semi + 19))" fade h 0.002 0.6 0.59 vol 0.15
    gen "${name}d" 1.2 pluck "%$((semi - 12))" vol 0.5
    s -m "$work/${name}a.wav" "$work/${name}b.wav" "$work/${name}c.wav" "$work/${name}d.wav" \
        "$work/${name}.wav" pad "$delay"
}
bell ch1 3 0
bell ch2 7 0.09
bell ch3 10 0.18
bell ch4 15 0.27
silence bed19 1.9
s -m "$work/ch1.wav" "$work/ch2.wav" "$work/ch3.wav" "$work/ch4.wav" "$work/bed19.wav" "$work/chime.wav" \
    reverb 30 50 60 fade t 0 1.9 0.4
finish chime "$work/chime.wav" -3

# level_up: a short brass-like fanfare G4 C5 E5 G5 ... C6 chord.
# horn NAME SEMI LEN DELAY: a soft sawtooth note through a lowpass.
horn() {
    local name="$1" semi="$2" len="$3" delay="$4"
    gen2 "$name" "$len" sawtooth "%$semi" sine "%$((semi + 12))" remix 1v0.7,2v0.3 \
        lowpass 1800 fade q 0.015 "$len" 0.08 pad "$delay"
}
horn fa1 -2 0.16 0
horn fa2 3 0.16 0.15
horn fa3 7 0.16 0.30
horn fa4 10 0.30 0.45
horn fa5 15 1.1 0.80
horn fa6 10 1.1 0.80
horn fa7 7 1.1 0.80
horn fa8 3 1.1 0.80
s -m "$work"/fa[1-8].wav "$work/fanfare.wav" vol 0.4
bell fb1 15 0.80
bell fb2 19 0.88
bell fb3 22 0.96
silence bed23 2.3
s -m "$work/fanfare.wav" "$work/fb1.wav" "$work/fb2.wav" "$work/fb3.wav" "$work/bed23.wav" "$work/level_up.wav" \
    reverb 25 50 50 fade t 0 2.3 0.5
finish level_up "$work/level_up.wav" -3

# shutter: a camera: mechanical click, short whirr, second click.
gen sh1 0.03 whitenoise vol 0.5 highpass 1800 fade q 0.001 0.03 0.025
gen sh2 0.10 square 180 vol 0.5 lowpass 900 fade q 0.01 0.1 0.06 vol 0.15 pad 0.03
gen sh3 0.05 whitenoise bandpass 3500 1.5q fade q 0.001 0.05 0.04 pad 0.12
s -m "$work/sh1.wav" "$work/sh2.wav" "$work/sh3.wav" "$work/shutter.wav"
finish shutter "$work/shutter.wav" -3

# snip: scissors: a hiss of blades closing ending in a metallic tick.
gen sn1 0.07 whitenoise vol 0.5 highpass 3000 fade l 0.05 0.07 0.01 vol 0.6
gen sn2 0.12 sine 3200 fade h 0.001 0.12 0.11 vol 0.4 pad 0.065
gen sn3 0.02 whitenoise bandpass 5000 1q fade q 0.001 0.02 0.015 pad 0.065
s -m "$work/sn1.wav" "$work/sn2.wav" "$work/sn3.wav" "$work/snip.wav"
finish snip "$work/snip.wav" -4

# clip: a nail clipper: a dry spring click with a short bright snap on top.
gen cl1 0.05 whitenoise bandpass 2200 2q fade q 0.001 0.05 0.045
gen cl2 0.04 square 1900 fade h 0.001 0.04 0.035 vol 0.25 pad 0.01
gen cl3 0.03 whitenoise highpass 5000 fade q 0.001 0.03 0.025 vol 0.6 pad 0.02
s -m "$work/cl1.wav" "$work/cl2.wav" "$work/cl3.wav" "$work/clip.wav"
finish clip "$work/clip.wav" -4

# comb: teeth of a comb running through hair, quick filtered ticks.
gen comb 0.45 whitenoise synth square amod 38 0 0 bandpass 2600 1q \
    fade q 0.04 0.45 0.15
finish comb "$work/comb.wav" -6

# spray: an aerosol "pssht".
gen spray 0.6 whitenoise vol 0.5 highpass 2500 lowpass 9000 fade q 0.03 0.6 0.25
finish spray "$work/spray.wav" -7

# curler: a hair roller twisting in, a springy upward wobble with a soft tick at the end.
gen cu1 0.35 sine 300-900 synth sine fmod 18 fade q 0.01 0.35 0.12
gen cu2 0.03 whitenoise bandpass 2800 2q fade q 0.001 0.03 0.02 pad 0.3
s -m "$work/cu1.wav" "$work/cu2.wav" "$work/curler.wav"
finish curler "$work/curler.wav" -6 lowpass 5000

# glitter: a fine spray with twinkling high bells on top.
gen gl1 0.7 whitenoise vol 0.4 highpass 4000 fade q 0.03 0.7 0.3
gen gl2 0.5 sine %27 fade h 0.002 0.5 0.48 vol 0.25 pad 0.05
gen gl3 0.45 sine %31 fade h 0.002 0.45 0.43 vol 0.2 pad 0.18
gen gl4 0.4 sine %34 fade h 0.002 0.4 0.38 vol 0.18 pad 0.3
s -m "$work/gl1.wav" "$work/gl2.wav" "$work/gl3.wav" "$work/gl4.wav" "$work/glitter.wav"
finish glitter "$work/glitter.wav" -6

# whoosh: a tray sliding in, band noise bent up and down with a swell.
gen whoosh 0.7 pinknoise bandpass 700 0.8q bend .05,900,.3 0,-900,.3 \
    fade q 0.3 0.7 0.35
finish whoosh "$work/whoosh.wav" -6

# ---------------------------------------------------------------- loops
# Loops hold a whole number of modulation cycles and start and end at the same
# phase, so they repeat without a click.

# brushing: 1.5 s of scrubbing, 8 strokes (5.333 Hz), strokes start at silence.
gen brushing 1.5 pinknoise synth sine amod 5.33333 0 75 highpass 900 \
    equalizer 3500 1q 6 lowpass 7000
finish brushing "$work/brushing.wav" -6

# rub: foamy rub, softer and lower, 3 strokes in 1.5 s, with small bubble pops.
gen rb1 1.5 brownnoise synth sine amod 2 40 75 highpass 300 lowpass 2200
gen rb2 1.5 whitenoise synth square amod 13.3333 -80 0 bandpass 3000 2q vol 0.25
s -m "$work/rb1.wav" "$work/rb2.wav" "$work/rub.wav"
finish rub "$work/rub.wav" -7

# water: shower loop, steady spray of noise with a light flutter (2 s, 3 cycles).
gen wa1 2.0 whitenoise synth sine amod 1.5 70 0 vol 0.5 highpass 1200 lowpass 8000
gen wa2 2.0 pinknoise highpass 300 lowpass 2500 vol 0.5
s -m "$work/wa1.wav" "$work/wa2.wav" "$work/water.wav"
finish water "$work/water.wav" -7

# dryer: motor hum (120 Hz, whole cycles in 2 s) under rushing air.
# The first 0.5 s (60 whole cycles) lets the filters settle and is cut off.
gen dr1 2.5 sawtooth 120 vol 0.5 lowpass 600
gen dr2 2.5 sine 240 vol 0.2
gen dr3 2.5 pinknoise highpass 500 lowpass 5000 vol 0.8
s -m "$work/dr1.wav" "$work/dr2.wav" "$work/dr3.wav" "$work/dryer.wav" trim 0.5
finish dryer "$work/dryer.wav" -8

# steamer: a soft steady hiss with a slow breath (2 s, 1 cycle).
gen steamer 2.0 whitenoise synth sine amod 0.5 70 0 vol 0.5 highpass 3000 lowpass 10000
finish steamer "$work/steamer.wav" -9

# ---------------------------------------------------------------- voices
# The doll: espeak-ng's bright female voice pitched high, lifted a little
# more with sox, cleaned of rumble, lightly brightened and trimmed.
voice() {
    local name="$1" text="$2"
    espeak-ng -v en-us+f4 -p 95 -s 150 -a 160 -w "$work/$name.raw.wav" "$text"
    s -v 0.5 "$work/$name.raw.wav" -r "$SYN" "$work/$name.wav" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse \
        pitch 200 highpass 140 equalizer 3000 1.2q 3 treble 2 \
        fade q 0.01 reverse fade q 0.05 reverse pad 0.02 0.05
    finish "$name" "$work/$name.wav" -2
}
voice voice_wow "Wow!"
voice voice_yay "Yay!"
voice voice_pretty "So pretty!"
voice voice_love "I love it!"
voice voice_thanks "Thank you!"

# ---------------------------------------------------------------- music
# music_bg: 24 s at 120 bpm, 12 bars of I-V-vi-IV in C major: soft sine-triangle
# pads, a plucked bass and a music-box melody. The reverb tail is folded
# back onto the start so the loop point is seamless.

BEAT=0.5
BARS=12
LEN=24

# Pads and bass, one chord per bar; semitones from A4.
chords=("-21 -17 -14" "-14 -10 -7" "-12 -9 -5" "-16 -12 -9")   # C G Am F
roots=(-33 -26 -36 -28)
pads=()
for ((bar = 0; bar < BARS; bar++)); do
    c=$((bar % 4))
    start=$(awk "BEGIN{print $bar * 4 * $BEAT}")
    i=0
    for semi in ${chords[$c]}; do
        gen2 "pad${bar}_$i" 2.0 sine "%$semi" triangle "%$semi" remix 1v0.7,2v0.15 \
            fade h 0.35 2.0 0.8 vol 0.16 pad "$start"
        pads+=("$work/pad${bar}_$i.wav")
        i=$((i + 1))
    done
    for beat in 0 2; do
        bstart=$(awk "BEGIN{print ($bar * 4 + $beat) * $BEAT}")
        gen "bass${bar}_$beat" 0.9 pluck "%${roots[$c]}" lowpass 900 \
            fade q 0.005 0.9 0.4 vol 0.5 pad "$bstart"
        pads+=("$work/bass${bar}_$beat.wav")
    done
done

# Melody: "semitone:beats" per note, "r:beats" for a rest; 48 beats in all.
melody=(
    # C                      G
    3:1 7:1 10:1 7:1         5:1 7:1 2:2
    # Am                     F
    0:1 3:1 7:1 12:1         8:1 7:1 5:2
    # C                      G
    7:1 8:0.5 7:0.5 3:1 7:1  10:2 7:1 5:1
    # Am                     F
    3:1 5:1 7:1 3:1          0:1 -2:1 0:2
    # C                      G
    15:1 14:0.5 12:0.5 10:1 7:1  5:1 7:1 10:2
    # Am                     F
    12:1 10:1 7:1 3:1        5:1 3:1 r:2
)
notes=()
t=0
n=0
for note in "${melody[@]}"; do
    semi="${note%%:*}"
    beats="${note##*:}"
    if [[ "$semi" != r ]]; then
        start=$(awk "BEGIN{print $t * $BEAT}")
        dur=$(awk "BEGIN{d = $beats * $BEAT + 0.5; print d}")
        gen2 "mel$n" "$dur" sine "%$semi" sine "%$((semi + 12))" remix 1v0.8,2v0.2 \
            fade h 0.006 "$dur" "$(awk "BEGIN{print $dur - 0.01}")" vol 0.38 pad "$start"
        notes+=("$work/mel$n.wav")
        n=$((n + 1))
    fi
    t=$(awk "BEGIN{print $t + $beats}")
done
if [[ "$t" != 48 ]]; then
    echo "make_sounds: melody has $t beats, expected 48" >&2
    exit 1
fi

# Mix in groups (sox -m takes many inputs, but keep the command lines short).
s -m "${pads[@]}" "$work/music_pads.wav"
s -m "${notes[@]}" "$work/music_mel.wav"
silence bed_music $((LEN + 3))
s -m -v 1 "$work/music_pads.wav" -v 0.9 "$work/music_mel.wav" -v 1 "$work/bed_music.wav" "$work/music_dry.wav" \
    reverb 40 50 70
s "$work/music_dry.wav" "$work/music_body.wav" trim 0 "$LEN"
s "$work/music_dry.wav" "$work/music_tail.wav" trim "$LEN"
s -m "$work/music_body.wav" "$work/music_tail.wav" "$work/music_loop.wav"
sox -R -q "$work/music_loop.wav" -r "$RATE" -c 1 -C 4 "$out/music_bg.ogg" trim 0 "$LEN" norm -7

written=("$out"/*.ogg)
echo "make_sounds: wrote ${#written[@]} files to $out"

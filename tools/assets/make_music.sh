#!/usr/bin/env bash
# Writes the default demo's soundtrack, demo/music.ogg: 15 s of a small piece
# at 120 beats per minute (a beat every 0.5 s, a bar of four beats every 2 s),
# made entirely with ffmpeg's expression source, so that no outside recording
# is needed. A chord pad over the bars A minor, F, C, G; an arpeggio in
# sixteenths over the same chords; a kick on every beat and a hi-hat between.
#
#   bash tools/assets/make_music.sh [OUT.ogg]      (run from the repository)
set -euo pipefail
out=${1:-demo/music.ogg}
rate=44100
seconds=15

# The bar's chord: root in semitones from A 220 Hz, and its third (3 minor, 4 major).
bar='mod(floor(t/2),4)'
root="if(eq($bar,0),0,if(eq($bar,1),-4,if(eq($bar,2),3,-2)))"
third="if(eq($bar,0),3,4)"
note() { echo "(220*pow(2,($1)/12))"; }  # frequency of a semitone offset from A
tone1=$(note "$root")
tone2=$(note "$root+$third")
tone3=$(note "$root+7")

# Pad: the three tones, swelling in over each bar's first half second.
pad="0.10*min(1,mod(t,2)*2)*(sin(2*PI*$tone1*t)+sin(2*PI*$tone2*t)+sin(2*PI*$tone3*t))"
# Arpeggio: the chord's tones an octave up, one each sixteenth (0.125 s), plucked.
step='mod(floor(t*8),3)'
arp_freq="2*if(eq($step,0),$tone1,if(eq($step,1),$tone2,$tone3))"
arp="0.16*exp(-mod(t,0.125)*28)*sin(2*PI*$arp_freq*t)"
# Kick: a sine falling from 150 Hz to 50 Hz within each beat, dying fast.
beat='mod(t,0.5)'
kick="0.55*exp(-$beat*18)*sin(2*PI*(50*$beat+(100/25)*(1-exp(-$beat*25))))"
# Hi-hat: noise on the off-beat, very short.
hat="0.07*exp(-mod(t+0.25,0.5)*60)*(2*random(0)-1)"
# Fades in over the first second and out over the last two.
fade="min(1,t)*min(1,($seconds-t)/2)"

ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f lavfi -i "aevalsrc=exprs='($pad+$arp+$kick+$hat)*$fade':s=$rate:d=$seconds:c=mono" \
  -map_metadata -1 -fflags +bitexact -flags:a +bitexact \
  -c:a libvorbis -q:a 1 "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"

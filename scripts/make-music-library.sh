#!/usr/bin/env bash
# Makes the host stand-in's music library: short tagged FLAC tones (title, artist, genre in Vorbis comments)
# and two playlists beside them, as a DJ program's library holds real songs. Music bingo reads it through
# wall/server/games/library/, and the stand-in decks load its files.
#   scripts/make-music-library.sh [folder]   (default: $TAVRO_MUSIC_LIBRARY or ~/Music/TAVRO Library)
# Every playlist and every genre holds at least 16 songs, the fewest a music bingo game plays.
# Needs sox. Makes nothing when the folder already holds this version of the library (delete it to make it again).
set -euo pipefail
dir=${1:-${TAVRO_MUSIC_LIBRARY:-$HOME/Music/TAVRO Library}}
version=2
if [[ "$(cat "$dir/.made" 2>/dev/null)" == "$version" ]]; then exit 0; fi
command -v sox >/dev/null || { echo "make-music-library: sox is not installed (scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$dir/Playlists"

# artist|title|genre; some titles in other scripts, one with quotes and an ampersand
songs=(
  "The Tones|Night Drive|Pop" "The Tones|Sunrise|Pop" "The Tones|Café del Mar|Chill"
  "Sine Wave|Low Hum|Chill" "Sine Wave|High Note|Pop" "Sine Wave|Ночь в городе|Disco"
  "Square Club|Floor Filler|Disco" "Square Club|Mirror Ball|Disco" "Square Club|Saturday|Disco"
  "Blue Notes|Rainy Day|Chill" "Blue Notes|Tea & Toast|Chill" "Blue Notes|Don't Stop \"Now\"|Rock"
  "Loud Amp|Riff One|Rock" "Loud Amp|Riff Two|Rock" "Loud Amp|Encore|Rock"
  "Kiko|夜の海|Pop" "Kiko|Sakura|Pop" "Kiko|Tokyo Lights|Disco"
  "Amira|نور|Pop" "Amira|Desert Wind|Chill" "Amira|Oasis|Chill"
  "Los Tonos|Fiesta|Disco" "Los Tonos|Mañana|Pop" "Los Tonos|Corazón|Pop"
  "Quiet Room|Slow Dance|Chill" "Quiet Room|Last Call|Chill" "Quiet Room|Home Time|Rock"
  "Mixed Bag|Odd Time|Rock" "Mixed Bag|Backbeat|Rock" "Mixed Bag|Finale|Disco"
  "Ceol|Oíche Mhaith|Chill" "Ceol|Fáilte|Pop" "Ceol|Céilí|Disco"
  "Dragon Choir|Calon Lân|Chill" "Dragon Choir|Hiraeth|Chill" "Dragon Choir|Cwtch|Pop"
  "Nord|Ødegård|Rock" "Nord|Fjord|Chill" "Nord|Midnattsol|Pop"
  "Zorba|Καλημέρα|Disco" "Zorba|Θάλασσα|Chill" "Zorba|Syrtaki|Disco"
  "Kiko|Hanabi|Pop" "Los Tonos|Verano|Pop" "Ceol|Amhrán|Pop" "Nord|Sommer|Pop" "Amira|قمر|Pop"
  "Kiko|雨の日|Chill" "Quiet Room|Lantern|Chill" "Nord|Stille|Chill"
  "Square Club|Strobe|Disco" "Los Tonos|Baila|Disco" "Zorba|Ωραία|Disco" "Kiko|Neon|Disco" "Blue Notes|Glitter|Disco"
  "Dragon Choir|Dawns|Disco"
  "Loud Amp|Feedback|Rock" "Loud Amp|Power Chord|Rock" "Mixed Bag|Breakdown|Rock" "Nord|Torden|Rock" "Ceol|Tine|Rock"
  "Zorba|Βροντή|Rock" "Quiet Room|Loud Night|Rock" "Sine Wave|Distortion|Rock"
)
i=0
friday=()
chill=()
for s in "${songs[@]}"; do
  IFS='|' read -r artist title genre <<<"$s"
  name="$artist - ${title//\//-}.flac"
  freq=$((220 + i * 23))
  sox -n -r 8000 -c 1 --comment "TITLE=$title" --add-comment "ARTIST=$artist" --add-comment "GENRE=$genre" \
    "$dir/$name" synth 20 sine "$freq" gain -14 fade 0.2 20 0.5
  ((i % 7 != 6)) && friday+=("$name")
  [[ "$genre" == Chill ]] && chill+=("$name")
  i=$((i + 1))
done
{ echo "#EXTM3U"; printf '%s\n' "${friday[@]}"; echo "Gone Band - Vanished.flac"; } >"$dir/Playlists/Friday Mix.m3u"
{ echo "#EXTM3U"; printf '%s\n' "${chill[@]}"; } >"$dir/Playlists/Chill Out.m3u"
echo "$version" >"$dir/.made"
echo "make-music-library: ${#songs[@]} songs and 2 playlists in $dir"

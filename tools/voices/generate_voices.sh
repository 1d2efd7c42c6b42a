#!/usr/bin/env bash
# Speaks the number caller's clips with espeak-ng: the 75 numbers and the eight countdown words of each
# of the seven caller languages, one 16-bit mono WAV per clip, all in one flat folder.
#
#   generate_voices.sh OUT_DIR [JOBS]
#
# Clips are rendered in parallel into a scratch folder beside OUT_DIR and swapped in only when the whole set
# is complete, so the game never sees half a set. OUT_DIR/manifest.txt lists every clip and is written last.
set -euo pipefail

out=${1:?usage: generate_voices.sh OUT_DIR [JOBS]}
jobs=${2:-$(nproc)}

command -v espeak-ng >/dev/null || { echo "generate_voices: espeak-ng is not installed (tools/setup.sh)" >&2; exit 1; }
command -v sox >/dev/null || { echo "generate_voices: sox is not installed (tools/setup.sh)" >&2; exit 1; }

mkdir -p "$(dirname "$out")"
scratch=$(mktemp -d "${out}.partial.XXXXXX")
trap 'rm -rf "$scratch" "${out}.old"' EXIT

# One caller per language: number-clip array, espeak-ng voice, speed (words per minute), pitch (0-99), and the
# eight single clips as name=text. The start countdown is said calmly, the final one brisk and higher.
languages=(
  "numeros|es|tres=tres|dos=dos|uno=uno|vamos=¡Vamos!|bingo=¡Bingo!|tresEmpezar=tres|dosEmpezar=dos|unoEmpezar=uno"
  "numerosEnglish|en-us|three=three|two=two|one=one|go=Go!|bingoEnglish=Bingo!|threeInit=three|twoInit=two|oneInit=one"
  "numerosFrances|fr-fr|tresFrances=trois|dosFrances=deux|unoFrances=un|vamosFrances=C'est parti !|bingoFrances=Bingo !|tresEmpezarFrances=trois|dosEmpezarFrances=deux|unoEmpezarFrances=un"
  "numerosAleman|de|tresAleman=drei|dosAleman=zwei|unoAleman=eins|vamosAleman=Los!|bingoAleman=Bingo!|tresEmpezarAleman=drei|dosEmpezarAleman=zwei|unoEmpezarAleman=eins"
  "numerosItaliano|it|tresItaliano=tre|dosItaliano=due|unoItaliano=uno|vamosItaliano=Via!|bingoItaliano=Bingo!|tresEmpezarItaliano=tre|dosEmpezarItaliano=due|unoEmpezarItaliano=uno"
  "numerosPortugues|pt|tresPortugues=três|dosPortugues=dois|unoPortugues=um|vamosPortugues=Vamos!|bingoPortugues=Bingo!|tresEmpezarPortugues=três|dosEmpezarPortugues=dois|unoEmpezarPortugues=um"
  "numerosJapones|ja|tresJapones=さん|dosJapones=に|unoJapones=いち|vamosJapones=はじめ！|bingoJapones=びんご！|tresEmpezarJapones=さん|dosEmpezarJapones=に|unoEmpezarJapones=いち"
)

# The Japanese voice reads kana far more naturally than digits, so its numbers are spelled out.
japanese_number() {
  local n=$1
  local units=("" いち に さん よん ご ろく なな はち きゅう)
  local tens=("" じゅう にじゅう さんじゅう よんじゅう ごじゅう ろくじゅう ななじゅう)
  printf '%s%s' "${tens[n / 10]}" "${units[n % 10]}"
}

# Job lines: clip, voice, speed, pitch, text — NUL separated for xargs.
jobs_file="$scratch/jobs"
: >"$jobs_file"
add_job() { printf '%s\0%s\0%s\0%s\0%s\0' "$@" >>"$jobs_file"; }

expected=0
for entry in "${languages[@]}"; do
  IFS='|' read -r -a fields <<<"$entry"
  array=${fields[0]}
  voice=${fields[1]}
  for n in $(seq 1 75); do
    if [ "$voice" = ja ]; then text=$(japanese_number "$n"); else text=$n; fi
    add_job "${array}_${n}" "$voice" 165 60 "$text"
    expected=$((expected + 1))
  done
  for single in "${fields[@]:2}"; do
    name=${single%%=*}
    text=${single#*=}
    case $name in
      *Empezar* | *Init) add_job "$name" "$voice" 140 50 "$text" ;;
      *) add_job "$name" "$voice" 175 68 "$text" ;;
    esac
    expected=$((expected + 1))
  done
done

# One clip: speak, trim the silence espeak-ng leaves around the word, normalise just under full scale.
speak() {
  local clip=$1 voice=$2 speed=$3 pitch=$4 text=$5
  espeak-ng -v "$voice" -s "$speed" -p "$pitch" -a 150 --stdout -- "$text" 2>/dev/null |
    sox -q -t wav - -r 22050 -b 16 -c 1 "$SCRATCH/$clip.wav" \
      silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse pad 0.02 0.08 gain -n -1
}
export -f speak
export SCRATCH="$scratch"

xargs -0 -n 5 -P "$jobs" bash -c 'speak "$@"' _ <"$jobs_file"
rm -f "$jobs_file"

made=$(find "$scratch" -name '*.wav' -size +1k | wc -l)
if [ "$made" -ne "$expected" ]; then
  echo "generate_voices: made $made of $expected clips" >&2
  exit 1
fi
(cd "$scratch" && ls ./*.wav | sed 's|^\./||' | LC_ALL=C sort >manifest.txt)

rm -rf "${out}.old"
if [ -d "$out" ]; then mv "$out" "${out}.old"; fi
mv "$scratch" "$out"
echo "generate_voices: $expected clips in $out"

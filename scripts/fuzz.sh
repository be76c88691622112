#!/usr/bin/env bash
# Runs one fuzz target for a given time:
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#
# TARGET: xml, d3dx, fsound, or a file reader of the engine: config, imageset,
# figure, font, sound, music, texture, sound_file, music_file, font_file (fuzz/CMakeLists.txt
# says what each covers). Builds the targets with clang, ASan, UBSan and
# libFuzzer in build-fuzz/ (-DVEMO_BUILD_FUZZ=ON), seeds them from tests/data
# and the demo's generated assets, and keeps the corpus in
# build-fuzz/corpus/TARGET. Crashes, leaks, timeouts and allocations over
# 256 MB land in build-fuzz/findings/TARGET/; one that the engine should
# survive belongs in tests/data/hostile with a line in its MANIFEST.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  sed -n '2,14p' "$0"
  exit 2
fi
target=$1
seconds=$2
shift 2

scripts/setup.sh fuzz
dir=build-fuzz
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEMO_BUILD_FUZZ=ON -DVEMO_BUILD_TESTS=OFF -DVEMO_BUILD_BENCH=OFF -DVEMO_BUILD_EXAMPLES=ON
fi
jobs=$(nproc)
cmake --build "$dir" -j"$jobs" --target "fuzz_$target" demo_assets

# Seeds: the project's own files of the kinds the target reads.
case "$target" in
  xml) patterns=('*.imageset' '*.figure' '*.font' '*.sound' '*.music' '*.cfg') ;;
  config) patterns=('*.cfg') ;;
  imageset | figure | font | sound | music) patterns=("*.$target") ;;
  texture | d3dx) patterns=('*.png' '*.bmp' '*.tga' '*.jpg' '*.dds') ;;
  sound_file) patterns=('*.ogg') ;;
  music_file | fsound) patterns=('*.ogg' '*.wav' '*.mp3' '*.mod') ;;
  font_file) patterns=('*.ttf' '*.otf' '*.ttc') ;;
  *) echo "fuzz.sh: unknown target $target" >&2; exit 2 ;;
esac
seeds=$dir/seeds/$target
corpus=$dir/corpus/$target
findings=$dir/findings/$target
mkdir -p "$seeds" "$corpus" "$findings"
for pattern in "${patterns[@]}"; do
  find tests/data "$dir/examples/demo/assets" -name "$pattern" -size -64k -exec cp -f {} "$seeds/" \;
done

# XML mutates best short; the other files need room (later options override).
max_len=65536
if [ "$target" = xml ]; then max_len=8192; fi
# A valid picture may take the whole 512 MB decoding budget (an 8192 x 8192
# texture alone is 256 MB): only more than that is a finding.
malloc_limit=256
if [ "$target" = d3dx ]; then malloc_limit=512; fi

# The suppressions name a system library's leak (tests/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec "$dir/fuzz/fuzz_$target" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=15 -rss_limit_mb=2048 \
  -malloc_limit_mb="$malloc_limit" -max_len="$max_len" -artifact_prefix="$findings/" -print_final_stats=1 "$@"

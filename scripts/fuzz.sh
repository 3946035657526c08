#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, a build folder of their own) and runs one or all of them.
#   scripts/fuzz.sh TARGET SECONDS     TARGET: tables, stored, answers, request, uipackage, pack,
#                                      picture, lab, or all (each in turn, SECONDS apiece)
#   scripts/fuzz.sh list               the targets
# Seeds come from fuzz/corpus/TARGET (never written; binary seeds are made in the build folder); what the run finds goes to
# $VOSSIK_FUZZ_BUILD/corpus/TARGET, a crashing input to $VOSSIK_FUZZ_BUILD/artifacts/. Exit status
# non-zero when a target crashes, leaks, times out or runs out of memory.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VOSSIK_FUZZ_BUILD:-$here/build-fuzz}"
targets=(tables stored answers request uipackage pack picture lab)

if [ "${1:-}" = "list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS   (TARGET: ${targets[*]} or all)" >&2
  exit 2
fi
if [ "$1" = "all" ]; then
  run=("${targets[@]}")
else
  [[ " ${targets[*]} " == *" $1 "* ]] || { echo "fuzz.sh: no target '$1' (${targets[*]})" >&2; exit 2; }
  run=("$1")
fi

"$here/scripts/install-deps.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DVOSSIK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVOSSIK_DEBUG_INFO=lines >/dev/null
fi
cmake --build "$build" -j "${VOSSIK_JOBS:-$(nproc)}" --target $(printf 'fuzz_%s ' "${run[@]}") vossik-pack

# Pictures and packs are binary, and nothing binary is kept in the repository: their seeds are
# made here, with the image tool and the pack builder.
make_seeds() {
  local dir="$build/seeds"
  [ -f "$dir/.made" ] && return 0
  rm -rf "$dir" && mkdir -p "$dir/picture" "$dir/pack-src/ui" "$dir/pack"
  convert -size 13x7 gradient:red-blue "PNG24:$dir/picture/rgb.png"
  convert -size 9x9 gradient:white-black -alpha on -channel A -evaluate set 50% "PNG32:$dir/picture/rgba.png"
  convert -size 11x5 gradient:red-blue -colors 5 "PNG8:$dir/picture/palette.png"
  convert -size 17x6 gradient:white-black -interlace PNG -depth 1 "$dir/picture/interlaced.png"
  cp "$dir/picture/rgba.png" "$dir/pack-src/ui/lock.png"
  printf '{"emitters":[]}' >"$dir/pack-src/burst.effect.json"
  printf 'plain text' >"$dir/pack-src/note.txt"
  "$build/bin/vossik-pack" build --name seed --from "$dir/pack-src" --out "$dir/pack-src.pack" >/dev/null
  # The pack target's first byte: 1 takes the checksums as they are, 0 makes them right.
  { printf '\001'; cat "$dir/pack-src.pack"; } >"$dir/pack/as-is"
  { printf '\000'; cat "$dir/pack-src.pack"; } >"$dir/pack/checksummed"
  touch "$dir/.made"
}
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for t in "${run[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work" "$build/artifacts"
  seeds=()
  [ -d "$here/fuzz/corpus/$t" ] && seeds=("$here/fuzz/corpus/$t")
  if [ "$t" = picture ] || [ "$t" = pack ]; then
    make_seeds
    seeds+=("$build/seeds/$t")
  fi
  log="$build/fuzz-$t.log"
  echo "fuzz.sh: $t for $2 s"
  if "$build/bin/fuzz_$t" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$work" "${seeds[@]}" >"$log" 2>&1; then
    execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "fuzz.sh: $t: ${execs:-?} executions, no crash"
  else
    status=1
    echo "fuzz.sh: $t FAILED; the end of its log ($log):" >&2
    tail -40 "$log" >&2
  fi
done
exit $status

# What the shell benchmarks share; source it after setting `work`, a scratch folder.
# shellcheck shell=bash

# measure <name> <command...>: wall seconds, user+system seconds and peak resident KiB of one
# run; the best of the rounds is kept, since other work on the machine only ever slows a run.
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/$name.time" "$@" >"$work/$name.log" 2>"$work/$name.err" || {
    echo "$name failed:" >&2
    tail -20 "$work/$name.err" >&2
    exit 1
  }
  local wall user sys peak cpu
  read -r wall user sys peak <"$work/$name.time"
  cpu=$(echo "$user + $sys" | bc)
  local bw=${name}_wall bc_=${name}_cpu bp=${name}_peak
  if [ -z "${!bw:-}" ] || [ "$(echo "$wall < ${!bw}" | bc)" = 1 ]; then eval "$bw=$wall"; fi
  if [ -z "${!bc_:-}" ] || [ "$(echo "$cpu < ${!bc_}" | bc)" = 1 ]; then eval "$bc_=$cpu"; fi
  if [ -z "${!bp:-}" ] || [ "$peak" -lt "${!bp}" ]; then eval "$bp=$peak"; fi
}

ratio() { echo "scale=2; $1 / $2" | bc; }

# Shared by the benchmark scripts (sourced). Every timed sample is printed as
# a raw record, so that a kept run can be checked and its table regenerated:
#
#   sample FIGURE TOOL ROUND SECONDS     one timed run
#   peak TOOL ROUND KIB                  one run's peak resident set
#   median FIGURE TOOL SECONDS           the median of a figure's samples
#   load 1MIN 5MIN 15MIN                 the machine's load average now
#
# Other lines are for people. RUNS sets the rounds (default 9, or 1 with
# BENCH_SHORT=1, the smoke run that CI makes: every benchmark runs and every
# output is checked, nothing is judged by its figures).

bench_runs=${RUNS:-$([[ -n ${BENCH_SHORT:-} ]] && echo 1 || echo 9)}

bench_load() { echo "load $(cut -d' ' -f1-3 /proc/loadavg)"; }

# The clock is read straight from $EPOCHREALTIME, never in a command
# substitution: its fork would fall inside the timed span (about 0.6 ms here,
# a tenth of a verification). bench_seconds START END prints END - START.
bench_seconds() { echo "$2 - $1" | bc -l; }

# median FIGURE TOOL SECONDS...: prints the median record (the upper middle
# for an even count).
bench_median() {
  local figure=$1 tool=$2
  shift 2
  local m
  m=$(printf '%s\n' "$@" | sort -g | sed -n "$(($# / 2 + 1))p")
  printf 'median %s %s %.4f\n' "$figure" "$tool" "$m"
}

# bench_turns FIGURE PREP CHECK TOOL=COMMAND...: for each round, runs PREP
# and then each tool's command in turn (so a change in the machine's load
# falls on all of them alike), and CHECK after each, untimed, with $tool set;
# prints every sample and then each tool's median. PREP, CHECK and the
# commands are eval'ed; output is discarded and a failure stops the benchmark.
bench_turns() {
  local figure=$1 prep=$2 check=$3
  shift 3
  local -A samples=()
  local pair tool cmd start end t round
  for ((round = 1; round <= bench_runs; round++)); do
    for pair in "$@"; do
      tool=${pair%%=*} cmd=${pair#*=}
      eval "$prep"
      start=$EPOCHREALTIME
      eval "$cmd" >/dev/null || { echo "$figure: $tool failed: $cmd" >&2; return 1; }
      end=$EPOCHREALTIME
      t=$(bench_seconds "$start" "$end")
      eval "$check" || { echo "$figure: the output of $tool is wrong" >&2; return 1; }
      printf 'sample %s %s %d %.4f\n' "$figure" "$tool" "$round" "$t"
      samples[$tool]+=" $t"
    done
  done
  for pair in "$@"; do
    tool=${pair%%=*}
    # shellcheck disable=SC2086  # the samples are words
    bench_median "$figure" "$tool" ${samples[$tool]}
  done
}

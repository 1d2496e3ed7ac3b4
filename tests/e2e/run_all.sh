#!/usr/bin/env bash
# Runs every end-to-end scenario group (tests/e2e/test_*.sh) and the Windows
# platform layer's contract tests under Wine, on one virtual display with one
# template prefix. Prints PASS/FAIL/SKIP per scenario and a summary; exits
# non-zero on any failure, when nothing passed, and in CI (TV_CI=1) on any
# skip. Needs build/win32 (or $TV_WIN32_BUILD) built, contract_tests.exe too.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

mkdir -p "$TV_E2E_OUT"
tv_begin_run || { echo "FAIL e2e harness could not start"; exit 1; }

results="$TV_E2E_OUT/results.txt"
: >"$results"

# The contract tests run in a prefix of their own, like a scenario.
scenario_contract_tests() {
  tv_prefix
  # A directory link, which no Windows program can make under Wine, for
  # PlacesContract.LinksInParentsAreFollowed.
  mkdir -p "$WINEPREFIX/drive_c/tvlinks/target/inner" && ln -s target "$WINEPREFIX/drive_c/tvlinks/link"
  TV_CONTRACT_LINKS='C:\tvlinks' wine "$TV_WIN32_BUILD/contract_tests.exe" --gtest_brief=1
}

start=$SECONDS
if [ -f "$TV_WIN32_BUILD/contract_tests.exe" ]; then
  tv_run_scenario scenario_contract_tests win32 | tee -a "$results"
else
  echo "FAIL win32.contract_tests (missing $TV_WIN32_BUILD/contract_tests.exe)" | tee -a "$results"
fi
# Each test contract_tests.exe skipped (GTEST_SKIP) counts as a skipped
# scenario, which fails the run in CI. gtest names them unless --gtest_brief
# is given; then only its "[  SKIPPED ] N tests." line counts them.
count_contract_skips() {
  local log="$TV_E2E_OUT/win32.contract_tests/log.txt" names count i name
  names=$(sed -n 's/\r$//; s/^\[  SKIPPED \] \([A-Za-z0-9_/.]*\)$/\1/p' "$log" 2>/dev/null | sort -u)
  if [ -z "$names" ]; then
    count=$(sed -n 's/\r$//; s/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}[.,].*/\1/p' "$log" 2>/dev/null | head -n1)
    for ((i = 1; i <= ${count:-0}; i++)); do names+="${names:+$'\n'}skipped-$i-of-$count"; done
  fi
  [ -n "$names" ] || return 0
  printf '%s\n' "$names" |
    while IFS= read -r name; do
      if [ "${TV_CI:-}" == 1 ]; then
        echo "FAIL win32.contract_tests.$name (skipped, and CI must run every test)"
      else
        echo "SKIP win32.contract_tests.$name (skipped by the test)"
      fi
    done
}
if [ -f "$TV_WIN32_BUILD/contract_tests.exe" ]; then count_contract_skips | tee -a "$results"; fi
group_out="$TV_E2E_OUT/.group.out"
for group in "$here"/test_*.sh; do
  bash "$group" | tee "$group_out"
  rc=${PIPESTATUS[0]}
  cat "$group_out" >>"$results"
  # A group that breaks before reporting must not pass unnoticed, nor one
  # that ends early (a guard, an exit 0) without running its scenarios.
  name=$(basename "$group" .sh)
  if [ "$rc" -ne 0 ] && ! grep -q '^FAIL ' "$group_out"; then
    echo "FAIL $name (exited $rc without a result)" | tee -a "$results"
  elif ! grep -Eq "^SUMMARY ${name#test_}: [0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$" "$group_out" ||
       ! grep -Eq '^(PASS|FAIL|SKIP) ' "$group_out"; then
    echo "FAIL $name (ended without running its scenarios)" | tee -a "$results"
  fi
done
rm -f "$group_out"

passed=$(grep -c '^PASS ' "$results")
failed=$(grep -c '^FAIL ' "$results")
skipped=$(grep -c '^SKIP ' "$results")
echo "e2e: $passed passed, $failed failed, $skipped skipped in $((SECONDS - start)) s (output in $TV_E2E_OUT)"
if [ "${TV_CI:-}" == 1 ] && [ "$skipped" -gt 0 ]; then
  echo "FAIL e2e: $skipped skipped, and CI must run every scenario"
  exit 1
fi
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]

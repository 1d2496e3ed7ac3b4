#!/usr/bin/env bash
# The performance table from one run's raw records (bench_lib.sh): medians in
# seconds, each ratio against its peer, the goal and whether it is met.
#
# Usage: bench/table.sh [RESULTS]            prints the table (default: the
#                                            newest file in bench/results)
#        bench/table.sh --readme [RESULTS]   replaces the table in README.md
#                                            between its bench-table markers
set -euo pipefail
cd "$(dirname "$0")/.."
readme=
if [[ ${1:-} == --readme ]]; then
  readme=README.md
  shift
fi
results=${1:-$(ls -1 bench/results/*.txt 2>/dev/null | sort | tail -n1)}
[[ -f $results ]] || { echo "no results file: ${results:-bench/results is empty}" >&2; exit 1; }

table=$(awk -v file="$results" '
  $1 == "median" { m[$2 "/" $3] = $4 }
  $1 == "peak" { n = ++pn[$2]; pk[$2, n] = $4 }
  $1 == "load" { load = load (load == "" ? "" : ", then ") $2 " " $3 " " $4 }
  $1 == "#" && $2 == "commit" { commit = $3 }
  $1 == "#" && $2 == "date" { date = $3 }
  function has(k) { return k in m }
  function median_peak(tool,   i, j, t, n, v) {
    n = pn[tool]
    for (i = 1; i <= n; i++) v[i] = pk[tool, i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return v[int(n / 2) + 1]
  }
  function row(what, peer, ours, theirs, goal,   r, met) {
    r = ours / theirs
    met = goal == "" ? "" : (r <= goal + 0 ? "met" : "not met")
    printf "| %s | %s | %.3f s | %.3f s | %.2f | %s |\n", what, peer, ours, theirs, r, \
      goal == "" ? "" : "<= " goal " (" met ")"
  }
  function pair(what, peer, a, b, goal) { if (has(a) && has(b)) row(what, peer, m[a], m[b], goal) }
  END {
    printf "| Figure | Peer | Ours (median) | Peer (median) | Ratio | Goal |\n|---|---|---|---|---|---|\n"
    pair("`tvpack verify` of the archive as `tvpack pack` wrote it", "`sum -s` of the same file", "verify/tvpack", "verify/sum-s", "0.5")
    pair("`tvpack verify` of a copy written in 64 KiB pieces", "`sum -s` of that copy", "verify-copied/tvpack", "verify-copied/sum-s", "0.5")
    pair("verification, in process", "`memcpy` of the archive", "verify-mem/verify", "verify-mem/memcpy", "1.0")
    pair("`tvpack extract`", "`tar -b 2048 --no-same-owner --no-same-permissions -m -xf`", "extract/tvpack", "extract/tar-tuned", "1.0")
    pair("`tvpack extract`", "`tar -xf` (defaults)", "extract/tvpack", "extract/tar-default", "")
    pair("`tvpack pack`", "`tar -b 2048 -cf`", "pack/tvpack", "pack/tar-tuned", "1.0")
    pair("`tvpack pack`", "`tar -cf` (defaults)", "pack/tvpack", "pack/tar-default", "")
    pair("installation run, natively, with the uninstaller copy", "`tar -xf` of the tree and the image", "native-install/run", "native-install/tar", "")
    pair("installation run, natively, extraction alone", "`tar -xf` of the tree", "native-extract/run", "native-extract/tar", "")
    pair("`tvsetup.exe /q` under Wine", "NSIS `/S`, `CRCCheck off`", "wine-quiet/tvsetup", "wine-quiet/nsis-nocrc", "0.9")
    pair("`tvsetup.exe /q` under Wine", "NSIS `/S`, CRC check on", "wine-quiet/tvsetup", "wine-quiet/nsis-crc", "")
    f = "wine-quiet/floor-gui"
    if (has(f) && has("wine-quiet/tvsetup") && has("wine-quiet/nsis-nocrc"))
      row("`tvsetup.exe /q` under Wine, time above the floor", "NSIS `CRCCheck off`, above the floor",
          m["wine-quiet/tvsetup"] - m[f], m["wine-quiet/nsis-nocrc"] - m[f], "0.9")
    if (has(f) && has("wine-quiet/tvsetup") && has("wine-quiet/nsis-crc"))
      row("`tvsetup.exe /q` under Wine, time above the floor", "NSIS, CRC check on, above the floor",
          m["wine-quiet/tvsetup"] - m[f], m["wine-quiet/nsis-crc"] - m[f], "")
    if (has(f)) printf "| the floor: an empty program loading the GUI libraries, under Wine | | %.3f s | | | |\n", m[f]
    if (has("wine-quiet/floor-bare")) printf "| an empty program, under Wine | | %.3f s | | | |\n", m["wine-quiet/floor-bare"]
    w = "the wizard'"'"'s run under Wine, Install to completion message"
    if (has("wine-wizard/tvsetup") && has("wine-wizard/nsis-visible")) {
      row(w, "NSIS with its progress page, `CRCCheck off`, start to exit", m["wine-wizard/tvsetup"], m["wine-wizard/nsis-visible"], "")
      if (has(f))
        row(w, "the same NSIS run less the floor", m["wine-wizard/tvsetup"], m["wine-wizard/nsis-visible"] - m[f], "")
    } else if (has("wine-wizard/tvsetup"))
      printf "| %s | | %.3f s | | | |\n", w, m["wine-wizard/tvsetup"]
    if (pn["tvsetup"] && pn["floor-gui"]) {
      ours = median_peak("tvsetup"); floor = median_peak("floor-gui")
      printf "\n| Peak resident set under Wine (medians) | KiB | above the floor |\n|---|---|---|\n"
      printf "| `tvsetup.exe /q` | %d | %.1f MiB (goal <= 72 MiB: %s) |\n", ours, (ours - floor) / 1024, \
        (ours - floor) / 1024 <= 72 ? "met" : "not met"
      if (pn["nsis-nocrc"]) printf "| NSIS, `CRCCheck off` | %d | %.1f MiB |\n", median_peak("nsis-nocrc"), (median_peak("nsis-nocrc") - floor) / 1024
      if (pn["nsis-crc"]) printf "| NSIS, CRC check on | %d | %.1f MiB |\n", median_peak("nsis-crc"), (median_peak("nsis-crc") - floor) / 1024
      printf "| the floor (GUI libraries) | %d | |\n", floor
      if (pn["floor-bare"]) printf "| an empty program | %d | |\n", median_peak("floor-bare")
    }
    printf "\nCommit %s, %s; load average (1, 5, 15 min) %s. Raw records: `%s`.\n", commit, date, load, file
  }' "$results")

if [[ -z $readme ]]; then
  printf '%s\n' "$table"
  exit 0
fi
begin='<!-- bench-table begin (bench/table.sh --readme) -->'
end='<!-- bench-table end -->'
grep -qF "$begin" "$readme" || { echo "$readme has no line $begin" >&2; exit 1; }
TABLE=$table awk -v begin="$begin" -v end="$end" '
  $0 == begin { print; print ENVIRON["TABLE"]; skip = 1; next }
  $0 == end { skip = 0 }
  !skip' "$readme" >"$readme.new"
mv "$readme.new" "$readme"
echo "README.md: table from $results"

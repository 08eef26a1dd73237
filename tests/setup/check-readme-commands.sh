#!/usr/bin/env bash
# The README's set-up block: the test command comes first (the run lasts until Ctrl-C), both commands are
# executable scripts at the root that bring make themselves, and CI calls the test command as written.
set -euo pipefail
root=${1:?project folder}
cd "$root"
fail() { echo "FAIL: $*" >&2; exit 1; }

block=$(awk '/^## Set-up/{on=1} on&&/^```/{n++; next} on&&n==1{print} n==2{exit}' README.md)
[[ -n "$block" ]] || fail "README has no set-up code block"
mapfile -t cmds < <(printf '%s\n' "$block" | sed -e 's/#.*//' -e 's/[[:space:]]*$//' | grep -v '^$')
((${#cmds[@]} == 2)) || fail "the set-up block should hold exactly two commands, found: ${cmds[*]}"
test_cmd=${cmds[0]}
run_cmd=${cmds[1]}
[[ "$test_cmd" == *test* ]] || fail "the first command should run the tests, got '$test_cmd'"
[[ "$run_cmd" == *run* ]] || fail "the second command should run the wall, got '$run_cmd'"

for c in "$test_cmd" "$run_cmd"; do
  script=${c%% *}
  [[ -f "$script" && -x "$script" ]] || fail "'$script' is not an executable file at the root"
  grep -q 'ensure-make' "$script" || fail "'$script' does not bring make on a bare machine"
done
grep -qx "$test_cmd" .ci/run || fail ".ci/run does not call '$test_cmd' as the README writes it"
echo "ok: tests '$test_cmd', wall '$run_cmd'"

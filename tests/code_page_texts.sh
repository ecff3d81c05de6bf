#!/usr/bin/env bash
# The check of the sources' texts: a literal holding a letter with its tone precomposed is found
# wherever the literal stands (after a character literal, a digit separator, in a raw string),
# comments and the code page's own form are not, and --fix writes the letters as the code page
# keeps them (a letter spelled with escapes is only reported); a literal whose line says the game
# writes it precomposed is left as it is.
set -u
checker="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "code_page_texts: $*" >&2; exit 1; }

acute=$'\xcc\x81' grave=$'\xcc\x80'
cat >"$work/sample.cpp" <<EOF
const char* sold = "Bán";
// "Bán" in a comment
/* "Bán" in a block comment */
const char* kept = "Ba${acute}n";
const char* escaped = "\\xC3\\xA1";
char quote = '"'; const char* count = "số";
int big = 1'000'000; const char* speech = "Tiếng";
const char* raw = R"x(Thời)x";
const char* hats = "đây, ơi, ưa, ăn";
const char* wide = "漢";
const char* own = "Bán"; // tones precomposed as the game writes this text
EOF

report=$(python3 "$checker" "$work" 2>/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "a precomposed tone passed the check (status $status)"
lines=$(printf '%s\n' "$report" | sed -n 's/^.*sample\.cpp:\([0-9]*\):.*$/\1/p' | tr '\n' ' ')
[ "$lines" = "1 5 6 7 8 " ] || fail "reported lines '$lines', expected '1 5 6 7 8 '"

python3 "$checker" --fix "$work" >/dev/null 2>&1
expected=$(cat <<EOF
const char* sold = "Ba${acute}n";
// "Bán" in a comment
/* "Bán" in a block comment */
const char* kept = "Ba${acute}n";
const char* escaped = "\\xC3\\xA1";
char quote = '"'; const char* count = "sô${acute}";
int big = 1'000'000; const char* speech = "Tiê${acute}ng";
const char* raw = R"x(Thơ${grave}i)x";
const char* hats = "đây, ơi, ưa, ăn";
const char* wide = "漢";
const char* own = "Bán"; // tones precomposed as the game writes this text
EOF
)
[ "$(cat "$work/sample.cpp")" = "$expected" ] || fail "the fix wrote: $(cat "$work/sample.cpp")"

report=$(python3 "$checker" "$work" 2>/dev/null)
lines=$(printf '%s\n' "$report" | sed -n 's/^.*sample\.cpp:\([0-9]*\):.*$/\1/p' | tr '\n' ' ')
[ "$lines" = "5 " ] || fail "after the fix, reported lines '$lines', expected only the escaped one"
exit 0

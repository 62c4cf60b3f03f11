# Sourced by the scripts that check what the real program wrote on stdout
# (e2e.sh, and the Windows program's tests under Wine): the demo's own lines.
# Expects `fail` and the run's stdout in "$work/stdout".
start_lines=$'Please wait.\nStarting demo animation\n'
credits=$'Demo animation is over\n      --  TALU VERN  --\n\nreleased in january 1997\ncode:     ORVA\nmusic:    KESTO\ngraphics: LIRU\n\nYou can contact us: (we\'re not pirates)\nORVA:                   KESTO:                    LIRU:\n'

stdout_is() {
    local expected="$1"
    cmp -s "$work/stdout" <(printf '%s' "$expected") || fail "stdout differs from what was expected"
}
stdout_is_the_whole_run() {
    # The contact lines that follow are checked by the unit tests; here: the
    # fixed lines in their order, then exactly six more lines, the last
    # without a newline.
    local text
    text="$(cat "$work/stdout"; printf x)"
    text="${text%x}"
    [ "${text:0:${#start_lines}}" = "$start_lines" ] || fail "stdout does not start with the start-up lines"
    local rest="${text:${#start_lines}}"
    [ "${rest:0:${#credits}}" = "$credits" ] || fail "stdout has not the credits after the start-up lines"
    local contact="${rest:${#credits}}"
    [ "$(printf '%s' "$contact" | wc -l)" -eq 5 ] || fail "not six contact lines"
    [ "${contact: -1}" != $'\n' ] || fail "the last line ends in a newline"
    case "$contact" in *@example.org) ;; *) fail "the last line is not an e-mail address" ;; esac
}

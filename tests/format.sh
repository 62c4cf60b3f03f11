#!/usr/bin/env bash
# The program's code follows .clang-format (attached braces, 120 columns,
# sorted includes).  Prints every file that does not; fails if there is one.
# The tests and the makers in tools/ keep their hand-laid tables and are not
# checked.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
format="${CLANG_FORMAT:-clang-format}"
status=0
while IFS= read -r file; do
    if ! "$format" --dry-run -Werror "$file" >/dev/null 2>&1; then
        echo "$file: not formatted ($format -i $file)"
        status=1
    fi
done < <(find numeric assets raster scene system flow sdl capture web bench data fuzz \
             -name '*.cpp' -o -name '*.h' | sort)
[ $status -eq 0 ] && echo "the program's code follows .clang-format"
exit $status

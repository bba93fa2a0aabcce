#!/usr/bin/env bash
# Every relative link of the README, the pages in docs/ and bench/README.md leads to a file or
# folder of the repository. Prints each broken link and fails when there is one.
#   check_links.sh source-folder
set -euo pipefail
cd "$1"
faults=0
for page in README.md docs/*.md bench/README.md; do
  [ -f "$page" ] || continue
  folder=$(dirname "$page")
  # Markdown links [text](target); a target may not hold blanks or parentheses.
  while IFS= read -r target; do
    case "$target" in
      http://* | https://* | mailto:* | '#'*) continue ;;
    esac
    path=${target%%#*}
    if [ ! -e "$folder/$path" ]; then
      echo "$page: link to $target leads nowhere"
      faults=$((faults + 1))
    fi
  done < <(grep -o '\](\([^) ]*\))' "$page" | sed 's/^](\(.*\))$/\1/')
done
[ "$faults" -eq 0 ]

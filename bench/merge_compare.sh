#!/usr/bin/env bash
# Appends generated documents (a heading, Chinese and Latin paragraphs, a table and a
# picture each) to a base document with the engine (merge_bench) and with LibreOffice
# (lo_merge.py, through UNO), in one run; prints both append times and their ratio, then
# opens the engine's merged document in LibreOffice and counts what arrived.
#
#   bench/merge_compare.sh [BIN_FOLDER [COUNT]]     (defaults: build/bin, 200)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bin}
count=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/gen_parts.py" "$work/in" "$count"
parts=("$work"/in/part_*.docx)

echo "== engine (merge_bench)"
"$bin/merge_bench" "$work/in/base.docx" "$work/engine.docx" "${parts[@]}" | tee "$work/engine.txt"
echo "== LibreOffice (insertDocumentFromURL)"
/usr/bin/python3 "$here/lo_merge.py" merge "$work/in/base.docx" "$work/office.docx" "${parts[@]}" | tee "$work/office.txt"

engine=$(awk '$1 == "append" {print $2}' "$work/engine.txt")
office=$(awk '$1 == "append" {print $2}' "$work/office.txt")
awk -v e="$engine" -v o="$office" 'BEGIN {
    printf "== appends of %d documents: engine %.3f s, LibreOffice %.3f s, engine %.1f times faster\n", '"$count"', e, o, o / e }'

echo "== the engine's merged document opened in LibreOffice"
/usr/bin/python3 "$here/lo_merge.py" check "$work/engine.docx" "$count"

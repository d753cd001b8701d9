#!/usr/bin/env bash
# Generates a bid from COUNT generated documents (a heading, Chinese and Latin paragraphs, a
# table and a picture each) with generate_bench, and appends the same documents with
# LibreOffice (lo_merge.py, through UNO) in the same run; prints both and the two ratios:
# the generation without its page-number pass against LibreOffice's appends, and the whole
# run (contents page numbers and PDF included) against the same appends.
#
#   bench/generate_compare.sh [BIN_FOLDER [COUNT [STYLE]]]     (defaults: build/bin, 200, 1)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bin}
count=${2:-200}
style=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/gen_parts.py" "$work/in" "$count"
mv "$work/in/base.docx" "$work/base.docx"
parts=("$work"/in/part_*.docx)

echo "== engine (generate_bench)"
"$bin/generate_bench" --docs "$work/in" --style "$style" --out "$work/bid.docx" --pdf "$work/bid.pdf" | tee "$work/engine.txt"
echo "== LibreOffice (insertDocumentFromURL)"
/usr/bin/python3 "$here/lo_merge.py" merge "$work/base.docx" "$work/office.docx" "${parts[@]}" | tee "$work/office.txt"

fast=$(awk '$1 == "generation" {gsub(/[()]/, ""); print $8}' "$work/engine.txt")
whole=$(awk '$1 == "whole" {print $3}' "$work/engine.txt")
office=$(awk '$1 == "append" {print $2}' "$work/office.txt")
awk -v f="$fast" -v w="$whole" -v o="$office" 'BEGIN {
    printf "== %d documents: generation without page numbers %.3f s, LibreOffice appends %.3f s: %.1f times faster\n", '"$count"', f, o, o / f
    printf "== whole run with contents page numbers and PDF %.3f s: %.2f of the LibreOffice appends\n", w, w / o }'

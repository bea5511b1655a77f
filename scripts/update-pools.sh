#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Rebuilds data/pools/ from official question pools as the question pool committee publishes
# them in PDF.
#   update-pools.sh POOL.pdf...
# For each PDF: its text as data/pools/CLASS-YEARS.txt (pdftotext -layout), and each figure
# image embedded in it at full resolution, without white margins, as
# data/pools/figures/NAME.png. The embedded images are named, in page order, after the
# figures the questions name, in their natural order (T-1, T-2, ...; E5-1, E6-1, E6-2, ...).
# A pool of the same class that was there before, text and figures, is replaced. Then
# README.md is written again from the texts.
# Needs poppler-utils (pdftotext, pdfimages) and ImageMagick (convert).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/data/pools

if [ "$#" -eq 0 ]; then
  sed -n '3,12p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$data/figures"

# The pool's title line, "2026-2030 Technician Class Question Pool", from the text.
pool_title() { # text-file
  grep -m1 -E '^[[:space:][:cntrl:]]*[0-9]{4} *- *[0-9]{4} +[A-Za-z ]+ Class' "$1" \
    | sed -E 's/^[[:space:][:cntrl:]]*([0-9]{4}) *- *([0-9]{4}) +([A-Za-z ]+) Class.*/\1-\2 \3 Class Question Pool/'
}

# The first "Effective ..." line of the text, as printed.
effective_line() { # text-file
  grep -m1 -E '^[[:space:][:cntrl:]]*Effective ' "$1" | sed -E 's/^[[:space:][:cntrl:]]+//; s/[[:space:]]+$//'
}

# The figures that the questions name, normalized ("figure T1" is T-1), in natural order.
figure_names() { # text-file
  grep -o -i -E '\bfigure +[A-Z][0-9]*-?[0-9]+\b' "$1" \
    | sed -E 's/^[Ff]igure +//; s/^([A-Za-z])([0-9]*)-?([0-9]+)$/\U\1\E\2-\3/' \
    | sort -u -V
}

for pdf in "$@"; do
  [ -f "$pdf" ] || { echo "update-pools: $pdf: no such file" >&2; exit 1; }
  text=$work/pool.txt
  pdftotext -layout "$pdf" "$text"
  title=$(pool_title "$text")
  if [ -z "$title" ]; then
    echo "update-pools: $pdf: no title such as \"2026-2030 Technician Class\" in its text" >&2
    exit 1
  fi
  years=${title%% *}
  class=$(echo "$title" | sed -E 's/^[0-9-]+ (.*) Class Question Pool$/\1/')
  name=$(echo "$class" | awk '{print tolower($NF)}')-$years
  letter=$(echo "$class" | awk '{print toupper(substr($NF, 1, 1))}')

  mapfile -t names < <(figure_names "$text")
  # Embedded images only; their soft masks are listed as "smask".
  mapfile -t images < <(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image" {print $2}')
  if [ "${#names[@]}" -ne "${#images[@]}" ]; then
    echo "update-pools: $pdf embeds ${#images[@]} image(s) for ${#names[@]} figure(s)" \
      "(${names[*]}). Extract them with pdfimages -png, cut each figure out, and save it" \
      "as data/pools/figures/NAME.png by hand." >&2
    exit 1
  fi
  pdfimages -png "$pdf" "$work/image"

  # The pool of this class that was there before goes, text and figures.
  find "$data" -maxdepth 1 -name "$(echo "$class" | awk '{print tolower($NF)}')-*.txt" -delete
  find "$data/figures" -maxdepth 1 -regextype posix-extended \
    -regex ".*/${letter}[0-9]*-[0-9]+\.png" -delete
  cp "$text" "$data/$name.txt"
  for i in "${!names[@]}"; do
    source=$(printf '%s/image-%03d.png' "$work" "${images[$i]}")
    # Without margins, with a thin white border, and without dates so that the file
    # changes only when the picture does.
    convert "$source" -fuzz 10% -trim +repage -bordercolor white -border 8 -strip \
      -define png:exclude-chunks=date,time "$data/figures/${names[$i]}.png"
  done
  echo "$name: $title, ${#names[@]} figure(s): ${names[*]}"
  # A description is kept with its figure's name: it may no longer fit the new picture.
  for figure in "${names[@]}"; do
    if [ -f "$data/figures/$figure.txt" ]; then
      echo "  check that figures/$figure.txt still describes the new figure $figure"
    else
      echo "  write figures/$figure.txt, the description of figure $figure"
    fi
  done
  for described in "$data"/figures/"$letter"*.txt; do
    [ -e "$described" ] || continue
    [ -f "${described%.txt}.png" ] || rm -f "$described"
  done
done

# The README, from the texts now in the folder.
{
  cat <<'EOF'
# Official question pools

The question pools of the three US amateur radio licence examinations now in use, as the
question pool committee of the National Conference of Volunteer Examiner Coordinators
(NCVEC) publishes them at <https://www.ncvec.org>. The committee places the pools and their
figures in the public domain. The build makes Vorpella's default question database from
this folder (`vorpella-pool import`); nothing else in the project is generated from it.

| file | pool | as printed in the pool |
|---|---|---|
EOF
  for text in "$data"/*.txt; do
    echo "| \`$(basename "$text")\` | $(pool_title "$text") | $(effective_line "$text") |"
  done
  cat <<'EOF'

- Each `.txt` file is the text of the committee's PDF file as `pdftotext -layout` gives it,
  unchanged: the errata notes, the syllabus and the questions. Each pool is valid from
  July 1 of its first year to June 30 of its last.
- `figures/` holds the figures that questions refer to, one PNG file per figure, named after
  it (`T-1.png`, `E6-3.png`). Each is an image embedded in the PDF file, at the resolution
  the PDF holds it, with its white margins cut away. Vorpella's import scales them to its
  picture window.
- Beside each figure, `figures/NAME.txt` (`T-1.txt`) says in plain sentences what the figure
  shows, for a learner who cannot see it. These are Vorpella's own words, not the
  committee's. The import keeps them in the database (table `FigureTexts`); the program
  gives them to screen readers as the figure's description, reads them out with the
  question, and shows them as the figure's tooltip. `vorpella-pool check` notes a figure
  without one. The format: UTF-8 text; the lines of a paragraph are joined, and a blank line
  starts a new paragraph. What to write: what a sighted learner takes from the figure, and
  nothing more. In a schematic, each numbered or labelled part by the shape of its symbol
  and what it is connected to (where a question asks what a symbol is, its shape, never its
  name); in a chart, the axes, their scales and the marked points with their values as read
  off the chart; in the Smith chart, the lines, circles and arcs and their marks.

| figure | description | pool |
|---|---|---|
EOF
  for figure in "$data"/figures/*.png; do
    base=$(basename "$figure" .png)
    for text in "$data"/*.txt; do
      if [ "$(echo "$base" | cut -c1)" = "$(pool_title "$text" | awk '{print toupper(substr($2, 1, 1))}')" ]; then
        description="\`figures/$base.txt\`"
        [ -f "$data/figures/$base.txt" ] || description="none yet"
        echo "| \`figures/$base.png\` | $description | $(pool_title "$text") |"
      fi
    done
  done
  cat <<'EOF'

## Updating

When the committee publishes a new pool (the next General pool takes effect on
2027-07-01), download its PDF file and run, from the top of the project:

```sh
bash scripts/update-pools.sh general-2027-2031.pdf
```

It replaces the text and the figures of the pool of the same class and writes this file
again. It needs `pdftotext` and `pdfimages` (Debian's poppler-utils) and ImageMagick's
`convert`; `scripts/install-deps.sh` installs them. It names the images embedded in the PDF
after the figures the questions name, in order, and stops when their numbers differ (as when
one image holds several figures): then cut the figures out by hand and save each as
`figures/NAME.png`. Look at every figure before you commit them.
EOF
} > "$data/README.md"

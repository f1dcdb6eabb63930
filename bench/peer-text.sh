#!/usr/bin/env bash
# The peer benchmark: the same text document printed to PCL by this package (printdoc, in
# vector and in raster render mode) and by Ghostscript's ljet4 device fed the document as
# PostScript, both at 600 dpi on A4, timed in the same run in turns (A B A B ...). Prints, per
# mode, the median wall times, their ratio (package / Ghostscript), the peak memory and the
# bytes per page; then the package's peak memory for a short and a long job. It reports and
# never fails on a figure. Ghostscript is installed from Debian when missing.
#
# usage: bench/peer-text.sh [--pages N] [--runs N] [--memory-pages SHORT,LONG]
#   VARKO_BUILD_DIR  the build to use (default: build/ beside this folder; built when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VARKO_BUILD_DIR:-$here/build}
pages=100
runs=3
memory_pages=10,1000
while [ $# -gt 0 ]; do
  case "$1" in
    --pages) pages=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --memory-pages) memory_pages=$2; shift 2 ;;
    *) echo "usage: $0 [--pages N] [--runs N] [--memory-pages SHORT,LONG]" >&2; exit 2 ;;
  esac
done

if ! command -v gs >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends ghostscript
fi
if [ ! -x "$build/bin/printdoc" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" --parallel "$(nproc)"
fi

work=$(mktemp -d "$build/peer-text.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A machine state of the benchmark's own, never the user's.
export VARKO_ROOT="$work/machine"

# N pages of 60 lines of 80 columns, as plain text and as PostScript in 10-point Courier with
# the same layout printdoc gives a text file (half-inch margins, six lines to the inch).
make_documents() {
  local n=$1 text=$2 ps=$3
  awk -v pages="$n" -v text="$text" -v ps="$ps" 'BEGIN {
    words = "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. "
    len = length(words)
    print "%!PS-Adobe-3.0" > ps
    print "%%Pages: " pages > ps
    print "<< /PageSize [595 842] >> setpagedevice /Courier findfont 10 scalefont setfont" > ps
    for (p = 0; p < pages; ++p) {
      printf "%%%%Page: %d %d\n", p + 1, p + 1 > ps
      for (l = 0; l < 60; ++l) {
        k = ((p * 60 + l) * 7) % len
        line = substr(words words, k + 1, 80)
        print line > text
        esc = line
        gsub(/[\\()]/, "\\\\&", esc)
        printf "36 %.2f moveto (%s) show\n", 842 - 36 - 7.5 - l * 12, esc > ps
      }
      print "showpage" > ps
    }
  }'
}

# Wall seconds and peak kilobytes of one command, as "seconds kilobytes".
measure() {
  /usr/bin/time -o "$work/time" -f "%e %M" "$@" >/dev/null 2>&1
  tail -1 "$work/time"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

make_documents "$pages" "$work/doc.txt" "$work/doc.ps"
# The first job installs the driver package and the printer: not timed.
"$build/bin/printdoc" --output "$work/warm.prn" "$work/doc.txt" >/dev/null

echo "Peer benchmark: $pages pages of 60 lines of 10-point monospaced text, 600 dpi, A4; $runs turns each (A B A B)"
echo "$(nproc) processors; load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
printf '%-8s %12s %12s %8s %14s %14s %14s %14s\n' mode package_s ghostscript_s ratio package_MB ghostscript_MB package_B/page gs_B/page
for mode in vector raster; do
  graphics=1
  [ "$mode" = raster ] && graphics=0
  : > "$work/a" ; : > "$work/b"
  for ((i = 0; i < runs; ++i)); do
    measure "$build/bin/printdoc" --output "$work/package.prn" --resolution 600 --set "iGraphicsMode=$graphics" \
      "$work/doc.txt" >> "$work/a"
    measure gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ljet4 -r600 -sPAPERSIZE=a4 -sOutputFile="$work/gs.pcl" \
      "$work/doc.ps" >> "$work/b"
  done
  a=$(cut -d' ' -f1 "$work/a" | median)
  b=$(cut -d' ' -f1 "$work/b" | median)
  am=$(cut -d' ' -f2 "$work/a" | sort -n | tail -1)
  bm=$(cut -d' ' -f2 "$work/b" | sort -n | tail -1)
  ab=$(stat -c %s "$work/package.prn")
  bb=$(stat -c %s "$work/gs.pcl")
  awk -v m="$mode" -v a="$a" -v b="$b" -v am="$am" -v bm="$bm" -v ab="$ab" -v bb="$bb" -v n="$pages" 'BEGIN {
    printf "%-8s %12.3f %12.3f %8.2f %14.1f %14.1f %14d %14d\n", m, a, b, (b > 0 ? a / b : 0), am / 1024, bm / 1024,
           ab / n, bb / n }'
done

# Peak memory of a short and of a long job (the long one must not grow with the page count).
short=${memory_pages%,*}
long=${memory_pages#*,}
echo
echo "Peak memory of the package by job length (MB):"
printf '%-8s %10s %10s %8s\n' mode "$short pages" "$long pages" ratio
for mode in vector raster; do
  graphics=1
  [ "$mode" = raster ] && graphics=0
  make_documents "$short" "$work/short.txt" "$work/short.ps"
  make_documents "$long" "$work/long.txt" "$work/long.ps"
  s=$(measure "$build/bin/printdoc" --output "$work/short.prn" --set "iGraphicsMode=$graphics" "$work/short.txt" | cut -d' ' -f2)
  l=$(measure "$build/bin/printdoc" --output "$work/long.prn" --set "iGraphicsMode=$graphics" "$work/long.txt" | cut -d' ' -f2)
  awk -v m="$mode" -v s="$s" -v l="$l" 'BEGIN { printf "%-8s %10.1f %10.1f %8.2f\n", m, s / 1024, l / 1024, (s > 0 ? l / s : 0) }'
done

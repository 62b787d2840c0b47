#!/usr/bin/env bash
# The layers as the compiler sees them: each library's targets are compiled with the include
# directories the build gives them, and with those a header of a folder the layer may not use
# is not found, while one it may use is, with everything that header includes. And no source
# reaches round them with a path of its own ("../", "/").
# Usage: layers_test.sh COMPILER INCLUDES_DIR SOURCE_DIR
#   INCLUDES_DIR holds a file per target: its include directories, one a line.
set -u
compiler=$1 includes=$2 source=$3
. "$(dirname "$0")/../harness/checks.sh"

# target        header                        may it be included?
cases=(
  core          core/newton_2.h                         yes
  core          support/result.h                        yes
  core          console/text.h                          no
  core          report/report.h                         no
  core          graphics/picture/surface.h              no
  core          testing/harness/process.h               no
  outside_text  console/number_parser.h                 yes
  outside_text  core/extended.h                         no
  console       console/reader.h                        yes
  console       core/newton_2.h                         no
  console       report/report.h                         no
  console       graphics/picture/surface.h              no
  report        report/report.h                         yes
  report        core/newton_2.h                         yes
  report        console/reader.h                        yes
  report        graphics/picture/surface.h              no
  report        quindle/function.h                      no
  output_file   support/output_file.h                   yes
  output_file   console/process.h                       no
  output_file   core/newton_2.h                         no
  picture       graphics/picture/surface_console.h      yes
  picture       graphics/window/window.h                no
  picture       graphics/window/fit.h                   no
  picture       graphics/window/x11/connection.h        no
  picture       graphics/graphics.h                     no
  picture       console/transcript.h                    no
  backend       graphics/window/compose.h               yes
  backend       graphics/picture/surface.h              yes
  backend       graphics/window/x11/connection.h        no
  backend       graphics/window/wayland/toplevel.h      no
  backend       graphics/window/sdl/framebuffer.h       no
  backend       console/keyboard.h                      no
  window        graphics/window/window.h                yes
  window        graphics/window/x11/connection.h        yes
  window        graphics/window/wayland/connection.h    yes
  window        graphics/window/sdl/framebuffer.h       yes
  window        graphics/picture/surface.h              yes
  window        graphics/graphics.h                     no
  window        console/process.h                       no
  window        console/keyboard.h                      no
  x11           graphics/window/x11/desktop.h           yes
  x11           graphics/window/backend.h               yes
  x11           graphics/window/fit.h                   yes
  x11           graphics/picture/surface.h              yes
  x11           graphics/window/wayland/connection.h    no
  x11           graphics/window/wayland/toplevel.h      no
  x11           graphics/window/sdl/framebuffer.h       no
  x11           graphics/graphics.h                     no
  x11           console/keyboard.h                      no
  wayland       graphics/window/wayland/buffers.h       yes
  wayland       graphics/window/scaling.h               yes
  wayland       graphics/window/x11/connection.h        no
  wayland       graphics/window/x11/present.h           no
  wayland       graphics/window/sdl/framebuffer.h       no
  wayland       graphics/graphics.h                     no
  wayland       console/keyboard.h                      no
  sdl           graphics/window/sdl_window.h            yes
  sdl           graphics/window/x11/connection.h        no
  sdl           graphics/window/wayland/connection.h    no
  sdl           console/keyboard.h                      no
  graphics      graphics/graphics.h                     yes
  graphics      graphics/window/window.h                yes
  graphics      graphics/window/x11/connection.h        no
  graphics      graphics/window/wayland/connection.h    no
  graphics      console/process.h                       no
  graphics      core/newton_2.h                         no
  graphics      report/report.h                         no
  console_link  console/keyboard.h                      yes
  console_link  graphics/console_link.h                 yes
  console_link  graphics/window/x11/connection.h        no
  console_link  report/report.h                         no
  console_link  core/newton_2.h                         no
  quindle       report/sampling.h                       yes
  quindle       console/clear.h                         yes
  quindle       graphics/graphics.h                     no
  quindle       plomet/function.h                       no
  quindle       testing/harness/process.h               no
  scene         graphics/graphics.h                     yes
  scene         quindle/function.h                      no
  plomet        report/report.h                         yes
  plomet        graphics/console_link.h                 yes
  plomet        graphics/picture/png.h                  yes
  plomet        graphics/window/window.h                no
  plomet        quindle/function.h                      no
  plomet        testing/harness/pty_session.h           no
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Case N: a file that includes the header, preprocessed with the target's include directories.
probe() {
  local n=$1 target=$2 header=$3 flags=()
  while IFS= read -r directory; do
    [ -n "$directory" ] && flags+=("-I$directory")
  done <"$includes/$target"
  mkdir "$work/$n"
  printf '#include "%s"\n' "$header" >"$work/$n/probe.cpp"
  (cd "$work/$n" && "$compiler" -std=c++20 "${flags[@]}" -E -o /dev/null probe.cpp 2>errors)
  echo $? >"$work/$n/status"
}

n=0
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  probe $n "${cases[i]}" "${cases[i + 1]}" &
  n=$((n + 1))
done
wait

# A header missing from the sources would make its "no" pass for nothing.
exists() { [ -f "$source/$1" ]; }
# Refused: the compiler stopped at that very header, not found.
not_found() { grep -F "$1" "$2" | grep -qE 'No such file or directory|file not found'; }

n=0
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  target=${cases[i]} header=${cases[i + 1]} may=${cases[i + 2]}
  status=$(cat "$work/$n/status")
  if [ ! -f "$includes/$target" ]; then
    check "$target: no include directories were written for it" false
  elif ! exists "$header"; then
    check "$header is not in the sources: the case of $target needs another header" false
  elif [ "$may" = yes ]; then
    check "$target cannot include $header: $(head -3 "$work/$n/errors")" [ "$status" = 0 ]
  else
    check "$target can include $header, across a boundary" [ "$status" != 0 ]
    [ "$status" != 0 ] &&
      check "$target refused $header for another reason: $(head -3 "$work/$n/errors")" \
        not_found "$header" "$work/$n/errors"
  fi
  n=$((n + 1))
done

# A path that climbs out of a folder, or starts at the root, would bypass the include scope.
folders=(bench console core fuzz graphics plomet quindle report support testing)
around=$(cd "$source" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](/|([^">]*/)?\.\.[/">])' \
           --include='*.h' --include='*.cpp' --include='*.c' "${folders[@]}")
check "an include reaches round the layers: $around" [ -z "$around" ]

# So would a path that starts below the file's own folder ("x11/connection.h" in
# graphics/window/), found beside the file before the include scope is looked in: a header
# named with a folder is named from the top.
from_top=$(IFS='|' && echo "${folders[*]}")
below=$(cd "$source" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' \
          --include='*.h' --include='*.cpp' --include='*.c' "${folders[@]}" |
        grep -vE "#[[:space:]]*include[[:space:]]*\"($from_top)/")
check "an include names a folder below its own: $below" [ -z "$below" ]

summary layers

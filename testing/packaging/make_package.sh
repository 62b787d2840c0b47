# Sourced by the package tests: makes the Debian package of the build tree $build in a scratch
# folder $work, removed on exit, and sets $deb to the package's path.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)

# Sourced by install.sh and uninstall.sh with BUILD and PREFIX as their arguments: makes PREFIX
# absolute, stages what `cmake --install BUILD --prefix PREFIX` puts there into $work/stage (a
# scratch folder, removed on exit) and sets $docdir to the project's documentation folder
# under PREFIX.
set -eu
build=$1 prefix=$2
case $prefix in
  /*) ;;
  *) prefix=$(pwd)/$prefix ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" > "$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
docdir=$(cd "$work/stage" && find . -type d -path '*/share/doc/quindle' | sed 's/^\.//')

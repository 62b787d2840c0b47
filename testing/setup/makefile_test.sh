#!/usr/bin/env bash
# The Makefile's targets on a build folder of their own, as a new user meets them:
# - `make run` asks to install only what quindle needs (a stand-in dpkg-query says nothing is
#   installed, a stand-in apt-get records what it is asked for), builds only quindle, and
#   prints nothing of the build: its output is the list it installs and quindle's own output;
# - `make deb` after it builds the package without compiling a test or a benchmark, and prints
#   only the package's name;
# - the lists that `make plomet`, `make test` and plain `make` install, and the one system
#   file that the set-up writes for the tests' packages.
# The set-up runs as a user with sudo: a stand-in sudo records what it is asked to do as root
# and does none of it, so the machine's packages and files stay as they are.
# Usage: makefile_test.sh SOURCE_DIR
set -u
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/testing/harness/checks.sh"
# The caller's locale, which may not be installed here (bash would warn of it in every recipe).
export LC_ALL=C.UTF-8
unset LANGUAGE
# The test tools, none of which building and running the programs needs.
test_tools=(lintian weston xwayland xvfb xdotool tmux libgtest-dev libbenchmark-dev openssh-server)

fake=$work/bin
mkdir "$fake"
printf '#!/bin/sh\nexit 1\n' > "$fake/dpkg-query"
printf '#!/bin/sh\necho 1000\n' > "$fake/id"
printf '#!/bin/sh\necho "$*" >> %s/as-root\n[ "$1" != tee ] || cat > /dev/null\n' "$work" > "$fake/sudo"
chmod +x "$fake"/*
# What a target asked apt-get to install: installs TARGET.
installs() {
  rm -f "$work/as-root"
  PATH=$fake:$PATH make -s -C "$source" "$1" BUILD="$work/build" > /dev/null 2>&1
  cp "$work/as-root" "$work/$1.as-root"
  sed -n 's/.* install //p' "$work/as-root" | tr ' ' '\n' | grep -v '^-' | sort -u
}
# The objects compiled in the build folder of tests and benchmarks.
test_objects() { find "$work/build" -name '*.o' \( -path '*test*' -o -path '*bench*' \) | wc -l; }

point=$'1.3 2.7\n'
out=$(cd "$source" && PATH=$fake:$PATH make run BUILD="$work/build" JOBS=4 <<<"$point" 2>&1)
status=$?
check "make run ends as quindle does" [ "$status" = 0 ]
ran=$(grep -v '^Installing: ' <<<"$out")
alone=$("$work/build/quindle/quindle" <<<"$point")
check "make run prints quindle's output and nothing of the build" [ "$ran" = "$alone" ]
[ "$ran" = "$alone" ] || diff <(echo "$alone") <(echo "$ran")
asked=$(grep '^Installing: ' <<<"$out")
check "make run installs the compiler" grep -qw 'g++' <<<"$asked"
for tool in "${test_tools[@]}" libsdl2-dev; do
  check "make run does not install $tool" lacks -w -- "$tool" <<<"$asked"
done
check "make run compiles no test and no benchmark" [ "$(test_objects)" = 0 ]
[ "$status" = 0 ] || echo "$out"

out=$(cd "$source" && make deb BUILD="$work/build" JOBS=4 2>&1)
status=$?
check "make deb ends with status 0" [ "$status" = 0 ]
check "make deb prints only the package's name, not: $out" test -f "$out" -a "${out%.deb}" != "$out"
check "make deb after make run compiles no test and no benchmark" [ "$(test_objects)" = 0 ]
[ "$status" = 0 ] || echo "$out"

for target in deps-plomet deps-test all; do
  installs "$target" > "$work/$target"
done
check "make plomet installs SDL2" grep -qx libsdl2-dev "$work/deps-plomet"
for tool in "${test_tools[@]}"; do
  check "make plomet does not install $tool" lacks -x -- "$tool" "$work/deps-plomet"
  check "make (all) does not install $tool" lacks -x -- "$tool" "$work/all"
  check "make test installs $tool" grep -qx -- "$tool" "$work/deps-test"
done
no_start=/etc/ssh/sshd_not_to_be_run
check "make test keeps the system's SSH server from starting ($no_start)" grep -q "^tee $no_start\$" \
  "$work/deps-test.as-root"
check "make plomet writes no system file" lacks -v 'apt-get' "$work/deps-plomet.as-root"

summary makefile

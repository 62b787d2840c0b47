#!/bin/sh
# setup.sh on machines that lack make or packages, with stand-ins for dpkg-query, apt-get, id,
# sudo and make on a PATH that holds nothing else: what it installs, how (as root, through
# sudo), what it asks for when it can do neither, and the lists it reads from the Makefile
# without make, against make's own reading of them.
# Usage: setup_test.sh SOURCE_DIR
set -u
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/testing/harness/checks.sh"

# The stand-ins. dpkg-query knows the packages listed in $work/installed; apt-get and make
# record their arguments; id says $FAKE_UID.
bin=$work/bin
mkdir "$bin"
for tool in sh awk grep tr dirname cat env; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
cat > "$bin/dpkg-query" <<EOF
#!/bin/sh
for last; do :; done
grep -qx "\$last" "$work/installed" && echo 'install ok installed'
EOF
# apt-get installs make when asked to.
cat > "$bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >> "$work/log"
for p; do [ "\$p" != make ] || $(command -v ln) -sf make.stand-in "$bin/make"; done
EOF
printf '#!/bin/sh\necho "make $*" >> %s/log\n' "$work" > "$bin/make.stand-in"
printf '#!/bin/sh\necho "sudo" >> %s/log\nexec "$@"\n' "$work" > "$bin/sudo.stand-in"
printf '#!/bin/sh\necho "${FAKE_UID:-0}"\n' > "$bin/id"
chmod +x "$bin"/*

# Runs setup.sh with ARGUMENTS on a machine where the packages in INSTALLED are installed,
# as user UID, with sudo and make present or not: setup ARGUMENTS.
# Sets $status, $out (standard output and error) and $log (the stand-ins' calls).
machine() {  # UID SUDO(yes|no) MAKE(yes|no) INSTALLED...
  uid=$1 sudo=$2 make=$3
  shift 3
  printf '%s\n' "$@" > "$work/installed"
  rm -f "$bin/sudo" "$bin/make" "$work/log"
  [ "$sudo" = no ] || ln -s sudo.stand-in "$bin/sudo"
  [ "$make" = no ] || ln -s make.stand-in "$bin/make"
}
setup() {
  : > "$work/log"
  out=$(FAKE_UID=$uid PATH=$bin sh "$source/setup.sh" "$@" 2>&1)
  status=$?
  log=$(cat "$work/log")
}
has() { printf '%s\n' "$1" | grep -q -- "$2"; }
lacks() { ! has "$@"; }

# As root with make: only the missing packages are installed, without sudo.
machine 0 yes yes b
setup --install a b c
check "root installs what is missing" has "$log" '^apt-get .*install .* a c$'
check "root does not use sudo" lacks "$log" '^sudo'
check "root installs with status 0" [ "$status" = 0 ]

# Nothing missing: nothing is installed and nothing is said.
machine 1000 no yes a b
setup --install a b
check "nothing missing, nothing installed" [ -z "$log$out" ]
check "nothing missing, status 0" [ "$status" = 0 ]

# A user with sudo: apt-get runs through it.
machine 1000 yes yes
setup --install a
check "a user installs through sudo" has "$log" '^sudo'
check "through sudo, apt-get installs" has "$log" '^apt-get .*install .* a$'

# A user without sudo: one message naming every missing package, status 1, no apt-get.
machine 1000 no yes b
setup --install a b c
check "without sudo, status 1" [ "$status" = 1 ]
check "without sudo, one message naming the missing packages" has "$out" 'apt-get install a c)'
check "without sudo, no apt-get" lacks "$log" 'apt-get'

# No make: as root, make and the target's missing packages are installed in one go, and
# then make runs the target with its arguments.
machine 0 no no cmake
setup run BUILD=x
check "no make: make and the target's packages are installed" has "$log" '^apt-get .*install .* make .*g++'
check "no make: what is there is not installed again" lacks "$log" 'install .* cmake'
make_line=$(printf '%s\n' "$log" | grep '^make')
check "no make: make runs the target afterwards" [ "$make_line" = "make run BUILD=x" ]

# No make, no root, no sudo: one message with make and the target's packages; nothing runs.
machine 1000 no no
setup test
check "no make, no sudo: status 1" [ "$status" = 1 ]
check "no make, no sudo: the message names make" has "$out" 'apt-get install make '
check "no make, no sudo: the message names the tests' tools" has "$out" 'lintian'
check "no make, no sudo: nothing runs" [ -z "$log" ]
check "no make, no sudo: one message" [ "$(printf '%s\n' "$out" | wc -l)" = 2 ]

# The lists as setup.sh reads them are the lists as make reads them.
if command -v make > /dev/null 2>&1; then
  for target in run plomet deb test fuzz exhaustive; do
    by_make=$(make -s -C "$source" --no-print-directory --eval="print-list: ; @echo \$(${target}_PACKAGES)" \
                print-list | tr ' ' '\n' | grep .)
    machine 1000 no no
    setup "$target"
    by_setup=$(printf '%s\n' "$out" | sed -n 's/.*(apt-get install \(.*\)), then.*/\1/p' | tr ' ' '\n')
    by_setup=$(printf '%s\n' "$by_setup" | grep -vx make | sort -u)
    by_make=$(printf '%s\n' "$by_make" | grep -vx make | sort -u)
    check "the packages of $target as make reads them" [ "$by_setup" = "$by_make" ]
  done
fi

summary setup

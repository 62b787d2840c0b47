#!/bin/sh
# setup.sh on machines that lack make or packages, with stand-ins for dpkg-query, apt-get, id,
# sudo, make, and the mkdir and tee that write a system file, on a PATH that holds nothing else:
# what it installs, how (as root, through sudo), what it asks for when it can do neither, the
# one system file it writes, and how it reads the lists of packages.txt.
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
# mkdir and tee record what they would write; tee's input goes to the log too.
printf '#!/bin/sh\necho "mkdir $*" >> %s/log\n' "$work" > "$bin/mkdir"
printf '#!/bin/sh\necho "tee $*" >> %s/log\ncat >> %s/log\n' "$work" "$work" > "$bin/tee"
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

# openssh-server: the file that keeps the system's SSH server from starting is written just
# before it is installed, as root or through sudo, and the set-up says so; not when the package
# is there already.
no_start=/etc/ssh/sshd_not_to_be_run
machine 0 no yes
setup --install openssh-server
check "installing openssh-server as root writes $no_start" has "$log" "^tee $no_start\$"
line_of() { printf '%s\n' "$log" | grep -n -m1 -- "$1" | cut -d: -f1; }
check "and writes it before apt-get installs" [ "$(line_of "^tee $no_start")" -lt "$(line_of ' install ')" ]
check "installing openssh-server says that it writes $no_start" has "$out" "$no_start is written"
machine 1000 yes yes
setup --install openssh-server
check "through sudo, $no_start is written through sudo" [ "$(printf '%s\n' "$log" | grep -c '^sudo$')" -ge 3 ]
machine 0 no yes openssh-server
setup --install openssh-server a
check "openssh-server installed already, $no_start is not written" lacks "$log" "$no_start"
check "openssh-server installed already, nothing is said of it" lacks "$out" ssh

# The lists of a packages.txt beside setup.sh: a list goes on on the lines that start with a
# blank, takes in the lists it names with @, and gives each package once.
lists=$work/lists
mkdir "$lists"
cp "$source/setup.sh" "$lists/"
cat > "$lists/packages.txt" <<'LISTS'
# a comment
base: one two # a comment after the words
  three
more: @base four
  two five
loop: @loop
LISTS
list() { out=$(PATH=$bin sh "${2:-$source}/setup.sh" --list "$1" 2>&1); status=$?; }
list more "$lists"
check "a list with what it names, each package once: $out" [ "$(printf '%s\n' "$out" | tr '\n' ' ')" = "one two three four five " ]
list none "$lists"
check "no such list: status 2" [ "$status" = 2 ]
check "no such list: the message names it" has "$out" "no list named none"
list loop "$lists"
check "a list that names itself: status 2" [ "$status" = 2 ]
# Every list a target of the Makefile installs is one of packages.txt.
for name in $(grep -ho 'deps-[a-z][a-z-]*' "$source/Makefile" "$source/.ci/run" | sed 's/^deps-//' | sort -u); do
  list "$name"
  check "the Makefile's deps-$name has a list in packages.txt: $out" [ "$status" = 0 -a -n "$out" ]
done

summary setup

#!/usr/bin/env bash
# The README's two set-up commands on minimal Debian bookworm roots (debootstrap's minbase: no
# make, no compiler, no sudo), as new users meet them. Each root is a fresh copy of one base
# system, entered as a container is: a private mount namespace whose root it is (pivot_root,
# so that user namespaces work in it), with /dev, a /dev/pts of its own, /dev/shm, /proc and
# /tmp. The files of this work tree (as a clone has them, with what is not committed yet) are
# copied to the home folder of each user, as quindle/.
#  1. As root:
#       sh setup.sh run     with a point on standard input: quindle prints its table, and no
#                           test tool is installed;
#       make exhaustive's build, and make deb, right after it;
#       sh setup.sh test    every test passes, none is skipped;
#       sh setup.sh test    again: /etc and the home folder outside quindle/ stay as they were,
#                           file for file (hashes, modes, times), and /usr and /var name for name.
#  2. The same as a user with sudo (asked for no password), in a fresh root; then in that root,
#     now that the packages are there, as a user without sudo: sh setup.sh test.
#  3. The package made in 1, in a fresh root that has man-db: `apt-get install ./quindle_*.deb`
#     at a terminal (tmux) finishes without a key, so it asked nothing; both programs run and
#     man shows their pages at the terminal; `apt-get purge quindle` and `apt-get autoremove
#     --purge` leave the root as it was before the install, but for apt's and dpkg's records
#     and the system users that packages pulled in added, which Debian keeps.
# Prints the time of each step and what the package pulled in. Run as root; it downloads the
# base system and every package (about 1 GB; the roots share one cache of them), so it is not
# part of CI.
# Usage: setup_check.sh [FOLDER]   FOLDER, kept afterwards, is where the roots are made, and a
#        base system made there before is used again; without it a temporary folder is used
#        and removed. MIRROR names another Debian mirror.
set -u
source=$(cd "$(dirname "$0")/../.." && pwd)
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" = 0 ] || { echo "setup_check.sh: run as root (debootstrap, mount and pivot_root need it)" >&2; exit 1; }
if [ $# -gt 0 ]; then
  work=$1
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
else
  work=$(mktemp -d /var/tmp/quindle-setup-check.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
. "$source/testing/harness/checks.sh"
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }
point=$'1.3 2.7\n'

# The base system, made once.
if [ ! -x "$work/base/bin/sh" ]; then
  echo "making a minimal Debian bookworm in $work/base"
  rm -rf "$work/base"
  start=$(seconds)
  debootstrap --variant=minbase bookworm "$work/base" "$mirror" > "$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; echo "debootstrap failed"; exit 1; }
  echo "debootstrap: $(elapsed "$start" "$(seconds)") s"
  # What a container or a fresh server has beside the base system: the host names of the
  # loopback; and, since the roots share this machine's network, no service that a package
  # installs may start (Debian's switch for containers).
  printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' > "$work/base/etc/hosts"
  printf '#!/bin/sh\nexit 101\n' > "$work/base/usr/sbin/policy-rc.d"
  chmod +x "$work/base/usr/sbin/policy-rc.d"
fi
for tool in make g++ sudo; do
  check "the base system has no $tool" [ ! -e "$work/base/usr/bin/$tool" ]
done
mkdir -p "$work/archives/partial"

# Enters ROOT as USER (root, or a user of the root), in USER's home folder, or quindle/ in it
# where there is one, with the environment of a login shell, and runs COMMAND there with sh:
# enter ROOT USER COMMAND. What it leaves running ends with it.
cat > "$work/enter.sh" <<'EOF'
set -eu
root=$1 user=$2 command=$3 archives=$4 namespace=$5
readlink /proc/self/ns/mnt > "$namespace"
mount --bind "$root" "$root"
mount --bind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount -t proc proc "$root/proc"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mount --bind "$archives" "$root/var/cache/apt/archives"
cd "$root"
mkdir -p .host
pivot_root . .host
cd /
umount -l /.host
rmdir /.host
if [ "$user" = root ]; then
  home=/root as= path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
else
  home=/home/$user as="setpriv --reuid=$user --regid=$user --init-groups"
  path=/usr/local/bin:/usr/bin:/bin:/usr/games
fi
cd "$home/quindle" 2>/dev/null || cd "$home"
exec $as /usr/bin/env -i HOME="$home" USER="$user" LOGNAME="$user" TERM="${TERM:-dumb}" PATH="$path" \
  /bin/sh -c "$command"
EOF
cat > "$work/enter" <<EOF
#!/usr/bin/env bash
namespace=\$(mktemp)
unshare --mount --propagation private bash "$work/enter.sh" "\$1" "\$2" "\$3" "$work/archives" "\$namespace"
status=\$?
id=\$(cat "\$namespace")
rm -f "\$namespace"
for process in /proc/[0-9]*; do
  [ -n "\$id" ] && [ "\$(readlink "\$process/ns/mnt" 2>/dev/null)" = "\$id" ] && kill -9 "\${process#/proc/}" 2>/dev/null
done
exit "\$status"
EOF
enter() { bash "$work/enter" "$@"; }
# Runs the script FILE of the root as root at a terminal of 80 columns in tmux, with nothing
# typed, for at most SECONDS; its status in $status, none when it did not end, and the screen
# in NAME.screen: at_terminal NAME FILE SECONDS.
at_terminal() {
  local socket=$work/tmux mark=$work/$1.status
  rm -f "$mark"
  tmux -S "$socket" -f /dev/null new-session -d -s t -x 80 -y 24 \
    "bash $work/enter $root root 'sh $2'; echo \$? > $mark"
  for _ in $(seq "$3"); do [ -e "$mark" ] && break; sleep 1; done
  tmux -S "$socket" capture-pane -p -t t > "$work/$1.screen" 2>/dev/null
  tmux -S "$socket" kill-server 2>/dev/null
  status=$(cat "$mark" 2>/dev/null || echo none)
}
# A fresh copy of the base system: fresh NAME. Sets $root.
fresh() {
  root=$work/$1
  rm -rf "$root"
  cp -a "$work/base" "$root"
  enter "$root" root 'chown -R _apt:root /var/cache/apt/archives/partial'
}
# The work tree as a clone has it, copied to USER's quindle/ in the root: copy_tree USER.
copy_tree() {
  local home=/root
  [ "$1" = root ] || home=/home/$1
  mkdir -p "$root$home/quindle"
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    (cd "$source" && tar --null --ignore-failed-read -T - -cf -) | tar -C "$root$home/quindle" -xf -
  [ "$1" = root ] || enter "$root" root "chown -R $1:$1 $home/quindle"
}
# Runs COMMAND in the root as USER with the standard input given, its output in NAME.log, and
# says how long it took and how it ended: step NAME USER COMMAND < INPUT. Sets $status.
step() {
  local start
  start=$(seconds)
  enter "$root" "$2" "$3" > "$work/$1.log" 2>&1
  status=$?
  echo "$1 ($2: $3): status $status, $(elapsed "$start" "$(seconds)") s"
  return "$status"
}
# The state that a set-up run must leave as it found it: every file, link and folder of /etc
# and of the home folder outside quindle/, with its type, mode, owner, time and a hash; the
# names in /usr and /var.
listing='{
  find /etc "$HOME" -xdev -path "$HOME/quindle" -prune -o -printf "%y %m %u %T@ %s %p -> %l\n"
  find /etc "$HOME" -xdev -path "$HOME/quindle" -prune -o -type f -print0 | xargs -0 sha256sum
  find /usr /var -xdev -printf "%y %p\n"
} 2> /dev/null | LC_ALL=C sort'
# Every test passed and none was skipped, in the log of STEP: tests_passed STEP.
tests_passed() {
  local tally
  tally=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$work/$1.log")
  echo "  ${tally:-no test summary}"
  check "$1: every test passed" grep -q '^100% tests passed, 0 tests failed' <<<"$tally"
  check "$1: no test was skipped" lacks 'tests did not run' "$work/$1.log"
  grep -q '^100% tests passed' <<<"$tally" || { echo "--- the end of $1.log:"; tail -40 "$work/$1.log"; }
}
# The two set-up commands, make deb between them, and the second run of the tests: as USER
# (its name in the step names).
setup_as() {
  local user=$1
  step "$user-run" "$user" 'sh setup.sh run' <<<"$point"
  check "$user: sh setup.sh run ends with status 0" [ "$status" = 0 ]
  check "$user: quindle printed its seven results" [ "$(grep -c '^kol_razb=' "$work/$user-run.log")" = 7 ]
  check "$user: quindle printed the last one" grep -qx 'kol_razb=10   y~56.000202' "$work/$user-run.log"
  enter "$root" root 'for p in lintian weston xvfb libgtest-dev openssh-server; do
                        dpkg-query -W -f="\${Status} \${Package}\n" $p 2>/dev/null; done' > "$work/$user-run.packages"
  check "$user: make run installed no test tool: $(grep 'ok installed' "$work/$user-run.packages")" \
    lacks 'install ok installed' "$work/$user-run.packages"
  # The sweep's build (make exhaustive without its 17 minutes) on what make run installed.
  step "$user-exhaustive" "$user" 'make deps-exhaustive && cmake --preset exhaustive > /dev/null &&
    cmake --build --preset exhaustive -- --quiet' < /dev/null
  check "$user: the sweep builds right after make run" [ "$status" = 0 ]
  [ "$status" = 0 ] || tail -20 "$work/$user-exhaustive.log"
  step "$user-deb" "$user" 'make deb' < /dev/null
  check "$user: make deb right after make run ends with status 0" [ "$status" = 0 ]
  [ "$status" = 0 ] || tail -20 "$work/$user-deb.log"
  step "$user-test" "$user" 'sh setup.sh test' < /dev/null
  tests_passed "$user-test"
  check "$user: the set-up said it keeps the system's SSH server from starting" \
    grep -q 'sshd_not_to_be_run is written' "$work/$user-test.log"
  check "$user: and wrote the file" [ -f "$root/etc/ssh/sshd_not_to_be_run" ]
  enter "$root" "$user" "$listing" > "$work/$user-before.listing"
  step "$user-test-again" "$user" 'sh setup.sh test' < /dev/null
  tests_passed "$user-test-again"
  enter "$root" "$user" "$listing" > "$work/$user-after.listing"
  diff "$work/$user-before.listing" "$work/$user-after.listing" > "$work/$user-listing.diff"
  check "$user: the second sh setup.sh test changed nothing outside quindle/ ($user-listing.diff):
$(head -20 "$work/$user-listing.diff")" [ ! -s "$work/$user-listing.diff" ]
}

echo "--- as root"
fresh root-as-root
copy_tree root
setup_as root
deb=$(ls "$root"/root/quindle/build/quindle_*.deb 2>/dev/null | head -1)
[ -z "$deb" ] || cp "$deb" "$work/"

echo "--- as a user with sudo, then as a user without it"
fresh root-as-user
step admin root 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q sudo &&
  useradd -m -s /bin/bash student && useradd -m -s /bin/bash visitor &&
  echo "student ALL=(ALL:ALL) NOPASSWD: ALL" > /etc/sudoers.d/student && chmod 440 /etc/sudoers.d/student' < /dev/null
check "the administrator made the users" [ "$status" = 0 ]
copy_tree student
copy_tree visitor
setup_as student
step visitor-test visitor 'sh setup.sh test' < /dev/null
tests_passed visitor-test
check "visitor: nothing was missing" lacks 'packages are missing' "$work/visitor-test.log"

echo "--- the package"
if [ -z "$deb" ]; then
  check "make deb made a package" false
else
  fresh root-package
  cp "$deb" "$root/root/"
  # man-db, as a desktop has it: its database built, and a first page shown.
  step man-db root 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q man-db &&
    mandb -q && MANPAGER=cat man apt-get > /dev/null' < /dev/null
  whole='find / -xdev \( -path /proc -o -path /dev -o -path /tmp -o -path /run \) -prune -o -printf "%y %p\n" | LC_ALL=C sort
         find /etc -xdev -type f -print0 | xargs -0 sha256sum | LC_ALL=C sort -k 2'
  enter "$root" root "$whole" > "$work/package-before.listing"
  cp "$root/etc/passwd" "$work/package-before.passwd"
  # At a terminal, with nothing typed: a question would wait until the time is up.
  echo "apt-get install -y ./$(basename "$deb") > /root/install.log 2>&1" > "$root/root/install.sh"
  start=$(seconds)
  at_terminal package-install /root/install.sh 600
  echo "package-install: status $status, $(elapsed "$start" "$(seconds)") s"
  check "apt-get install of the package at a terminal ended by itself, so it asked nothing:
$(cat "$work/package-install.screen")" [ "$status" != none ]
  check "apt-get installed the package" [ "$status" = 0 ]
  cp "$root/root/install.log" "$work/package-install.log" 2>/dev/null
  pulled=$(sed -n '/^The following NEW packages will be installed:/,/^[^ ]/p' "$work/package-install.log" | sed '1d;$d')
  echo "  the package pulled in $(wc -w <<<"$pulled") packages:"
  fmt -w 96 <<<"$pulled" | sed 's/^ */    /'
  # The programs, and their manual pages as man shows them at a terminal, which keeps a
  # formatted copy of each.
  cat > "$root/root/use.sh" <<'USE'
printf '1.3 2.7\n' | quindle > /root/q.log
printf '1.3 2.7\n1234567' | SDL_VIDEODRIVER=dummy plomet > /root/p.log
echo $? > /root/p.status
MANPAGER=cat man quindle
MANPAGER=cat man plomet
USE
  at_terminal package-use /root/use.sh 60
  check "the installed quindle printed its table" grep -qx 'kol_razb=10   y~56.000202' "$root/root/q.log"
  check "the installed plomet ran without a display" [ "$(cat "$root/root/p.status" 2>/dev/null)" = 0 ]
  check "man kept a formatted copy of quindle's page" [ -e "$root/var/cache/man/cat1/quindle.1.gz" ]
  rm -f "$root"/root/{q.log,p.log,p.status,install.log,install.sh,use.sh}
  step package-purge root 'apt-get purge -y -q quindle && apt-get autoremove --purge -y -q' < /dev/null
  check "apt-get purge and autoremove --purge end with status 0" [ "$status" = 0 ]
  enter "$root" root "$whole" > "$work/package-after.listing"
  # What apt and dpkg keep of what they did; the accounts, which are looked at apart.
  records='^[a-z] /var/(log|cache/apt|lib/apt|lib/dpkg|cache/debconf|cache/ldconfig)/|/etc/(passwd|group|shadow|gshadow)-?$|/etc/ld.so.cache$'
  diff <(grep -Ev "$records" "$work/package-before.listing") <(grep -Ev "$records" "$work/package-after.listing") \
    > "$work/package-left.diff"
  check "purge and autoremove --purge left nothing (package-left.diff):
$(head -30 "$work/package-left.diff")" [ ! -s "$work/package-left.diff" ]
  # Debian keeps the system users that packages add when they are purged; none is a login.
  left=$(diff "$work/package-before.passwd" "$root/etc/passwd" | sed -n 's/^> //p')
  check "purge left no account but system users: $left" [ -z "$(grep . <<<"$left" | grep -v ':/usr/sbin/nologin$')" ]
  check "purge took no account away" lacks '^<' <(diff "$work/package-before.passwd" "$root/etc/passwd")
  echo "  system users left by the packages pulled in (Debian keeps them): $(cut -d: -f1 <<<"$left" | tr '\n' ' ')"
fi
summary "setup check"

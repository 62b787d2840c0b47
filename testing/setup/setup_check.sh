#!/usr/bin/env bash
# The README's two set-up commands on a minimal Debian bookworm, as a new user meets them: a
# base system made by debootstrap (no make, no compiler, no sudo), the files of this work tree
# copied to /root/quindle in it, and as root in a chroot that has /dev, /proc and /tmp, a
# pseudo-terminal device of its own (/dev/pts) and /dev/shm, and whose root is a mount point,
# in a private mount namespace:
#   sh setup.sh run    with a point on standard input: quindle prints its table, and none of
#                      the test tools is installed;
#   sh setup.sh test   every test passes.
# Prints the time each command took. Run as root; it downloads the base system and every
# package (about 1 GB), so it is not part of CI.
# Usage: setup_check.sh [FOLDER]   FOLDER, kept afterwards, is where the base system is made;
#        without it a temporary folder is used and removed. MIRROR names another Debian mirror.
set -u
source=$(cd "$(dirname "$0")/../.." && pwd)
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" = 0 ] || { echo "setup_check.sh: run as root (debootstrap, mount and chroot need it)" >&2; exit 1; }
if [ $# -gt 0 ]; then
  work=$1
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
else
  work=$(mktemp -d /var/tmp/quindle-setup-check.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
root=$work/root
. "$source/testing/harness/checks.sh"
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }

echo "making a minimal Debian bookworm in $root"
start=$(seconds)
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; echo "debootstrap failed"; exit 1; }
echo "debootstrap: $(elapsed "$start" "$(seconds)") s"
# What a container or a fresh server has beside the base system: the host names of the
# loopback; and, since the chroot shares this machine's network, no service that a package
# installs may start (Debian's switch for chroots).
printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' > "$root/etc/hosts"
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
# The files of the work tree as a clone has them, with what is changed and not yet committed.
mkdir -p "$root/root/quindle"
git -C "$source" ls-files -z --cached --others --exclude-standard |
  (cd "$source" && tar --null --ignore-failed-read -T - -cf -) | tar -C "$root/root/quindle" -xf -
for tool in make g++ sudo; do
  check "the base system has no $tool" [ ! -e "$root/usr/bin/$tool" ]
done

# Inside a private mount namespace: the mounts, then both commands with their times.
cat > "$work/inside.sh" <<'EOF'
set -u
root=$1 work=$2
# The root a mount point of its own, as a container's is: a test that makes a mount namespace
# of its own inside needs one.
mount --bind "$root" "$root"
mount --bind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount -t proc proc "$root/proc"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
# As root, from the top of the copy, with the environment of a login shell.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/sh -c "cd /root/quindle && $1"
}
for step in run test; do
  start=$(date +%s.%N)
  printf '1.3 2.7\n' | in_root "sh setup.sh $step" > "$work/$step.log" 2>&1
  echo "$? $start $(date +%s.%N)" > "$work/$step.status"
  [ "$step" = test ] || in_root 'for p in lintian weston xvfb libgtest-dev; do dpkg-query -W -f="\${Status}\n" $p 2>/dev/null; done' \
    > "$work/after-run.packages"
done
# What the commands left running in the chroot ends with it.
for process in /proc/[0-9]*; do
  [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && kill -9 "${process#/proc/}" 2>/dev/null
done
exit 0
EOF
unshare --mount --propagation private bash "$work/inside.sh" "$root" "$work"

for step in run test; do
  read -r status start end < "$work/$step.status"
  echo "sh setup.sh $step: status $status, $(elapsed "$start" "$end") s (log: $work/$step.log)"
  check "sh setup.sh $step ends with status 0" [ "$status" = 0 ]
done
check "quindle printed its seven results" [ "$(grep -c '^kol_razb=' "$work/run.log")" = 7 ]
check "quindle printed the last one" grep -qx 'kol_razb=10   y~56.000202' "$work/run.log"
check "make run installed no test tool" lacks 'install ok installed' "$work/after-run.packages"
tally=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$work/test.log")
echo "${tally:-no test summary}"
check "every test passed" grep -q '^100% tests passed, 0 tests failed' <<<"$tally"
check "no test was skipped" lacks 'tests did not run' "$work/test.log"
[ "$failed" = 0 ] || { echo "--- the end of test.log:"; tail -40 "$work/test.log"; }
summary "setup check"

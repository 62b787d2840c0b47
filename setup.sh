#!/bin/sh
# Set-up on a Debian machine that may not have make yet, for any POSIX shell:
#   sh setup.sh TARGET [NAME=VALUE...]   installs make and the packages of TARGET's list in
#                                        packages.txt where they are missing, then runs
#                                        make TARGET [NAME=VALUE...]
#   sh setup.sh --install-list NAME      installs what is missing of the list NAME (the
#                                        Makefile's `make deps-NAME` calls this)
#   sh setup.sh --install PACKAGE...     installs those of the packages that are missing
#   sh setup.sh --list NAME              prints the packages of the list NAME, one a line
# Packages come from apt-get, run as root or through sudo. Without either, the script names in
# one message every package that is missing and ends with status 1; so does a failed install.
# Besides what apt-get installs it changes one file of the system, once, when it installs
# openssh-server: see keep_sshd_off.
set -eu
cd "$(dirname "$0")"
lists=packages.txt

# The words of the list NAME as the lists file writes them, @OTHER included, on one line;
# status 1 when there is no such list.
words_of() {
  awk -v wanted="$1" '
    { sub(/#.*/, "") }
    /^[^ \t]/ { name = $1; sub(/:$/, "", name); $1 = ""; if (name == wanted) found = 1 }
    name == wanted && NF { printf "%s ", $0 }
    END { exit !found }' "$lists"
}

# The packages of the list NAME, one a line, with the lists it names through @OTHER; DEPTH
# bounds the nesting, so that a list that names itself is an error, not a loop.
packages_of() {  # NAME [DEPTH]
  [ "${2:-0}" -lt 10 ] || { echo "setup.sh: the lists in $lists name each other in a circle" >&2; return 1; }
  words=$(words_of "$1") || { echo "setup.sh: $lists has no list named $1" >&2; return 1; }
  for word in $words; do
    case $word in
      @*) packages_of "${word#@}" $((${2:-0} + 1)) || return 1 ;;
      *) echo "$word" ;;
    esac
  done
}

# The packages of those given that are not installed, each once.
missing() {
  found=" "
  for package in "$@"; do
    case $found in *" $package "*) continue ;; esac
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      found="$found$package "
  done
  printf '%s' "${found# }"
}

# The tests run an SSH server of their own on the loopback: they need openssh-server's sshd,
# not the system's SSH service, which installing the package would enable and start, listening
# on every address at each boot. Debian's service (systemd's unit and the init script alike)
# does not start while /etc/ssh/sshd_not_to_be_run exists, so that file is written just before
# the package is installed, and the set-up says so. It is never written again once
# openssh-server is installed; removing it lets the system's SSH server run.
keep_sshd_off() {
  echo "openssh-server is installed for the tests, which start an SSH server of their own."
  echo "So that the system's SSH server does not start, /etc/ssh/sshd_not_to_be_run is written: remove it to run that server."
  $as_root mkdir -p /etc/ssh
  echo "Written by quindle's set-up, which installed openssh-server for its tests: the system's SSH server does not run while this file exists." |
    $as_root tee /etc/ssh/sshd_not_to_be_run > /dev/null
}

# Installs what is missing of the packages given, or says what to install and stops.
install_missing() {
  need=$(missing "$@")
  [ -n "$need" ] || return 0
  if [ "$(id -u)" = 0 ]; then
    as_root=
  elif command -v sudo > /dev/null 2>&1; then
    as_root=sudo
  else
    echo "These Debian packages are missing: ${need% }." >&2
    echo "Install them as root (apt-get install ${need% }), then run this again." >&2
    exit 1
  fi
  echo "Installing: ${need% }"
  case " $need" in *" openssh-server "*) keep_sshd_off ;; esac
  $as_root apt-get -o DPkg::Lock::Timeout=600 update -q &&
    $as_root env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $need ||
    { echo "apt-get could not install: ${need% }" >&2; exit 1; }
}

case ${1:-} in
  --install)
    shift
    install_missing "$@"
    exit 0 ;;
  --install-list | --list)
    [ $# = 2 ] || { echo "usage: sh setup.sh $1 NAME" >&2; exit 2; }
    packages=$(packages_of "$2") || exit 2
    if [ "$1" = --list ]; then
      printf '%s\n' "$packages" | awk '!seen[$0]++'
    else
      # shellcheck disable=SC2086  # the list is words
      install_missing $packages
    fi
    exit 0 ;;
  "")
    echo "usage: sh setup.sh TARGET [NAME=VALUE...]   (for example: sh setup.sh run)" >&2
    exit 2 ;;
esac
if ! command -v make > /dev/null 2>&1; then
  # A target without a list of its own needs make alone; make installs the rest.
  packages=$(packages_of "$1" 2> /dev/null) || packages=
  # shellcheck disable=SC2086  # the list is words
  install_missing make $packages
fi
exec make "$@"

#!/bin/sh
# Set-up on a Debian machine that may not have make yet, for any POSIX shell:
#   sh setup.sh TARGET [NAME=VALUE...]   installs make and the packages the Makefile lists for
#                                        TARGET (its TARGET_PACKAGES) where they are missing,
#                                        then runs make TARGET [NAME=VALUE...]
#   sh setup.sh --install PACKAGE...     installs those of the packages that are missing (the
#                                        Makefile's own set-up calls this)
# Packages come from apt-get, run as root or through sudo. Without either, the script names in
# one message every package that is missing and ends with status 1; so does a failed install.
set -eu
cd "$(dirname "$0")"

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
  case " $need" in
    *" openssh-server "*)
      # The tests run an SSH server of their own on the loopback; installing the package must
      # not also start the system's server and leave it listening. Debian's service does not
      # start while this file exists; removing it lets the system's server run.
      $as_root mkdir -p /etc/ssh
      echo "Installed for quindle's tests, which start an SSH server of their own: the system's SSH server does not run while this file exists." |
        $as_root tee /etc/ssh/sshd_not_to_be_run > /dev/null ;;
  esac
  $as_root apt-get -o DPkg::Lock::Timeout=600 update -q &&
    $as_root env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $need ||
    { echo "apt-get could not install: ${need% }" >&2; exit 1; }
}

# The packages the Makefile lists for a target, read without make: its NAME_PACKAGES, where a
# list is words on \-continued lines and may name other lists as $(OTHER_PACKAGES).
packages_of() {
  awk -v wanted="$1_PACKAGES" '
    function expand(text,   start, length_) {
      while (match(text, /\$\([A-Za-z0-9_-]+\)/)) {
        start = RSTART; length_ = RLENGTH
        text = substr(text, 1, start - 1) " " expand(lists[substr(text, start + 2, length_ - 3)]) " " \
               substr(text, start + length_)
      }
      return text
    }
    { line = line $0 }
    /\\$/ { sub(/\\$/, " ", line); next }
    line ~ /^[A-Za-z0-9_-]+_PACKAGES[ \t]*:?=/ {
      name = line; sub(/[ \t]*:?=.*/, "", name)
      value = line; sub(/^[^=]*=/, "", value)
      lists[name] = value
    }
    { line = "" }
    END { print expand(lists[wanted]) }' Makefile
}

if [ "${1:-}" = --install ]; then
  shift
  install_missing "$@"
  exit 0
fi
if [ $# = 0 ]; then
  echo "usage: sh setup.sh TARGET [NAME=VALUE...]   (for example: sh setup.sh run)" >&2
  exit 2
fi
if ! command -v make > /dev/null 2>&1; then
  # shellcheck disable=SC2046  # the list is words
  install_missing make $(packages_of "$1")
fi
exec make "$@"

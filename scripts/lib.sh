# shellcheck shell=bash
# What the scripts in this folder share. Sourcing it makes the top of the source tree the current folder.

set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Holds what is slow to make and is the same for every checkout. It is safe to delete while no script runs.
# shellcheck disable=SC2034 # The scripts use it.
cache=${KIV_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kiv}

step() {
  echo "==> $*" >&2
}

die() {
  echo "error: $*" >&2
  exit 1
}

# logged <log> <command>...
# Runs a talkative command, and shows the end of what it said only if it fails.
logged() {
  local log=$1
  shift
  mkdir -p "$(dirname "$log")"
  "$@" >"$log" 2>&1 && return
  tail -n 40 "$log" >&2
  echo "(The rest is in $log.)" >&2
  return 1
}

# cached <folder> <command>...
# Makes sure that a folder exists, by running the command with the folder to fill as its last argument. Other processes
# wait for the one that runs it, and the folder gets its name only once it is complete.
cached() {
  local folder=$1
  shift
  [[ -d $folder ]] && return
  mkdir -p "$(dirname "$folder")"
  (
    flock --nonblock 9 || { step "Waiting for another process to make $folder" && flock 9; }
    [[ -d $folder ]] && exit
    rm -rf "$folder.partial"
    mkdir "$folder.partial"
    "$@" "$folder.partial" 9>&-
    mv "$folder.partial" "$folder"
  ) 9>"$folder.lock"
}

# fingerprint <path>...
# Prints a short hash of the files at and below the paths.
fingerprint() {
  find "$@" -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -c 1-12
}

# start_private_apt <deb|deb-src>
# Gives private_apt a source list and state in the current folder, so that the machine's own set-up stays as it is.
# The list has only Debian 12's main suite, on the mirror that the machine uses.
start_private_apt() {
  local mirror
  # shellcheck disable=SC2016 # It is apt that expands the field.
  mirror=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' \
    'Release: bookworm' 'Component: main' 'Created-By: Packages' | sed -n 1p)
  [[ -n $mirror ]] || die "apt has no source for Debian 12. Add 'bookworm main' to its sources."
  echo "$1 $mirror bookworm main" >sources.list
  mkdir -p cache lists/partial
  private_apt update --error-on=any
}

# private_apt <argument of apt-get>...
private_apt() {
  logged "$PWD/apt.log" apt-get -o Dir::Etc::SourceList="$PWD/sources.list" -o Dir::Etc::SourceParts=- \
    -o Dir::State::Lists="$PWD/lists" -o Dir::State::Status=/dev/null -o Dir::Cache="$PWD/cache" \
    -o APT::Sandbox::User="$(id -un)" -o Acquire::Retries=3 "$@" ||
    die "A download failed. Check the network and the machine's apt sources, then run this again."
}

# Prints the system that a preset builds for, which names its toolchain file and its set of libraries.
system_of() {
  case $1 in
    win32 | win64 | linux) echo "$1" ;;
    tsan | fuzz | bench-linux) echo linux ;;
    bench-win64) echo win64 ;;
    *) die "There is no preset '$1'. Choose win32, win64, linux, tsan, fuzz, bench-win64 or bench-linux." ;;
  esac
}

# Prints the C and C++ files of the project, whether committed yet or not.
source_files() {
  local folder
  for folder in include src tests bench examples; do
    [[ ! -d $folder ]] || find "$folder" -type f \( -name '*.h' -o -name '*.c' -o -name '*.cpp' \)
  done
}

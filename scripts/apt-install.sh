# Sourced by the scripts that build: apt_install [tests] installs the packages
# of scripts/apt-packages.txt that are missing (with "tests", also those the
# tests need), through sudo unless running as root.
apt_install() {
  local with_tests=${1:-} name scope missing=()
  while read -r name scope; do
    [[ -z $name || $name == \#* ]] && continue
    [[ $scope == tests && $with_tests != tests ]] && continue
    dpkg -s "$name" >/dev/null 2>&1 || missing+=("$name")
  done < "$(dirname "${BASH_SOURCE[0]}")/apt-packages.txt"
  ((${#missing[@]})) || return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "missing packages (${missing[*]}): run as root or install sudo" >&2; return 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

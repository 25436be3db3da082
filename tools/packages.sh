# Sourced by the tools: need_packages makes sure Debian packages are there. As root it installs
# the missing ones; otherwise it prints the apt-get line to run and stops the calling script.
#   need_packages PACKAGE...         a package counts as there when dpkg has it installed
#   need_packages WHAT=PACKAGE...    ... when WHAT, a program on PATH or an absolute file path,
#                                    is there, wherever it came from
need_packages() {
  local missing=() item what package
  for item in "$@"; do
    package=${item#*=}
    if [[ $item != *=* ]]; then
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' && continue
    else
      what=${item%%=*}
      if [[ $what == /* ]]; then
        [ -e "$what" ] && continue
      else
        command -v "$what" >/dev/null 2>&1 && continue
      fi
    fi
    missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "heartwood: installing ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "heartwood: these packages are missing; install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

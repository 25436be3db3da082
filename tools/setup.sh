# Shared by tools/play and tools/test: makes sure the build tools are there, then configures
# and builds. Source it; it sets $build to the build directory.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/tools/packages.sh"
need_packages build-essential cmake pkg-config libsqlite3-dev libgtest-dev libgmock-dev \
  libbenchmark-dev libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfontconfig-dev fonts-comfortaa \
  fonts-wqy-microhei gettext xvfb xauth

# configure_and_build DIR [cmake options...]
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "${HEARTWOOD_JOBS:-$(nproc)}"
}

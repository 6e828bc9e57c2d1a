# Shared by the scripts in this folder: package set-up and build folders.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

# ensure_packages PKG...: installs the Debian packages that are missing.
# Needs root or sudo; otherwise prints the apt-get line and fails.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            sudo=(sudo)
        else
            echo "Missing packages: ${missing[*]}" >&2
            echo "Install them with:  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
            return 1
        fi
    fi
    echo "Installing: ${missing[*]}"
    # apt lists may be absent on a fresh machine; refresh them once per run.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Packages that building and running a program needs: compiler, CMake, and the X11
# libraries and font of the display driver.
RUN_PACKAGES=(cmake ninja-build g++ pkg-config
    libx11-dev libxext-dev libxft-dev libfontconfig-dev fonts-dejavu-core)
# And for the tests: clang for the fuzz build, the test and reference libraries, the X11
# input extension of the click benchmark, and the virtual X server and input tool of the
# end-to-end tests (xauth for xvfb-run).
TEST_PACKAGES=("${RUN_PACKAGES[@]}" clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libpng-dev
    libxtst-dev xvfb xauth xdotool)

# configure DIR ARGS...: configures a build folder with Ninja.
configure() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

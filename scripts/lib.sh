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

# And for the Windows stage: the 64-bit MinGW-w64 compiler, Wine, GoogleTest's sources and
# zlib built for the target, and dpkg-source, which unpacks the libpng sources that
# mingw_libpng builds.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest
    libz-mingw-w64-dev dpkg-dev xvfb xauth)

# mingw_libpng DIR TOOLCHAIN: builds a static libpng for the toolchain's target from
# Debian's source package into DIR/prefix (the ORVIK_MINGW_DEPS of a cross build), unless
# it is there already. Debian ships no libpng for MinGW-w64.
mingw_libpng() {
    local dir toolchain
    mkdir -p "${1:?}"
    dir="$(cd "$1" && pwd)"
    toolchain="$(realpath "${2:?}")"
    [ -f "$dir/prefix/lib/libpng.a" ] && return 0
    local apt_dir="$dir/apt" codename src
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache" "$apt_dir/sources.list.d" "$apt_dir/src"
    # A source list of its own, so the machine's apt set-up stays as it is.
    : >"$apt_dir/sources.list"
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
        "Suites: $codename $codename-updates" "Components: main" \
        "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" \
        >"$apt_dir/sources.list.d/debian-sources.sources"
    local apt=(apt-get -qq -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d" -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache")
    "${apt[@]}" update
    (cd "$apt_dir/src" && "${apt[@]}" source libpng-dev >"$apt_dir/source.log" 2>&1) || {
        cat "$apt_dir/source.log"
        return 1
    }
    src="$(find "$apt_dir/src" -mindepth 1 -maxdepth 1 -type d -name 'libpng*')"
    cmake -S "$src" -B "$dir/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DCMAKE_INSTALL_PREFIX="$dir/prefix" >/dev/null
    cmake --build "$dir/build" -j "$JOBS" >/dev/null
    cmake --install "$dir/build" >/dev/null
}

# run_tests NAME DIR CTEST_ARGS...: runs the tests of DIR, printing the whole log only
# when one fails.
run_tests() {
    local name="$1" dir="$2"
    shift 2
    echo "== $name tests"
    local log="$dir/ctest.log"
    if ! ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --no-tests=error "$@" >"$log" 2>&1; then
        cat "$log"
        echo "FAILED: $name tests" >&2
        return 1
    fi
    grep -E 'tests passed|tests failed' "$log"
}

# configure DIR ARGS...: configures a build folder with Ninja.
configure() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# Debian packages the project needs, by purpose; sourced by ./run, ./test and the bench scripts.
# install_packages GROUP... installs whatever of those groups is missing (with sudo when not root).

VELTRANE_PKGS_BUILD="build-essential cmake ninja-build pkg-config git python3 clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libicu-dev libbrotli-dev brotli nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev"
VELTRANE_PKGS_DISPLAY="xvfb xauth openbox x11-utils xdotool wmctrl dbus dbus-daemon imagemagick
  fonts-dejavu-core gsettings-desktop-schemas shared-mime-info"
VELTRANE_PKGS_TEST="clang-16 libc++-16-dev libc++abi-16-dev libfuzzer-16-dev libclang-rt-16-dev
  mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 icnsutils librsvg2-bin"
VELTRANE_PKGS_BENCH="surf chromium libcurl4-openssl-dev libboost-url1.81-dev"

install_packages() {
    local wanted="" group pkg missing=""
    for group in "$@"; do
        case "$group" in
            build) wanted="$wanted $VELTRANE_PKGS_BUILD" ;;
            display) wanted="$wanted $VELTRANE_PKGS_DISPLAY" ;;
            test) wanted="$wanted $VELTRANE_PKGS_TEST" ;;
            bench) wanted="$wanted $VELTRANE_PKGS_BENCH" ;;
            *) echo "unknown package group: $group" >&2; return 2 ;;
        esac
    done
    for pkg in $wanted; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing="$missing $pkg"
    done
    [ -z "$missing" ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "installing:$missing"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

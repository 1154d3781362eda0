# Shared by the project's scripts: Debian packages and the build.

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev
                qt6-multimedia-dev libsodium-dev libgl-dev fonts-liberation2)
# What scripts/test checks the sources with beyond the build.
CHECK_PACKAGES=(clang-format)
# The SMB share of the tests and the benchmark (scripts/smb-share): a Samba
# server and the FUSE client that mounts its share.
SHARE_PACKAGES=(samba smbnetfs iproute2)
# The browser the floor board's test renders the page in, headless.
BROWSER_PACKAGES=(chromium)

# Installs the Debian packages of the list that are missing.
ensure_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build DIR [CMAKE OPTIONS...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir"
}

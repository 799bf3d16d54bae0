# Shared by scripts/test and scripts/run: install what the build needs, then configure and build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${LORIX_BUILD_DIR:-$ROOT/build}

PACKAGES=(cmake g++ make pkg-config python3 libboost-dev libboost-filesystem-dev libboost-system-dev
          libboost-thread-dev libtinyxml2-dev libminizip-dev zlib1g-dev libcurl4-openssl-dev libutfcpp-dev
          libgtest-dev libgmock-dev
          # The picture decoder's system-call filter.
          libseccomp-dev
          # The Unicode security mechanisms that decide how a page dialog's title names a host.
          libicu-dev
          qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-webengine-dev qtkeychain-qt6-dev
          libgl-dev xvfb xauth
          # The stall bench asks the window for its answer to a ping through Xlib, and turns a fast wheel
          # over the lists through the X server's test extension (bench/wheel_burst.py).
          libx11-dev libxtst6
          # The tests that drive the real program type and click through the X server and picture it
          # (ImageMagick's import).
          xdotool imagemagick
          # The style sheets name Arial; Liberation Sans has its metrics, so texts fit as laid out.
          fonts-liberation2
          # The control pictures (U+2400 on) a control character in a file's name shows as in an error
          # window: the font the window falls back to for them.
          fonts-freefont-ttf
          # The include check's own test builds a small project with Ninja as well as with Makefiles.
          ninja-build
          # The fault tests find the call to stop the back end at in a traced run, and stop it there.
          strace
          # The device's volume as an image of its own, mounted through loop devices: ext4 (with clusters of
          # blocks, too), xfs, and exFAT through its FUSE driver where the kernel has none (a storage that
          # takes letter cases for one, as the device's do: the installation's own names on it).
          e2fsprogs xfsprogs exfatprogs exfat-fuse mount)
# The sanitizer build and the fuzz targets (libFuzzer comes with clang's runtime libraries).
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# How long the install waits for a lock another package run holds, in seconds: in a fresh machine's
# first minutes the system's unattended upgrades often hold it, or the other command runs beside this one.
PACKAGE_LOCK_TIMEOUT=${LORIX_PACKAGE_LOCK_TIMEOUT:-300}
# The locks apt-get takes: the package database's (install), which apt waits for by itself given its lock
# timeout, and the package lists' (update), which apt-get update gives up on at once whatever the timeout.
PACKAGE_DB_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock)
PACKAGE_LISTS_LOCK=/var/lib/apt/lists/lock

# package_lock_holder LOCK...: "process <pid> (<name>)" for a process that holds one of the lock files, as
# apt names it; nothing when none is held. /proc/locks shows every process's locks to any user, without
# sudo. Only the inode is compared: a container's overlay file system may give the file another device
# number than its lock's.
package_lock_holder() {
    local lock inode pid
    for lock in "$@"; do
        inode=$(stat -c %i "$lock" 2>/dev/null) || continue
        # "1: POSIX  ADVISORY  WRITE 3074 fe:00:1234 0 EOF"; a lock still waited for has "->" after "1:".
        pid=$(awk -v inode="$inode" '$2 != "->" && $6 ~ (":" inode "$") { print $5; exit }' \
            /proc/locks 2>/dev/null)
        if [ -n "$pid" ] && [ "$pid" -gt 0 ]; then
            echo "process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo "gone"))"
            return
        fi
    done
}

# package_lock_note LOCK...: says once that the install waits and for whom when another process holds
# one of the locks; fails when none is held.
package_lock_note() {
    local holder
    holder=$(package_lock_holder "$@")
    [ -n "$holder" ] || return 1
    echo "Waiting up to $PACKAGE_LOCK_TIMEOUT s for the package lock, held by $holder"
}

# install_packages [package...]: the given packages, or the build's own list, when missing. A lock another
# package run holds is waited for, PACKAGE_LOCK_TIMEOUT seconds at most; a lock still held then, like any
# failed install, stops the command with apt's own message.
install_packages() {
    local wanted=("$@")
    [ ${#wanted[@]} -gt 0 ] || wanted=("${PACKAGES[@]}")
    local missing=()
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep "install ok installed" >/dev/null || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        local lock_wait=(-o "DPkg::Lock::Timeout=$PACKAGE_LOCK_TIMEOUT")
        # apt-get update would not wait for the lists' lock: the wait is here (it takes the timeout all the
        # same, for an apt that does).
        if package_lock_note "$PACKAGE_LISTS_LOCK"; then
            local deadline=$((SECONDS + PACKAGE_LOCK_TIMEOUT))
            while [ -n "$(package_lock_holder "$PACKAGE_LISTS_LOCK")" ] && [ "$SECONDS" -lt "$deadline" ]; do
                sleep 1
            done
        fi
        $sudo apt-get "${lock_wait[@]}" update -qq
        package_lock_note "${PACKAGE_DB_LOCKS[@]}" || true
        DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock_wait[@]}" install -y -qq \
            --no-install-recommends "${missing[@]}"
    fi
}

# The compiler cache, when installed and not chosen otherwise: nothing changes on a machine without it.
# Precompiled headers need the sloppiness below, or ccache compiles every file that uses them uncached.
if command -v ccache >/dev/null 2>&1; then
    export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi

# The build both commands make in build/, configured one way so that the program scripts/run starts is
# the one scripts/test tested, and running one after the other rebuilds nothing. Each target compiles its
# sources in batches (LORIX_UNITY) and without precompiled headers, the fastest on a machine with few
# cores; scripts/check-includes then compiles each file alone, which shows a file that lacks an include
# (a batch hides it). Warnings are errors. The compile commands are kept for that check.
BUILD_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORIX_DEBUG_INFO=lines -DLORIX_UNITY=ON -DLORIX_PCH=OFF
               -DLORIX_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)

build_all() {
    cmake -S "$ROOT" -B "$BUILD_DIR" "${BUILD_OPTIONS[@]}" >/dev/null
    cmake --build "$BUILD_DIR" -j "$(nproc)"
}

# The back end, the GUI layers without widgets and their tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets, in one clang build (Debug: instrumented code builds
# fastest unoptimised and still runs the tests quickly). build_sanitized FOLDER [cmake arguments...]
build_sanitized() {
    local folder=$1
    shift
    CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$folder" -DCMAKE_BUILD_TYPE=Debug -DLORIX_SANITIZE=ON \
        -DLORIX_FUZZ=ON -DLORIX_GUI_WITHOUT_WIDGETS=ON "$@" >/dev/null
    cmake --build "$folder" -j "$(nproc)"
}

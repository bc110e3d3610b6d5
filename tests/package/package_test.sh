#!/usr/bin/env bash
# Installs Wordlark the two ways a user would: `cmake --install` into a
# temporary prefix, and the .deb that cpack builds through apt-get (which
# needs root: without root or password-less sudo that part is skipped).
# Both must hold the desktop files (icons, manual page, AppStream metadata)
# and the program without Qt among its dependencies, which finds the
# application's private library under any prefix; lintian must find no
# errors in the .deb, and the installed program must print its version, have
# its manual page found by man and start on an X server.
# Building the program alone builds everything installing takes, and the
# launcher entry names the program whatever characters the prefix holds.
#
#   package_test.sh <build folder> <version> <source folder>
set -euo pipefail

build=$1
version=$2
source_dir=$3
skip=77

work=$(mktemp -d)
xvfb_pid=
wordlark_pid=
installed_package=false
as_root=()

cleanup() {
    local status=$?
    set +e
    [[ -n $wordlark_pid ]] && kill "$wordlark_pid" 2>/dev/null && wait "$wordlark_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    if $installed_package; then
        if ! "${as_root[@]}" apt-get remove -y -o DPkg::Lock::Timeout=120 wordlark >"$work/remove.log" 2>&1; then
            cat "$work/remove.log" >&2
            echo "FAIL: apt-get remove wordlark" >&2
            status=1
        fi
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# shellcheck source=../../scripts/lib/desktop_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/desktop_session.sh"

# --- building the program alone builds what installing takes ---------------
# The README's order: scripts/run.sh builds the wordlark target alone, then
# `cmake --install build` runs. What building that target makes is listed by
# make's dry run in a fresh build folder (-k: the dry run makes no libraries,
# so linking against them stops there): the install rules' files from the
# build folder must be among it.
fresh=$work/fresh
cmake -S "$source_dir" -B "$fresh" -G "Unix Makefiles" >"$work/fresh.log" 2>&1 || {
    cat "$work/fresh.log" >&2
    fail "configuring a fresh build folder"
}
plan=$(cmake --build "$fresh" --target wordlark -- -n -k 2>&1 || true)
for size in 16 22 24 32 48 64 128 256; do
    grep -qF -- "--output=$fresh/data/icons/${size}x${size}/wordlark.png" <<<"$plan" ||
        fail "building wordlark does not render the ${size}x${size} icon"
done
for file in wordlark.1 changelog; do
    grep -qF -- "gzip -9nf $fresh/data/$file" <<<"$plan" || fail "building wordlark does not make $file.gz"
done
grep -qF "launcher_entry_writer.cpp" <<<"$plan" ||
    fail "building wordlark does not build the launcher entry's writer"
rm -rf "$fresh"
echo "building wordlark builds the icons, the manual page, the changelog and the entry writer"

# --- cmake --install -------------------------------------------------------
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log" >&2
    fail "cmake --install"
}
[[ -x $prefix/bin/wordlark ]] || fail "bin/wordlark not installed"
desktop=$prefix/share/applications/wordlark.desktop
[[ -f $desktop ]] || fail "share/applications/wordlark.desktop not installed"
[[ -f $prefix/share/icons/hicolor/scalable/apps/wordlark.svg ]] ||
    fail "the icon is not in the hicolor theme"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the launcher entry"
# KWin offers fake input to the program at the exact path Exec names.
grep -qx "Exec=$prefix/bin/wordlark" "$desktop" || fail "the launcher entry does not name $prefix/bin/wordlark"
grep -qx "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input" "$desktop" ||
    fail "the launcher entry does not ask KWin for fake input"
for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/wordlark.png
    [[ $(file -b "$png" 2>&1) == "PNG image data, $size x $size,"* ]] ||
        fail "no ${size}x${size} icon: $(file -b "$png" 2>&1)"
done
[[ -f $prefix/share/icons/hicolor/symbolic/apps/wordlark-symbolic.svg ]] ||
    fail "the symbolic icon is not in the hicolor theme"
[[ $(gzip -dc "$prefix/share/man/man1/wordlark.1.gz" | head -n2) == *'.TH WORDLARK 1'* ]] ||
    fail "no share/man/man1/wordlark.1.gz"
# The metadata in its installed place: validate-tree also checks that the
# launcher entry it names is installed.
appstreamcli validate-tree --no-net "$prefix" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log" >&2
    fail "appstreamcli validate-tree rejects the installed metadata"
}
# bin/wordlark hands commands to the running Wordlark without Qt: no Qt
# library among its dependencies. The application is a private library it
# loads from beside it; without a display, the application says so.
if readelf -d "$prefix/bin/wordlark" | grep -q 'NEEDED.*libQt'; then
    fail "bin/wordlark depends on Qt: $(readelf -d "$prefix/bin/wordlark" | grep NEEDED)"
fi
[[ -n $(find "$prefix" -path '*/wordlark/libwordlark-application.so') ]] ||
    fail "the application library is not installed in a folder of Wordlark's own"
without_display() {
    mkdir -p "$work/runtime"
    chmod 700 "$work/runtime"
    # Not through env, which takes a path holding "=" for a variable.
    (
        unset DISPLAY WAYLAND_DISPLAY
        XDG_SESSION_TYPE='' XDG_RUNTIME_DIR=$work/runtime "$1" 2>&1
    ) || true
}
[[ $(without_display "$prefix/bin/wordlark") == *"needs an X11 display"* ]] ||
    fail "the installed program does not run the application: $(without_display "$prefix/bin/wordlark")"
echo "cmake --install: program, launcher entry, icons, manual page and metadata in place"

# --- cmake --install into awkward prefixes ----------------------------------
# Whatever the prefix holds, desktop-file-validate accepts the launcher entry
# and GLib's launcher (menus, docks) starts the program at its installed path,
# with each action's argument. The installed program is replaced by one that
# records how it was started.
record=$work/record
write_recorder() {
    mkdir -p "$(dirname "$1")"
    cat >"$1" <<EOF
#!/bin/sh
printf '%s\\0' "\$0" "\$@" >"$record.partial" && mv "$record.partial" "$record"
EOF
    chmod +x "$1"
}
glib_launch() {
    /usr/bin/python3 - "$@" <<'EOF'
import sys
from gi.repository import Gio
entry, action = sys.argv[1], sys.argv[2]
app = Gio.DesktopAppInfo.new_from_filename(entry)
if app is None:
    sys.exit('GLib does not load the entry')
if action:
    app.launch_action(action, None)
else:
    app.launch([], None)
EOF
}
# No backslash: CMake's own install rules fail under such a prefix (they take
# it for a folder separator).
# shellcheck disable=SC2016 # $ and backticks meant as they are
awkward_names=(
    "with space" 'double"quote' "single'quote" 'field%fcode' 'percent%%sign' 'dollar$HOME'
    'back`tick`' $'tab\there' $'line\nfeed' 'other ><~|&;*?#()=' 'wörd lärk'
)
percent=%
for name in "${awkward_names[@]}"; do
    prefix=$work/awkward/$name
    shown=$(printf %q "$prefix")
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
        cat "$work/install.log" >&2
        fail "cmake --install --prefix $shown"
    }
    entry=$prefix/share/applications/wordlark.desktop
    if ! remarks=$(desktop-file-validate "$entry" 2>&1) || [[ -n $remarks ]]; then
        fail "desktop-file-validate rejects the launcher entry under $shown: $remarks"
    fi
    program=$prefix/bin/wordlark
    [[ $(without_display "$program") == *"needs an X11 display"* ]] ||
        fail "the program under $shown does not find the application: $(without_display "$program")"
    write_recorder "$program"
    # GLib loads an entry only when it finds the program Exec names, and looks
    # before it expands field codes: with each % still doubled. A stand-in
    # there lets it load the entry; launching must still start the program.
    stand_in=${program//"$percent"/%%}
    [[ $stand_in == "$program" ]] || write_recorder "$stand_in"
    for action in "" open settings; do
        arguments=("$program")
        [[ -z $action ]] || arguments+=("--$action")
        glib_launch "$entry" "$action" || fail "GLib cannot launch the entry under $shown"
        wait_for "the program under $shown to start" 10 test -e "$record"
        printf '%s\0' "${arguments[@]}" >"$work/expected"
        cmp -s "$record" "$work/expected" ||
            fail "the entry under $shown ran $(tr '\0' '\n' <"$record" | cat -A)"
        rm "$record"
    done
    rm -rf "$work/awkward"
done
echo "cmake --install: the launcher entry runs the program under each awkward prefix"

# --- cpack -------------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack"
}
arch=$(dpkg --print-architecture)
deb=$work/package/wordlark_${version}_${arch}.deb
[[ -f $deb ]] || fail "cpack made no $(basename "$deb"): $(ls "$work/package")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6svg6 xdg-utils; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -Eq "(^|, )qt6-wayland( |,|$)" <<<"$recommends" || fail "Recommends lacks qt6-wayland"
packaged_entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/wordlark.desktop)
grep -qx "Exec=/usr/bin/wordlark" <<<"$packaged_entry" || fail "the package's launcher entry does not name /usr/bin/wordlark"
contents=$(dpkg-deb -c "$deb")
for file in bin/wordlark share/applications/wordlark.desktop share/icons/hicolor/scalable/apps/wordlark.svg \
    share/icons/hicolor/48x48/apps/wordlark.png share/icons/hicolor/symbolic/apps/wordlark-symbolic.svg \
    share/man/man1/wordlark.1.gz share/metainfo/io.github.wordlark.Wordlark.metainfo.xml \
    share/doc/wordlark/copyright share/doc/wordlark/changelog.gz; do
    grep -q " \./usr/$file\$" <<<"$contents" || fail "the package has no /usr/$file"
done
grep -Eq " \./usr/lib/([^/]+/)?wordlark/libwordlark-application\.so\$" <<<"$contents" ||
    fail "the package has no application library in a folder of Wordlark's own"

# lintian: errors fail the test; warnings are listed for whoever reads the log.
lintian_status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -E '^(E|W): ' "$work/lintian.log" || true
if grep -q '^E: ' "$work/lintian.log"; then
    fail "lintian finds errors in the package"
elif ((lintian_status != 0)); then
    cat "$work/lintian.log" >&2
    fail "lintian failed (exit status $lintian_status)"
fi
echo "lintian: no errors"

# --- apt-get install ---------------------------------------------------------
if ((EUID == 0)); then
    as_root=()
elif sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    echo "SKIP: installing the package needs root or password-less sudo"
    exit $skip
fi
if dpkg-query -W -f '${Status}' wordlark 2>/dev/null | grep -q 'install ok installed'; then
    echo "SKIP: a wordlark package is installed already; not replacing it"
    exit $skip
fi
installed_package=true
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -o DPkg::Lock::Timeout=120 "$deb" \
    >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "apt-get install"
}

[[ $(/usr/bin/wordlark --version) == "Wordlark $version" ]] ||
    fail "/usr/bin/wordlark --version printed '$(/usr/bin/wordlark --version)'"
[[ $(man -w wordlark 2>&1) == /usr/share/man/man1/wordlark.1.gz ]] ||
    fail "man -w wordlark gives '$(man -w wordlark 2>&1)'"

# The installed program on a private X server, with its own home and logging on.
use_home "$work/home"
mkdir -p "$XDG_CONFIG_HOME/Wordlark"
printf '[General]\nloggingEnabled=true\n' >"$XDG_CONFIG_HOME/Wordlark/Wordlark.conf"

start_xvfb "$work"

/usr/bin/wordlark >"$work/wordlark.out" 2>&1 &
wordlark_pid=$!
log=$XDG_STATE_HOME/Wordlark/wordlark.log
launched() {
    kill -0 "$wordlark_pid" 2>/dev/null || {
        cat "$work/wordlark.out" >&2
        fail "the installed wordlark exited"
    }
    grep -q "app launched" "$log" 2>/dev/null
}
wait_for "'app launched' in the log" 30 launched
echo "the installed wordlark $version started"

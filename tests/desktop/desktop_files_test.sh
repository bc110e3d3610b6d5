#!/usr/bin/env bash
# Checks the desktop integration files as they are in the source tree: the
# AppStream metadata, the manual page (against the program's own --help and
# version) and the symbolic icon. Their installed places and the package are
# checked by package/package_test.sh.
#
#   desktop_files_test.sh <source folder> <wordlark program> <version>
set -euo pipefail

source_dir=$1
program=$2
version=$3
data=$source_dir/data
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# --- AppStream metadata ------------------------------------------------------
metainfo=$data/io.github.wordlark.Wordlark.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate rejects $(basename "$metainfo")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
grep -q '<launchable type="desktop-id">wordlark.desktop</launchable>' "$metainfo" ||
    fail "the metadata does not launch wordlark.desktop"
mapfile -t screenshots < <(grep -o 'docs/[a-z_]*\.png' "$metainfo")
for screenshot in "${screenshots[@]}"; do
    [[ -f $source_dir/$screenshot ]] || fail "the metadata shows $screenshot, which is not in docs/"
done

# --- manual page ---------------------------------------------------------------
page=$data/wordlark.1
# Both renderers, every warning on: any message is a fault in the page.
messages=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[[ -z $messages ]] || fail "man -l warns: $messages"
messages=$(LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z "$page" 2>&1)
[[ -z $messages ]] || fail "groff -ww warns: $messages"
rendered=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | col -b)

help=$("$program" --help)
options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
[[ -n $options ]] || fail "wordlark --help lists no options"
for option in $options; do
    grep -qE -- "^ +$option( |,|$)" <<<"$rendered" || fail "the manual page does not describe $option"
done
for option in $(grep -oE -- '(^| )--?[a-z][a-z-]*' <<<"$rendered" | tr -d ' ' | sort -u); do
    grep -q -- "$option" <<<"$help" || [[ $option == -h ]] ||
        fail "the manual page describes $option, which wordlark --help does not know"
done
"$program" -h >/dev/null || fail "the manual page names -h, which wordlark refuses"
grep -q "^\.TH WORDLARK 1 .* \"Wordlark $version\"" "$page" || fail "the manual page is not for version $version"
for section in OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS"; do
    grep -q "^$section\$" <<<"$rendered" || fail "the manual page has no $section section"
done
# Every environment variable the sources read (the XDG base directories go
# through UserDirectories' baseDirectory()) is explained.
variables=$(grep -rhE 'getenv|EnvironmentVariable|baseDirectory\("' "$source_dir/src" |
    grep -oE '"[A-Z][A-Z0-9_]+"' | tr -d '"' | sort -u)
[[ $variables == *XDG_CONFIG_HOME* ]] || fail "found no environment variables in the sources"
for variable in $variables; do
    grep -qE "^ +$variable( |\$)" <<<"$rendered" || fail "the manual page does not explain \$$variable"
done

# --- symbolic icon ---------------------------------------------------------------
symbolic=$data/wordlark-symbolic.svg
# One colour, taken from the surroundings: no other paint anywhere.
if grep -oE '(fill|stroke)[=:] *"?[^";> ]+' "$symbolic" | grep -vqE '(currentColor|none)$'; then
    fail "the symbolic icon paints with a fixed colour: $(grep -oE '(fill|stroke)[=:] *"?[^";> ]+' "$symbolic" | sort -u | tr '\n' ' ')"
fi
rsvg-convert --width=16 --height=16 "$symbolic" >/dev/null || fail "rsvg-convert cannot draw the symbolic icon"

((failures == 0)) || exit 1
echo "metadata, manual page and symbolic icon are valid"

#!/usr/bin/env bash
# Installs the build into a temporary prefix as `cmake --install` does for a user, checks what
# lands there, validates the desktop entry and the AppStream metainfo, and starts the installed
# program on the installed demo generator's cassette with a bare environment: it must find its
# own GStreamer plugins by itself.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ]; then kill -KILL "$program_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install failed"

id=org.reelhouse.Reelhouse
for file in bin/reelhouse bin/reelhouse-cli bin/reelhouse-demo bin/reelhouse-enroller \
    lib/reelhouse/Panswap.so lib/reelhouse/WavDest.so lib/reelhouse/enroller \
    share/reelhouse/deck1/face.png share/reelhouse/deck1/map.txt \
    "share/reelhouse/cassettes/PONY N60 GREEN.png" share/reelhouse/translations/qtbase_ja.qm \
    share/reelhouse/screenshots/main.png \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/mime/packages/$id.xml share/icons/hicolor/scalable/apps/$id.svg \
    share/man/man1/reelhouse.1 share/man/man1/reelhouse-cli.1; do
    [ -e "$prefix/$file" ] || fail "$file was not installed"
done
for size in 16 22 24 32 48 64 128 256; do
    [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}px icon"
done
[ "$(readlink -f "$prefix/bin/reelhouse-enroller")" = "$(readlink -f "$prefix/lib/reelhouse/enroller")" ] ||
    fail "reelhouse-enroller does not lead to the enroller beside the plugins"

desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx "Exec=$prefix/bin/reelhouse %f" "$desktop" || fail "Exec does not name the installed program"
grep -qx "Name=リールハウス" "$desktop" || fail "Name"
grep -qx "Name\[en\]=Reelhouse" "$desktop" || fail "Name[en]"
grep -qx "Categories=Audio;AudioVideo;Player;" "$desktop" || fail "Categories"
grep -qx "MimeType=application/x-reelhouse-cassette;" "$desktop" || fail "MimeType"
appstream-util validate-relax --nonet "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "appstream-util validate-relax"

# The MIME type as the desktop's database compiles it.
update-mime-database "$prefix/share/mime" > /dev/null 2>&1 || fail "update-mime-database"
grep -q "application/x-reelhouse-cassette:\*\.cassette" "$prefix/share/mime/globs2" ||
    fail "*.cassette is not application/x-reelhouse-cassette"

# The installed program, started as a desktop starts it: nothing set but HOME and the display
# (offscreen here); the sanitizers' own options pass through in a sanitizer build.
home=$work/home
mkdir -p "$home/.config/リールハウス"
# In the visual phase, so that the deck window needs the shipped deck and cassette sets.
printf '[initialize]\r\nworkphase=3\r\n' > "$home/.config/リールハウス/リールハウス.ini"
"$prefix/bin/reelhouse-demo" "$work/demo" > /dev/null || fail "reelhouse-demo"
bare=(env -i HOME="$home" QT_QPA_PLATFORM=offscreen)
for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    if [ -n "${!variable:-}" ]; then bare+=("$variable=${!variable}"); fi
done
"${bare[@]}" "$prefix/bin/reelhouse" "$work/demo/demo.cassette" > "$work/program.log" 2>&1 &
program_pid=$!
loaded=0
for _ in $(seq 1 300); do
    if grep -q "$prefix/lib/reelhouse/Panswap.so" "/proc/$program_pid/maps" 2>/dev/null &&
        ls -l "/proc/$program_pid/fd" 2>/dev/null | grep -q "a1.wav"; then
        loaded=1
        break
    fi
    sleep 0.1
done
[ "$loaded" = 1 ] || { cat "$work/program.log" >&2; fail "the installed program did not play a1.wav through its own Panswap plugin"; }
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" = 0 ] || { cat "$work/program.log" >&2; fail "the program ended with $status"; }
settings=$home/.config/リールハウス/リールハウス.ini
grep -q "^command=" "$settings" || fail "no reopen reference written under HOME"
# A deck set not found would have sent the program back to the playback-test phase.
grep -q "^workphase=3" "$settings" || { cat "$settings" >&2; fail "the visual phase did not hold"; }
echo "installed program, desktop entry, metainfo and MIME type: OK"

#!/usr/bin/env bash
# The Windows tests: cross-builds the win32-test preset with mingw-w64 and runs its tests under Wine,
# on a private X display with a window manager, in a Wine prefix made for this run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake --preset win32-test >/dev/null
cmake --build build/win32-test

run=$(mktemp -d /tmp/veltrane-win32.XXXXXX)
pids=()
stop() {
    local status=$?
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    # The screenshots stay as artefacts of the run.
    if [ -d "$run/artifacts" ]; then
        rm -rf build/win32-test/artifacts && cp -r "$run/artifacts" build/win32-test/artifacts
    fi
    rm -rf "$run"
    exit $status
}
trap stop EXIT

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || { echo "timed out: $*" >&2; return 1; }
        sleep 0.1
    done
}

# The display comes first: a wineserver started without one stays without one.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$run/display" >"$run/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$run/display"
number=$(cat "$run/display")
export DISPLAY=":$number"
openbox >"$run/openbox.log" 2>&1 &
pids+=($!)
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window'

export WINEPREFIX="$run/prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer: the program needs neither. No debugger either: a crash ends the
# program at once instead of waiting in winedbg.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winedbg.exe=d"
export VELTRANE_WIN32_RUN="$run"
# Wine turns Unix arguments and paths into Windows text by the locale.
export LANG=C.UTF-8
# Program output goes to files only (see tests/win32/wine-run).
wineboot -i </dev/null >"$run/wineboot.log" 2>&1
wineserver -w
# One server for the whole run: a launch then takes a tenth of a second instead of one.
wineserver -p
# The first launch starts Wine's services, which then stay up for every later one.
tests/win32/wine-run cmd.exe /c exit

# The system's default handlers record what they are handed and start nothing: Wine's
# browser and mailer hook for web and mail addresses, tel registered for the machine with
# winebrowser as its handler, and stand-ins for xdg-open first on PATH as a safety net.
mkdir -p "$run/handler" "$run/bin"
cat >"$run/handler/record" <<RECORD
#!/bin/sh
printf '%s\n' "\$@" >>"$run/handler/handled.log"
RECORD
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/handler/xdg-open.log"\n' "$run" >"$run/bin/xdg-open"
chmod +x "$run/handler/record" "$run/bin/xdg-open"
export PATH="$run/bin:$PATH"
registry() { tests/win32/wine-run reg add "$@" /f >>"$run/registry.log"; }
registry 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d "$run/handler/record"
registry 'HKCU\Software\Wine\WineBrowser' /v Mailers /t REG_SZ /d "$run/handler/record"
registry 'HKLM\Software\Classes\tel' /ve /t REG_SZ /d 'URL:tel'
registry 'HKLM\Software\Classes\tel' /v 'URL Protocol' /t REG_SZ /d ''
registry 'HKLM\Software\Classes\tel\shell\open\command' /ve /t REG_SZ \
    /d 'C:\windows\system32\winebrowser.exe "%1"'
# The unit tests in parallel, then the program's own tests, which take turns on the prefix.
# Tests with internationalised host names need the system's icu.dll, which Wine does not
# have (such hosts then fail by design); the other stages run them.
needs_system_icu='^(ClassifyTarget\.OwnHost|MainWindowAddresses\.AppHostAndStartAddressFromTheBase)$'
status=0
ctest --test-dir build/win32-test --output-on-failure -j "$(nproc)" \
    -E "^win32_program_|$needs_system_icu" "$@" || status=1
ctest --test-dir build/win32-test --output-on-failure -R '^win32_program_' "$@" || status=1
exit $status

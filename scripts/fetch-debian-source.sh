#!/usr/bin/env bash
# fetch-debian-source.sh PACKAGE DEST
# Unpacks Debian bookworm's source package PACKAGE (with Debian's patches applied) into
# DEST/PACKAGE-VERSION, for libraries that the Windows build compiles itself. apt checks the
# archive's signatures; the machine's own apt configuration is left alone: the source entries,
# package lists and downloads live in DEST.
set -euo pipefail
package=$1
dest=$(realpath -m "$2")
mkdir -p "$dest/apt/lists/partial" "$dest/apt/cache/archives/partial"
cat >"$dest/apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
LIST
options=(-o "Dir::Etc::SourceList=$dest/apt/sources.list" -o "Dir::Etc::SourceParts=$dest/apt/none"
    -o "Dir::State::Lists=$dest/apt/lists" -o "Dir::Cache=$dest/apt/cache"
    -o "APT::Sandbox::User=root" -q)
apt-get "${options[@]}" update >"$dest/apt/update.log" 2>&1 ||
    { cat "$dest/apt/update.log" >&2; exit 1; }
cd "$dest"
apt-get "${options[@]}" source "$package" >"$dest/apt/source-$package.log" 2>&1 ||
    { cat "$dest/apt/source-$package.log" >&2; exit 1; }

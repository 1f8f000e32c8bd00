#!/usr/bin/env python3
"""Finds test hooks in release builds.

    find-test-hooks.py BUILD_DIR...

Searches every executable and shared library that each build produces (the outputs that the
build's Ninja file names, kept when their headers say ELF or PE, whatever their names; files
that an earlier configuration of the folder left behind are not the build's) for the names that
the test hooks read from the environment: "VELTRANE_TEST" in 8-bit or UTF-16 text. Prints each
file it searched; ends with 1 when a file carries such a name, or when a build holds no
executable or shared library at all (nothing was checked then), and 0 otherwise.
"""

import os
import pathlib
import struct
import subprocess
import sys

HOOK_NAME = "VELTRANE_TEST"
PATTERNS = [HOOK_NAME.encode("ascii"), HOOK_NAME.encode("utf-16-le")]

# ELF file types: executables (ET_EXEC) and shared objects (ET_DYN: libraries, modules and
# position-independent executables); object files and archives are not what a build ships.
ELF_TYPES = {2, 3}
PE_EXECUTABLE_IMAGE = 0x0002  # set for .exe and .dll files alike, never for object files


def binary_format(path):
    """'ELF' or 'PE' for an executable or shared library, None for any other file."""
    with open(path, "rb") as file:
        head = file.read(4096)
    if head[:4] == b"\x7fELF" and len(head) >= 18:
        order = "<" if head[5] == 1 else ">"
        (elf_type,) = struct.unpack(order + "H", head[16:18])
        return "ELF" if elf_type in ELF_TYPES else None
    if head[:2] == b"MZ" and len(head) >= 0x40:
        (pe_offset,) = struct.unpack("<I", head[0x3C:0x40])
        header = head[pe_offset:pe_offset + 24]
        if len(header) == 24 and header[:4] == b"PE\0\0":
            (characteristics,) = struct.unpack("<H", header[22:24])
            return "PE" if characteristics & PE_EXECUTABLE_IMAGE else None
    return None


def outputs(build):
    """The files that the build's Ninja file produces, each once."""
    listing = subprocess.run(["ninja", "-C", str(build), "-t", "targets", "all"],
                             capture_output=True, text=True, check=True).stdout
    paths = set()
    for line in listing.splitlines():
        target, _, rule = line.rpartition(": ")
        if target and rule != "phony":
            paths.add((build / target).resolve())
    return sorted(paths)


def binaries(build):
    for path in outputs(build):
        if path.is_file() and (found := binary_format(path)):
            yield path, found


def main(builds):
    status = 0
    for build in map(pathlib.Path, builds):
        searched = 0
        for path, found in binaries(build):
            searched += 1
            content = path.read_bytes()
            hooked = any(pattern in content for pattern in PATTERNS)
            print(f"{'HOOKED' if hooked else 'clean '} {found:3} {os.path.relpath(path)}")
            if hooked:
                status = 1
        if searched == 0:
            print(f"{build}: no executable or shared library found", file=sys.stderr)
            status = 1
    if status:
        print(f"a release build carries the test hooks' name {HOOK_NAME}, or has nothing to check",
              file=sys.stderr)
    return status


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))

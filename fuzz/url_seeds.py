#!/usr/bin/env python3
"""Writes the URL fuzzer's seed corpus from the web-platform-tests data: one file per case,
"base\\ninput" for a case with a base (the fuzz target splits there), else the input."""
import hashlib
import json
import pathlib
import sys


def main(out_dir, urltestdata, toascii):
    out = pathlib.Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    seeds = []
    for case in json.loads(pathlib.Path(urltestdata).read_text(encoding="utf-8")):
        if isinstance(case, dict):
            base = case.get("base")
            seeds.append(case["input"] if base is None else base + "\n" + case["input"])
    for case in json.loads(pathlib.Path(toascii).read_text(encoding="utf-8")):
        if isinstance(case, dict):
            seeds.append("https://" + case["input"] + "/x")
    for seed in seeds:
        data = seed.encode("utf-8", "surrogatepass")
        (out / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


if __name__ == "__main__":
    main(*sys.argv[1:])

#!/usr/bin/env python3
"""Writes the cache files the cases start from and expect, byte for byte.

A cache file: version 6 (int32), 4 reserved bytes, the expiry (int64), the
text length (uint64), the text, a NUL, the run count (uint64) and the runs
(a language letter and a uint64 length each); little-endian.
Run it from this folder after changing a case's texts.
"""
import os
import struct

EXPIRY_2038 = 2145916800  # 2038-01-01 00:00:00 UTC


CLEAN = 0x30  # literal text run from the command line
CLEAN_CGI = 0xB0  # literal text in CGI mode: clean with the whitespace bit
TAINTED = ord("T")
# Form text written where the output language is optimized html.
OPTIMIZED_HTML = ord("H") | 0x80


def image(runs, expiry, version=6):
    text = b"".join(piece for piece, _ in runs)
    data = struct.pack("<iiq", version, 0, expiry)
    data += struct.pack("<Q", len(text)) + text + b"\0" + struct.pack("<Q", len(runs))
    for piece, letter in runs:
        data += bytes([letter]) + struct.pack("<Q", len(piece))
    return data


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# store_and_read (CGI mode): literal and form text, the catch code's text.
write("store_and_read/after/page.cache",
      image([(b"computed ", CLEAN_CGI), (b"<b>", OPTIMIZED_HTML), (b" done", CLEAN_CGI)], EXPIRY_2038))
write("store_and_read/after/caught.cache", image([(b"caught", CLEAN_CGI)], EXPIRY_2038))
write("store_and_read/after/failed.cache", b"")

# stale_copy: expired files, one used after a failure and stored again.
old = image([(b"old ", CLEAN), (b"<i>", TAINTED)], 1000)
write("stale_copy/old.cache", old)
write("stale_copy/other.cache", old)
write("stale_copy/after/old.cache", image([(b"old ", CLEAN), (b"<i>", TAINTED)], EXPIRY_2038))
write("stale_copy/after/other.cache", b"")
write("stale_copy/replaced.cache", old)
write("stale_copy/after/replaced.cache", image([(b"new text", CLEAN)], EXPIRY_2038))
write("stale_copy/caught.cache", old)
write("stale_copy/after/caught.cache", image([(b"caught text", CLEAN)], EXPIRY_2038))

# corrupt_files: each is a miss and is written anew.
valid = image([(b"stored text", CLEAN)], EXPIRY_2038)
corrupt = {
    "garbage.cache": bytes((i * 37 + 11) % 256 for i in range(200)),
    "short.cache": valid[:-5],
    "header_only.cache": valid[:16],
    "tiny.cache": b"\x06\x00\x00",
    "version.cache": image([(b"stored text", CLEAN)], EXPIRY_2038, version=5),
    "letter.cache": valid[:-9] + b"Z" + valid[-8:],
    "lengths.cache": valid[:16] + struct.pack("<Q", 999) + valid[24:],
    "runs.cache": valid[:-8] + struct.pack("<Q", 3),
}
for name, data in corrupt.items():
    write("corrupt_files/" + name, data)
    write("corrupt_files/after/" + name, image([(b"fresh", CLEAN)], EXPIRY_2038))

# lock_held_elsewhere: only the outer cache stores its text.
write("lock_held_elsewhere/after/page.cache", image([(b"outer [inner ran itself]", CLEAN)], EXPIRY_2038))

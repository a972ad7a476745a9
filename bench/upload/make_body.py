#!/usr/bin/env python3
"""Writes a multipart/form-data body as a browser sends it: a text field and
one upload of the given size (pseudo-random bytes, NUL bytes and CR LF pairs
among them), then prints the content type on standard output.
Usage: make_body.py body-file upload-mebibytes"""
import random
import sys

boundary = "----WebKitFormBoundaryZorvelBench7Q"
size = int(float(sys.argv[2]) * 1048576)
generator = random.Random(16)
upload = bytearray(generator.getrandbits(8) for _ in range(65536)) * (size // 65536 + 1)
del upload[size:]
with open(sys.argv[1], "wb") as body:
    body.write(("--%s\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nholiday photos\r\n" % boundary).encode())
    body.write(("--%s\r\nContent-Disposition: form-data; name=\"up\"; filename=\"photo.raw\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n" % boundary).encode())
    body.write(upload)
    body.write(("\r\n--%s--\r\n" % boundary).encode())
print("multipart/form-data; boundary=" + boundary)

#!/bin/sh
head -c 1048576 /dev/zero | tr '\0' e >&2
head -c 1048576 /dev/zero | tr '\0' o

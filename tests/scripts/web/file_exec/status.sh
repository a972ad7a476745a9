#!/bin/sh
echo "going" >&2
[ "$1" = kill ] && kill -9 $$
exit "$1"

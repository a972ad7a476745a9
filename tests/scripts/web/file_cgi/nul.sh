#!/bin/sh
printf 'A: 1\000\n\nbody'

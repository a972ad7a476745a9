#!/bin/sh
printf 'A: 1\r\nB: 2\r\n\r\nbody\n\nmore'

#!/bin/sh
printf 'a\r\nb\rc\000hidden'

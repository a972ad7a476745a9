#!/bin/sh
printf 'argument:%s' "$(printf '%s' "$1" | od -An -tx1)"
printf ' variable:%s' "$(printf '%s' "$CGI_WORD" | od -An -tx1)"
printf ' input:%s' "$(od -An -tx1)"
printf ' back:\306\363\352\r\n'
printf '\352' >&2

#!/bin/sh
printf 'Content-Type: text/plain\nx-custom:   spaced value \t\ncontent-type: text/html\nno colon line\n\n<p>page</p>\n'

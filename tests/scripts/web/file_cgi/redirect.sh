#!/bin/sh
printf 'Status: 302\nLocation: /x\n\nbody'

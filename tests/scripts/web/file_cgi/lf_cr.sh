#!/bin/sh
printf 'X:  v\r\n\nbody'

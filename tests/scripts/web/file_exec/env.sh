#!/bin/sh
for name in GATEWAY_INTERFACE ZORVEL_VARSION ZORVEL_VERSION CONTENT_LENGTH HTTP_X_Y CGI_INHERITED CGI_DROPPED HTTP_PROXY; do
  eval "value=\${$name-<unset>}"
  echo "$name=$value"
done
case "$SCRIPT_NAME" in */env.sh) echo "SCRIPT_NAME is the program's path";; *) echo "SCRIPT_NAME=$SCRIPT_NAME";; esac

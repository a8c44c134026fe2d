#!/bin/bash
# Starts Parvel from the desktop menu. Parvel keeps its settings (Parvel.db) and
# reads NEWS.txt in its working folder; from the menu that folder is the user's
# data folder, $XDG_DATA_HOME/parvel (~/.local/share/parvel by default), so a
# technician finds their settings there on every start. Started from a shell,
# `parvel` works in the shell's folder as always.
set -eu

# The package's files, found from where this script lies: PREFIX/libexec/parvel.
here=$(dirname "$(readlink -f "$0")")
prefix=$(dirname "$(dirname "$here")")
program="$prefix/bin/parvel"
news="$prefix/share/parvel/NEWS.txt"

# XDG: a relative $XDG_DATA_HOME is invalid and ignored.
if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
  data="$XDG_DATA_HOME/parvel"
else
  data="${HOME:?HOME is not set}/.local/share/parvel"
fi
# The folder holds Parvel.db with the password digests: for its user only.
if [ ! -d "$data" ]; then
  mkdir -p "$(dirname "$data")"
  mkdir -m 0700 "$data"
fi
cd "$data"

# NEWS.txt is placed when it is missing, and replaced when the installed
# package brings a newer one (after an upgrade). The copy keeps the package
# file's time: an unchanged copy is left alone without being read, and a copy
# the user changed since (newer than the package's) is kept. Anything but a
# regular file under that name is left as it is (Parvel then says so).
place_news=0
if [ -f "$news" ] && [ ! -L NEWS.txt ]; then
  if [ ! -e NEWS.txt ]; then
    place_news=1
  elif [ -f NEWS.txt ] && [ "$news" -nt NEWS.txt ]; then
    place_news=1
  fi
fi
if [ "$place_news" = 1 ]; then
  tmp=$(mktemp .NEWS.txt.XXXXXX)
  if ! { cp -p "$news" "$tmp" && chmod 0644 "$tmp" && mv -f "$tmp" NEWS.txt; }; then
    rm -f "$tmp"
    echo "parvel: could not place NEWS.txt in $data" >&2
  fi
fi

exec "$program" "$@"

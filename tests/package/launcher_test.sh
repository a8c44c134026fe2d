#!/usr/bin/env bash
# The menu entry's launcher (packaging/parvel-desktop.sh), in a prefix of its
# own whose bin/parvel only tells where it was started and with what.
#   launcher_test.sh LAUNCHER NEWS.txt
set -euo pipefail
launcher="$1"
news_source="$2"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
mkdir -p "$prefix/libexec/parvel" "$prefix/bin" "$prefix/share/parvel"
cp "$launcher" "$prefix/libexec/parvel/parvel-desktop"
chmod +x "$prefix/libexec/parvel/parvel-desktop"
cat >"$prefix/bin/parvel" <<'EOF'
#!/bin/sh
echo "cwd=$(pwd)"
echo "args=$*"
EOF
chmod +x "$prefix/bin/parvel"
package_news="$prefix/share/parvel/NEWS.txt"
cp "$news_source" "$package_news"
touch -d '2026-01-01 12:00' "$package_news"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
start() { env -i PATH=/usr/bin:/bin "$@" "$prefix/libexec/parvel/parvel-desktop" --x 'a b'; }

home="$tmp/home"
mkdir -p "$home"
xdg="$tmp/xdg"

# A first start: the data folder is made (for the user only), NEWS.txt is placed.
out="$(start HOME="$home" XDG_DATA_HOME="$xdg")"
[ "$out" = "cwd=$xdg/parvel
args=--x a b" ] || fail "first start: $out"
[ "$(stat -c %a "$xdg/parvel")" = 700 ] || fail "data folder mode $(stat -c %a "$xdg/parvel")"
cmp -s "$package_news" "$xdg/parvel/NEWS.txt" || fail "NEWS.txt not placed"
[ -z "$(ls -A "$home")" ] || fail "something written into HOME: $(ls -A "$home")"
[ -z "$(find "$xdg/parvel" -name '.NEWS.txt.*')" ] || fail "a temporary file is left"

# A user's own changes to their copy are kept, and the folder's mode too.
chmod 750 "$xdg/parvel"
echo "my notes" >"$xdg/parvel/NEWS.txt"
start HOME="$home" XDG_DATA_HOME="$xdg" >/dev/null
[ "$(cat "$xdg/parvel/NEWS.txt")" = "my notes" ] || fail "a changed NEWS.txt was overwritten"
[ "$(stat -c %a "$xdg/parvel")" = 750 ] || fail "the folder's mode was changed"

# A newer package (an upgrade) replaces the copy with its own.
printf 'Orvek Parvel Lite v 9.9\r\n' >"$package_news"
touch -d 'now + 1 minute' "$package_news"
start HOME="$home" XDG_DATA_HOME="$xdg" >/dev/null
cmp -s "$package_news" "$xdg/parvel/NEWS.txt" || fail "NEWS.txt not replaced after an upgrade"

# Anything but a regular file under that name is left alone.
rm "$xdg/parvel/NEWS.txt"
ln -s "$tmp/elsewhere" "$xdg/parvel/NEWS.txt"
start HOME="$home" XDG_DATA_HOME="$xdg" >/dev/null
if [ ! -L "$xdg/parvel/NEWS.txt" ] || [ -e "$tmp/elsewhere" ]; then
  fail "a symbolic link was followed or replaced"
fi
rm "$xdg/parvel/NEWS.txt"
mkdir "$xdg/parvel/NEWS.txt"
start HOME="$home" XDG_DATA_HOME="$xdg" >/dev/null || fail "a folder named NEWS.txt stopped the start"

# Without XDG_DATA_HOME, or with a relative one (invalid), ~/.local/share/parvel.
for setting in "" "XDG_DATA_HOME=relative/data"; do
  rm -rf "$home/.local"
  out="$(cd "$tmp" && start HOME="$home" $setting)"
  [ "${out%%$'\n'*}" = "cwd=$home/.local/share/parvel" ] || fail "default folder ($setting): $out"
  cmp -s "$package_news" "$home/.local/share/parvel/NEWS.txt" || fail "NEWS.txt ($setting)"
  [ ! -e "$tmp/relative" ] || fail "a relative XDG_DATA_HOME was used"
done

# The launcher ends in Parvel itself (exec): its status is Parvel's.
printf '#!/bin/sh\nexit 7\n' >"$prefix/bin/parvel"
status=0
start HOME="$home" XDG_DATA_HOME="$xdg" || status=$?
[ "$status" = 7 ] || fail "status $status instead of Parvel's 7"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "launcher: all checks passed"

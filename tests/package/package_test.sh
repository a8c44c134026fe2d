#!/usr/bin/env bash
# The Debian packages of a build folder, checked as a user would meet them:
# made by scripts/package.sh, unpacked with dpkg -x into a temporary root, and
# their programs run from there (the virtual printer answering the installed
# parvel-send), lintian without errors, the menu entry and the AppStream data
# valid, every manual page rendered without warnings and naming every option
# of its program's usage, the completion of parvel-cli answering.
#   package_test.sh SOURCE_DIR BUILD_DIR HAS_CLI
set -euo pipefail
src="$1"
build="$2"
has_cli="$3"

tmp="$(mktemp -d)"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $*"; }

for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli scdoc man; do
  command -v "$tool" >/dev/null || {
    echo "package_test: $tool is missing (source scripts/deps.sh; parvel_install_package_tools)" >&2
    exit 1
  }
done

step "packages"
started=$SECONDS
mapfile -t debs < <("$src/scripts/package.sh" --from "$build" --out "$tmp/out")
echo "made in $((SECONDS - started)) s: ${debs[*]##*/}"
main_deb="$(printf '%s\n' "${debs[@]}" | grep '/parvel_[^/]*\.deb$' || true)"
dev_deb="$(printf '%s\n' "${debs[@]}" | grep '/parvel-dev_[^/]*\.deb$' || true)"
if [ ! -f "$main_deb" ] || [ ! -f "$dev_deb" ]; then
  echo "package_test: no parvel and parvel-dev packages" >&2
  exit 1
fi

root="$tmp/root"
dpkg -x "$main_deb" "$root"
dpkg -x "$dev_deb" "$root"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
lib="$root/usr/lib/$multiarch"

step "contents"
wanted=(
  usr/bin/parvel usr/bin/parvel-send usr/bin/tervo-sim
  "usr/lib/$multiarch/libtervocomm.so.1"
  usr/libexec/parvel/parvel-desktop usr/share/parvel/NEWS.txt
  usr/share/applications/sk.orvek.parvel.desktop
  usr/share/icons/hicolor/scalable/apps/parvel.svg
  usr/share/metainfo/sk.orvek.parvel.metainfo.xml
  usr/share/man/man1/parvel.1.gz usr/share/man/man1/parvel-cli.1.gz
  usr/share/man/man1/parvel-send.1.gz usr/share/man/man1/tervo-sim.1.gz
  usr/share/bash-completion/completions/parvel-cli
  usr/lib/systemd/user/tervo-sim.service
  usr/share/doc/parvel/copyright usr/share/doc/parvel/changelog.Debian.gz
  usr/include/tervocomm.h usr/include/tervocomm_ports.h
  "usr/lib/$multiarch/libtervocomm.so" "usr/lib/$multiarch/pkgconfig/tervocomm.pc"
  usr/share/doc/parvel-dev/copyright
)
[ "$has_cli" = 1 ] && wanted+=(usr/bin/parvel-cli)
for f in "${wanted[@]}"; do
  [ -e "$root/$f" ] || fail "missing /$f"
done
# Only the -dev package has the headers and the link-time name.
if dpkg-deb -c "$main_deb" | grep -E 'usr/include/|libtervocomm\.so$|\.pc$'; then
  fail "development files in the parvel package"
fi
# Nothing points back into the build folder.
for f in "$root"/usr/bin/* "$lib"/libtervocomm.so.1; do
  if readelf -d "$f" | grep -E 'RPATH|RUNPATH'; then
    fail "${f#"$root"} has a library search path"
  fi
done
grep -q "^Exec=/usr/libexec/parvel/parvel-desktop$" "$root/usr/share/applications/sk.orvek.parvel.desktop" ||
  fail "the menu entry does not start /usr/libexec/parvel/parvel-desktop"
grep -q "^ExecStart=/usr/bin/tervo-sim " "$root/usr/lib/systemd/user/tervo-sim.service" ||
  fail "the user unit does not start /usr/bin/tervo-sim"
grep -q "^prefix=/usr$" "$lib/pkgconfig/tervocomm.pc" || fail "tervocomm.pc: prefix is not /usr"
depends="$(dpkg-deb -f "$main_deb" Depends)"
echo "Depends: $depends"
for dependency in libc6 libstdc++6 libqt6widgets6 libsqlite3-0 libssl3; do
  [[ "$depends" == *"$dependency"* ]] || fail "Depends lacks $dependency"
done

step "programs from the unpacked root"
export LD_LIBRARY_PATH="$lib"
if [ "$has_cli" = 1 ]; then
  "$root/usr/bin/parvel-cli" --help >"$tmp/cli-help.txt" || fail "parvel-cli --help"
fi
"$root/usr/bin/parvel-send" --help >"$tmp/send-help.txt" || fail "parvel-send --help"
status=0
"$root/usr/bin/tervo-sim" 2>"$tmp/sim-usage.txt" || status=$?
[ "$status" = 2 ] || fail "tervo-sim without options: status $status, not 2"
"$root/usr/bin/tervo-sim" --state "$tmp/sim" --listen 127.0.0.1:0 >"$tmp/sim.out" 2>&1 &
sim_pid=$!
address=""
for _ in $(seq 200); do
  address="$(sed -n 's/^tervo-sim: tcp //p' "$tmp/sim.out" | head -n 1)"
  [ -n "$address" ] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$address" ]; then
  fail "tervo-sim did not serve: $(cat "$tmp/sim.out")"
else
  answer="$("$root/usr/bin/parvel-send" --ethernet "$address" 'gP<HT>REQ<HT>11')" ||
    fail "parvel-send to tervo-sim: $answer"
  [[ "$answer" == *"Rsp: 0"* && "$answer" == *TV2000147* ]] ||
    fail "the serial number from tervo-sim: $answer"
  # A program of someone else's, built with parvel-dev through pkg-config.
  cat >"$tmp/client.c" <<'EOF'
#include <stdio.h>
#include <tervocomm.h>
int main(int argc, char** argv) {
    char answer[TERVO_MAX_RESPONSE + 1];
    TervoLink* link = tervo_open_ethernet(argc > 1 ? argv[1] : "");
    if (!link) return 2;
    int rc = tervo_send_command(link, "gP", "11");
    if (rc == TERVO_OK) rc = tervo_read_response(link, answer, sizeof answer) < 0;
    tervo_close(link);
    if (rc != TERVO_OK) return 1;
    puts(answer);
    return 0;
}
EOF
  flags="$(PKG_CONFIG_PATH="$lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root" pkg-config --cflags --libs tervocomm)"
  # shellcheck disable=SC2086 # the flags are words
  if cc -std=c99 -Wall -Werror "$tmp/client.c" $flags -o "$tmp/client" 2>"$tmp/client.txt"; then
    answer="$("$tmp/client" "$address")" || fail "the client of parvel-dev: status $?"
    [[ "$answer" == *TV2000147* ]] || fail "the client of parvel-dev read: $answer"
  else
    fail "a program does not build against parvel-dev: $(cat "$tmp/client.txt")"
  fi
  if [ "$has_cli" = 1 ]; then
    "$root/usr/bin/parvel-cli" --ethernet "$address" info >"$tmp/cli-info.txt" 2>&1 ||
      fail "parvel-cli info: $(cat "$tmp/cli-info.txt")"
  fi
  kill -TERM "$sim_pid"
  status=0
  wait "$sim_pid" || status=$?
  sim_pid=""
  [ "$status" = 0 ] || fail "tervo-sim ended with $status after SIGTERM"
fi
unset LD_LIBRARY_PATH

step "lintian"
started=$SECONDS
lintian_status=0
lintian --fail-on error --tag-display-limit 0 "$main_deb" "$dev_deb" >"$tmp/lintian.txt" 2>&1 ||
  lintian_status=$?
cat "$tmp/lintian.txt"
echo "lintian: $((SECONDS - started)) s"
if [ "$lintian_status" != 0 ] || grep -q '^E: ' "$tmp/lintian.txt"; then
  fail "lintian reports errors"
fi

step "menu entry and AppStream data"
desktop-file-validate "$root/usr/share/applications/sk.orvek.parvel.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/sk.orvek.parvel.metainfo.xml" ||
  fail "appstreamcli validate"

step "user unit of tervo-sim"
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$tmp/unit"
  sed "s|/usr/bin/tervo-sim|$root/usr/bin/tervo-sim|" "$root/usr/lib/systemd/user/tervo-sim.service" \
    >"$tmp/unit/tervo-sim.service"
  MANPATH="$root/usr/share/man" systemd-analyze verify "$tmp/unit/tervo-sim.service" ||
    fail "systemd-analyze verify tervo-sim.service"
else
  echo "systemd-analyze is not here: the unit is not verified"
fi

step "manual pages"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "${page##*/}: $warnings"
done
# Every option of a program's own usage text is in its page.
options_in() { grep -o -- '--[a-z][a-z0-9-]*' "$1" | sort -u; }
check_options() { # PAGE USAGE_FILE
  local rendered option
  rendered="$(MANWIDTH=200 man -l "$root/usr/share/man/man1/$1.gz" 2>/dev/null)"
  for option in $(options_in "$2"); do
    grep -q -- "$option\b" <<<"$rendered" || fail "$1 does not describe $option"
  done
}
check_options parvel-send.1 "$tmp/send-help.txt"
check_options tervo-sim.1 "$tmp/sim-usage.txt"

step "completion of parvel-cli"
completion="$root/usr/share/bash-completion/completions/parvel-cli"
mkdir -p "$tmp/work/archive"
touch "$tmp/work/fleet.txt" "$tmp/work/logo.bmp" "$tmp/work/notes.txt"
complete_words() { # the words after parvel-cli, the last one being completed
  (cd "$tmp/work" && bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=(parvel-cli "$@"); COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
    _parvel_cli parvel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completion" "$@")
}
expect_completion() { # EXPECTED WORDS...
  local expected="$1" got
  shift
  got="$(complete_words "$@")"
  [ "$got" = "$expected" ] || fail "completion of '$*': '$got', not '$expected'"
}
expect_completion "clock config events fm info journal log logo report test " ""
expect_completion "download " --json journal d
expect_completion "archive " journal verify ""
expect_completion "archive fleet.txt logo.bmp notes.txt " --printers ""
expect_completion "text " --printers fleet.txt journal download t
expect_completion "archive " --printers fleet.txt journal download text ""
expect_completion "archive logo.bmp " --usb 5 logo write 1 ""
expect_completion "--yes " report z --y

# parvel-cli's page and completion know every command, word and option that
# its help lists (the help of each command and of each of its commands).
subcommands_in() { awk '/^Subcommands:/ { on = 1; next } /^$/ { on = 0 } on && /^  [a-z]/ { print $1 }' "$1"; }
if [ "$has_cli" = 1 ]; then
  cli_page="$(MANWIDTH=200 man -l "$root/usr/share/man/man1/parvel-cli.1.gz" 2>/dev/null)"
  check_cli_help() { # HELP_FILE
    local word
    for word in $(options_in "$1"); do
      grep -q -- "$word\b" "$completion" || fail "the completion lacks $word"
      grep -q -- "$word\b" <<<"$cli_page" || fail "parvel-cli.1 does not describe $word"
    done
    for word in $(subcommands_in "$1"); do
      grep -qw -- "$word" "$completion" || fail "the completion lacks the command word $word"
      grep -qw -- "$word" <<<"$cli_page" || fail "parvel-cli.1 does not describe the command word $word"
    done
  }
  export LD_LIBRARY_PATH="$lib"
  check_cli_help "$tmp/cli-help.txt"
  for command in $(subcommands_in "$tmp/cli-help.txt"); do
    "$root/usr/bin/parvel-cli" "$command" --help >"$tmp/cli-help-$command.txt" 2>&1 || true
    check_cli_help "$tmp/cli-help-$command.txt"
    for sub in $(subcommands_in "$tmp/cli-help-$command.txt"); do
      "$root/usr/bin/parvel-cli" "$command" "$sub" --help >"$tmp/cli-help-$command-$sub.txt" 2>&1 || true
      check_cli_help "$tmp/cli-help-$command-$sub.txt"
    done
  done
  unset LD_LIBRARY_PATH
fi

if [ "$failures" -gt 0 ]; then
  echo "package_test: $failures failed" >&2
  exit 1
fi
echo "package_test: all checks passed"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Installs the build into a temporary prefix the way a user does, checks that the files land
# where Debian keeps a chess engine's files, runs the installed engine, then builds the .deb
# and checks that it holds the same files and that its engine runs too.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/valmo-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Manual page and README are compressed when the build found gzip, as Debian ships them.
if [ -f "$build/doc/valmo.6.gz" ]; then gz=.gz; else gz=; fi
expected_files=$(printf '%s\n' games/valmo "share/doc/valmo/README.md$gz" share/doc/valmo/polyglot.ini \
  "share/man/man6/valmo.6$gz" | sort)
unpack() { if [ -n "$gz" ]; then gzip -dc "$1"; else cat "$1"; fi; }

# Runs an installed engine on a short session in an empty directory; checks the replies, the
# exit statuses and the trace file.
check_engine() {
  local engine=$1 where=$2 run
  run=$(mktemp -d "$work/run-XXXXXX")
  local status=0
  (cd "$run" && printf 'uci\nisready\nposition startpos moves e2e4\ngo depth 4\n' |
    timeout 60 "$engine" >"$run/out") || status=$?
  [ "$status" -eq 0 ] || fail "$where: end of input should give exit status 0, got $status"
  grep -q '^uciok' "$run/out" || fail "$where: no uciok"
  grep -q '^readyok' "$run/out" || fail "$where: no readyok"
  grep -Eq '^bestmove [a-h][1-8][a-h][1-8]' "$run/out" || fail "$where: no bestmove"
  [ -f "$run/_TEST_DEEPENING.txt" ] && [ ! -s "$run/_TEST_DEEPENING.txt" ] ||
    fail "$where: the search should leave an empty _TEST_DEEPENING.txt in the working directory"
  status=0
  (cd "$run" && printf 'uci\nquit\n' | timeout 60 "$engine" >/dev/null) || status=$?
  [ "$status" -eq 1 ] || fail "$where: quit should give exit status 1, got $status"
}

# --- cmake --install into a prefix
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
if [ "$installed" != "$expected_files" ]; then
  fail "installed files differ from the expected ones"
  diff <(echo "$expected_files") <(echo "$installed") >&2 || true
fi
[ -x "$prefix/games/valmo" ] || fail "games/valmo is not executable"
for f in "share/man/man6/valmo.6$gz" "share/doc/valmo/README.md$gz" share/doc/valmo/polyglot.ini; do
  [ "$(stat -c %a "$prefix/$f")" = 644 ] || fail "$f should have mode 644"
done

# The installed documents are the ones in the source tree.
unpack "$prefix/share/doc/valmo/README.md$gz" | cmp -s - "$source/README.md" ||
  fail "installed README differs from the source README (rebuild?)"
cmp -s "$prefix/share/doc/valmo/polyglot.ini" "$source/doc/polyglot.ini" || fail "installed polyglot.ini differs"

# The manual page: section 6, the sections a user looks for, and the things it must explain.
page=$(unpack "$prefix/share/man/man6/valmo.6$gz")
grep -q '^\.TH VALMO 6 ' <<<"$page" || fail "manual page is not titled VALMO in section 6"
for section in NAME SYNOPSIS DESCRIPTION PROTOCOL OPTIONS 'EXIT STATUS' FILES; do
  grep -q "^\.SH \"\?$section\"\?\$" <<<"$page" || fail "manual page has no $section section"
done
for word in uci isready ucinewgame setoption position go stop quit Hash ponder movetime _TEST_DEEPENING.txt; do
  grep -q -- "$word" <<<"$page" || fail "manual page does not mention $word"
done
if command -v man >/dev/null 2>&1; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/valmo.6$gz" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "manual page renders with warnings: $warnings"
fi

check_engine "$prefix/games/valmo" "installed engine"

# --- the .deb
if command -v cpack >/dev/null 2>&1 && command -v dpkg-deb >/dev/null 2>&1; then
  cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
  deb=$(find "$work/package" -maxdepth 1 -name 'valmo_*.deb' | head -n 1)
  if [ -z "$deb" ]; then
    fail "cpack made no valmo_*.deb"
  else
    packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)
    if [ "$packaged" != "$expected_files" ]; then
      fail "the .deb holds other files than the install"
      diff <(echo "$expected_files") <(echo "$packaged") >&2 || true
    fi
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "package section should be games"
    # Byte 5 of an ELF file is its class: 1 for 32-bit, 2 for 64-bit programs.
    class=$(od -An -tu1 -j4 -N1 "$prefix/games/valmo" | tr -d ' ')
    if [ "$class" = 1 ]; then arch=i386; else arch=$(dpkg --print-architecture); fi
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "package architecture should be $arch"
    dpkg-deb -x "$deb" "$work/unpacked"
    check_engine "$work/unpacked/usr/games/valmo" "packaged engine"
  fi
else
  echo "cpack or dpkg-deb missing: the .deb is not checked"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install and package checks passed"

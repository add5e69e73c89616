#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Installs the build into a temporary prefix the way a user does, checks that the files land
# where Debian keeps a chess engine's files, runs the installed programs (valmo and valmo-uci),
# then builds the .deb and checks that it holds the same files and that its programs run too.
# Where lintian is installed, the .deb must pass it without errors or warnings.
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

# Manual pages, README and changelog are compressed when the build found gzip, as Debian ships
# them; the copyright file never is.
if [ -f "$build/doc/valmo.6.gz" ]; then gz=.gz; else gz=; fi
docs=("share/man/man6/valmo.6$gz" "share/man/man6/valmo-uci.6$gz" "share/doc/valmo/README.md$gz"
  "share/doc/valmo/changelog$gz"
  share/doc/valmo/copyright share/doc/valmo/polyglot.ini)
# The README's guides go beside it, in doc/.
for guide in "$source"/doc/*.md; do docs+=("share/doc/valmo/doc/$(basename "$guide")$gz"); done
expected_files=$(printf '%s\n' games/valmo games/valmo-uci "${docs[@]}" | sort)
unpack() { if [ -n "$gz" ]; then gzip -dc "$1"; else cat "$1"; fi; }

# Checks the documents below ROOT that Debian's tools read, for an engine installed as ENGINE
# (its path as the installed system sees it, with its documents in DOCDIR): the copyright file
# in the machine-readable format, the changelog in Debian's format, and a polyglot.ini that
# starts that engine.
check_docs() {
  local root=$1 engine=$2 docdir=$3 where=$4
  local doc=$root$docdir
  head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$where: the copyright file does not begin with the machine-readable format's Format line"
  cmp -s "$doc/copyright" "$source/doc/copyright" || fail "$where: the copyright file differs from doc/copyright"
  local changelog
  changelog=$(unpack "$doc/changelog$gz") || fail "$where: the changelog does not decompress"
  grep -Eq '^valmo \([^)]+\) [a-z-]+; urgency=[a-z]+$' <<<"$(head -n 1 <<<"$changelog")" ||
    fail "$where: the changelog does not begin with a Debian changelog entry for valmo"
  grep -Eq '^ -- [^<]+ <[^>]+@[^>]+>  [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9:]{8} [+-][0-9]{4}$' \
    <<<"$changelog" || fail "$where: the changelog entry has no maintainer line"
  unpack "$doc/changelog$gz" | cmp -s - "$source/doc/changelog" || fail "$where: the changelog differs from doc/changelog"

  # polyglot.ini names the installed engine, and its usage comment the installed copy of itself;
  # the rest of the file is the template's.
  local ini=$doc/polyglot.ini expected
  grep -Fqx "EngineCommand = $engine" "$ini" || fail "$where: polyglot.ini does not start $engine"
  [ -x "$root$engine" ] || fail "$where: the EngineCommand of polyglot.ini, $engine, is not an installed program"
  expected=$(<"$source/doc/polyglot.ini")
  expected=${expected//\/usr\/games\/valmo/"$engine"}
  expected=${expected//\/usr\/share\/doc\/valmo\/polyglot.ini/"$docdir/polyglot.ini"}
  [ "$(<"$ini")" = "$expected" ] || {
    fail "$where: polyglot.ini differs from doc/polyglot.ini other than in the engine's and its own path"
    diff <(echo "$expected") "$ini" >&2 || true
  }
}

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

# Runs an installed valmo-uci: it answers before "uci", its handshake and readyok are the bare
# words, it searches, and it ends with status 0 on quit and at the end of input.
check_standard_engine() {
  local engine=$1 where=$2 run
  run=$(mktemp -d "$work/run-XXXXXX")
  local status=0
  (cd "$run" && printf 'isready\nuci\nposition startpos moves e2e4\ngo depth 4\nquit\n' |
    timeout 60 "$engine" >"$run/out") || status=$?
  [ "$status" -eq 0 ] || fail "$where: quit should give exit status 0, got $status"
  [ "$(head -n 1 "$run/out")" = readyok ] || fail "$where: isready before uci is not answered with readyok"
  grep -qx 'id name Valmo [0-9.]*' "$run/out" || fail "$where: no id name line"
  grep -qx uciok "$run/out" || fail "$where: no uciok line"
  grep -Eqx 'info depth 4 seldepth [0-9]+ score cp -?[0-9]+ nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ time [0-9]+ pv .*[^ ]' "$run/out" ||
    fail "$where: no info line for depth 4"
  grep -Eqx 'bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?' "$run/out" || fail "$where: no bestmove"
  ! grep -q '^$' "$run/out" || fail "$where: an empty line"
  status=0
  (cd "$run" && printf 'uci\n' | timeout 60 "$engine" >/dev/null) || status=$?
  [ "$status" -eq 0 ] || fail "$where: end of input should give exit status 0, got $status"
}

# Checks a manual page: section 6, the sections a user looks for, the words it must explain, and
# that man renders it without warnings.
check_page() {
  local file=$1 title=$2 sections=$3 words=$4 page section word warnings
  page=$(unpack "$file")
  grep -q "^\.TH $title 6 " <<<"$page" || fail "$file is not titled $title in section 6"
  while IFS= read -r section; do
    grep -q "^\.SH \"\?$section\"\?\$" <<<"$page" || fail "$file has no $section section"
  done <<<"$sections"
  for word in $words; do
    grep -q -- "$word" <<<"$page" || fail "$file does not mention $word"
  done
  if command -v man >/dev/null 2>&1; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "$file renders with warnings: $warnings"
  fi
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
[ -x "$prefix/games/valmo-uci" ] || fail "games/valmo-uci is not executable"
for f in "${docs[@]}"; do
  [ "$(stat -c %a "$prefix/$f")" = 644 ] || fail "$f should have mode 644"
done

# The installed documents are the ones in the source tree.
unpack "$prefix/share/doc/valmo/README.md$gz" | cmp -s - "$source/README.md" ||
  fail "installed README differs from the source README (rebuild?)"
check_docs "" "$prefix/games/valmo" "$prefix/share/doc/valmo" "install"

# The manual pages.
check_page "$prefix/share/man/man6/valmo.6$gz" VALMO "$(printf '%s\n' NAME SYNOPSIS DESCRIPTION PROTOCOL OPTIONS \
  'EXIT STATUS' FILES)" "uci isready ucinewgame setoption position go stop quit Hash ponder movetime _TEST_DEEPENING.txt"
check_page "$prefix/share/man/man6/valmo-uci.6$gz" VALMO-UCI "$(printf '%s\n' NAME SYNOPSIS DESCRIPTION PROTOCOL \
  'GO LINES' OUTPUT OPTIONS 'EXIT STATUS' FILES EXAMPLES)" \
  "uci isready ucinewgame setoption position stop ponderhit quit Hash infinite ponder movetime wtime nodes mate \
  currmove seldepth nps time string _TEST_DEEPENING.txt"

check_engine "$prefix/games/valmo" "installed engine"
check_standard_engine "$prefix/games/valmo-uci" "installed valmo-uci"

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
    check_standard_engine "$work/unpacked/usr/games/valmo-uci" "packaged valmo-uci"
    check_docs "$work/unpacked" /usr/games/valmo /usr/share/doc/valmo "package"
    version=$(dpkg-deb -f "$deb" Version)
    unpack "$work/unpacked/usr/share/doc/valmo/changelog$gz" | head -n 1 | grep -Fq "valmo ($version) " ||
      fail "the changelog's latest entry is not for version $version of the package"
    # The packaged programs are stripped, and every library they load comes from a package the
    # .deb depends on (the i386 list is written by hand, and so is the x86-64 one where
    # dpkg-shlibdeps is missing).
    if command -v readelf >/dev/null 2>&1; then
      depends=$(dpkg-deb -f "$deb" Depends)
      depended=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
      for program in valmo valmo-uci; do
        engine=$work/unpacked/usr/games/$program
        if readelf -SW "$engine" | grep -Eq '[[:space:]]\.(symtab|comment)[[:space:]]'; then
          fail "the packaged $program still has its symbol table or .comment section"
        fi
        for lib in $(readelf -d "$engine" | sed -n 's/.*Shared library: \[\(.*\)\]$/\1/p'); do
          case $lib in
            libc.so.6 | libm.so.6) pkg=libc6 ;;
            libgcc_s.so.1) pkg=libgcc-s1 ;;
            libstdc++.so.6) pkg=libstdc++6 ;;
            libasan.so.8) pkg=libasan8 ;;  # the sanitizer build's own runtimes
            libubsan.so.1) pkg=libubsan1 ;;
            *) pkg= ;;
          esac
          if [ -z "$pkg" ]; then
            fail "the packaged $program loads $lib, whose package this test does not know"
          elif ! grep -Fqx "$pkg" <<<"$depended"; then
            fail "the packaged $program loads $lib, but the package does not depend on $pkg: $depends"
          fi
        done
      done
    fi
    # lintian's errors and warnings are what keeps a package out of a distribution; its
    # informational tags (hardening flags a distribution's own build adds) are not failures.
    if command -v lintian >/dev/null 2>&1; then
      lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
        { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings on the .deb"; }
    else
      echo "lintian missing: the .deb is not checked by it"
    fi
  fi
else
  echo "cpack or dpkg-deb missing: the .deb is not checked"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install and package checks passed"

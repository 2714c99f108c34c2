#!/usr/bin/env bash
# The .deb: built by CPack, free of lintian errors, its dependencies present, and its programs
# run from a throwaway root. Argument: the build folder.
set -euo pipefail
BUILD=$1
cmake --build "$BUILD" --target package >/dev/null
DEB=$(ls "$BUILD"/pdv-lumira_*_amd64.deb)
if command -v lintian >/dev/null; then
  lintian --fail-on error "$DEB" 2>/dev/null
fi
RAIZ=$(mktemp -d)
trap 'rm -rf "$RAIZ"' EXIT
dpkg -x "$DEB" "$RAIZ"
# Every dependency is a package this machine has.
dpkg-deb -f "$DEB" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/ //g' | while read -r p; do
  [ -n "$p" ] || continue
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed ||
    { echo "missing dependency: $p" >&2; exit 1; }
done
grep -q "render" <<<"$("$RAIZ/usr/bin/pdv-posprinter" --help 2>/dev/null)"
grep -q "^pdv-lumira [0-9]" <<<"$("$RAIZ/usr/bin/pdv-lumira" --version)"
grep -q "^pdv-posprinter [0-9]" <<<"$("$RAIZ/usr/bin/pdv-posprinter" --version)"
grep -q "pdv-lumira-banco" <<<"$("$RAIZ/usr/sbin/pdv-lumira-banco" --ajuda)"
# The database login is no one else's to read; the rest of the configuration is.
CONTEUDO=$(dpkg-deb -c "$DEB")
grep -q -- "-rw------- root/root .*etc/pdv-lumira/pdv-lumira.conf$" <<<"$CONTEUDO"
grep -q "usr/share/pdv-lumira/schema.sql$" <<<"$CONTEUDO"
! grep -q "demo.sql" <<<"$CONTEUDO"  # the demo's logins are no shop's
grep -q "usr/share/applications/pdv-lumira.desktop$" <<<"$CONTEUDO"
grep -qx "/etc/pdv-lumira/pdv-lumira.conf" <<<"$(dpkg-deb -I "$DEB" conffiles)"
echo "ok $DEB"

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

# postinst: an administrator's modes stay on upgrades, a removed settings file is no failure, the
# first installation opens the file to the group. The group tools are stand-ins here.
FALSOS=$RAIZ/falsos
mkdir -p "$FALSOS" "$RAIZ/alvo/etc/pdv-lumira"
printf '#!/bin/sh\nexit 0\n' >"$FALSOS/getent"
printf '#!/bin/sh\necho "$@" >>"%s/chown.log"\n' "$RAIZ" >"$FALSOS/chown"
chmod +x "$FALSOS/getent" "$FALSOS/chown"
POSTINST=$RAIZ/postinst
dpkg-deb -e "$DEB" "$RAIZ/controle" && cp "$RAIZ/controle/postinst" "$POSTINST"
CONF=$RAIZ/alvo/etc/pdv-lumira/pdv-lumira.conf
posinst() { DPKG_ROOT=$RAIZ/alvo PATH="$FALSOS:$PATH" sh "$POSTINST" "$@"; }
posinst configure 1.0.0  # the file was removed by the administrator
touch "$CONF" && chmod 0604 "$CONF"
posinst configure 1.0.0
[ "$(stat -c %a "$CONF")" = 604 ]
[ ! -f "$RAIZ/chown.log" ]
chmod 0600 "$CONF"
posinst configure
[ "$(stat -c %a "$CONF")" = 640 ]
grep -q "root:pdv-lumira $CONF" "$RAIZ/chown.log"
echo "ok $DEB"

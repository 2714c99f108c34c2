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
# Every run-time piece the programs load comes with the package's Depends: a machine with the
# development libraries has them all, a shop's machine only what the Depends bring. The pieces: the
# libraries the programs and their Qt plugins link, and the plugins themselves (the SQL drivers the
# code opens by name, the desktop's platform).
declare -A FECHO=()
fecha_dependencias() {
  local p
  for p in "$@"; do
    [ -n "$p" ] && [ -z "${FECHO[$p]:-}" ] || continue
    if ! dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
      # A virtual package: the installed packages that provide it.
      local provedores
      provedores=$(dpkg-query -W -f='${Package} ${Provides}\n' |
        awk -v v="$p" '{for (i = 2; i <= NF; i++) { sub(/,$/, "", $i); if ($i == v) print $1 }}')
      FECHO[$p]=1
      # shellcheck disable=SC2086
      fecha_dependencias $provedores
      continue
    fi
    FECHO[$p]=1
    # shellcheck disable=SC2046
    fecha_dependencias $(dpkg-query -W -f='${Depends}, ${Pre-Depends}\n' "$p" |
      tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/:any//; s/ //g')
  done
}
# shellcheck disable=SC2046
fecha_dependencias $(dpkg-deb -f "$DEB" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/ //g')
ARQUIVOS_FECHO=$(for p in "${!FECHO[@]}"; do dpkg -L "$p" 2>/dev/null; done |
  while read -r f; do if [ -f "$f" ]; then realpath "$f"; fi; done | sort -u)
trazido() { grep -qxF "$(realpath "$1")" <<<"$ARQUIVOS_FECHO"; }
PLUGINS=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
PECAS=("$PLUGINS/platforms/libqxcb.so")
for driver in $(grep -rhoE 'QStringLiteral\("Q(SQLITE|MYSQL)"\)' "$(dirname "$0")/../../src" |
  grep -oE 'Q(SQLITE|MYSQL)' | sort -u); do
  case $driver in
    QSQLITE) PECAS+=("$PLUGINS/sqldrivers/libqsqlite.so") ;;
    QMYSQL) PECAS+=("$PLUGINS/sqldrivers/libqsqlmysql.so") ;;
  esac
done
for peca in "${PECAS[@]}"; do
  trazido "$peca" || { echo "not brought by the package's Depends: $peca" >&2; exit 1; }
done
for elf in "$RAIZ"/usr/bin/* "${PECAS[@]}"; do
  ldd "$elf" | awk '/=> \// {print $3}' | while read -r biblioteca; do
    trazido "$biblioteca" ||
      { echo "not brought by the package's Depends: $biblioteca (for $elf)" >&2; exit 1; }
  done
done
grep -q "render" <<<"$("$RAIZ/usr/bin/pdv-posprinter" --help 2>/dev/null)"
# The register's version and help answer without a display, and start nothing.
for opcao in --versao --version; do
  grep -q "^pdv-lumira [0-9]" <<<"$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$RAIZ/usr/bin/pdv-lumira" $opcao)"
done
for opcao in --ajuda --help; do
  grep -q "^Uso: pdv-lumira" <<<"$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$RAIZ/usr/bin/pdv-lumira" $opcao)"
done
grep -q "^pdv-posprinter [0-9]" <<<"$("$RAIZ/usr/bin/pdv-posprinter" --version)"
grep -q "pdv-lumira-banco" <<<"$("$RAIZ/usr/sbin/pdv-lumira-banco" --ajuda)"
# An option the register does not know is refused with the usage, and starts nothing.
desconhecida=0
saida=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$RAIZ/usr/bin/pdv-lumira" --xyz 2>&1) ||
  desconhecida=$?
[ "$desconhecida" = 2 ] || { echo "--xyz: exit $desconhecida: $saida" >&2; exit 1; }
grep -q "opção desconhecida: --xyz" <<<"$saida" && grep -q "^Uso: pdv-lumira" <<<"$saida"
# Without a display the register says so in Portuguese, and pdv-posprinter's help is Portuguese.
sem_tela=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$RAIZ/usr/bin/pdv-lumira" 2>&1 || true)
grep -q "^O PDV LUMIRA precisa de uma tela gráfica" <<<"$sem_tela" || { echo "$sem_tela" >&2; exit 1; }
ajuda=$("$RAIZ/usr/bin/pdv-posprinter" --help)
! grep -qE "Usage:|Options:|Displays" <<<"$ajuda" || { echo "$ajuda" >&2; exit 1; }
grep -q "^Uso: " <<<"$ajuda"
# The texts the shop reads are Portuguese.
grep -q "^Comment=Caixa" "$RAIZ/usr/share/applications/pdv-lumira.desktop"
dpkg-deb -f "$DEB" Description | grep -q "caixa"
grep -q "^; Acesso do caixa ao banco de dados" "$RAIZ/etc/pdv-lumira/pdv-lumira.conf"
# The database login is no one else's to read; the rest of the configuration is.
CONTEUDO=$(dpkg-deb -c "$DEB")
grep -q -- "-rw------- root/root .*etc/pdv-lumira/pdv-lumira.conf$" <<<"$CONTEUDO"
grep -q "usr/share/pdv-lumira/schema.sql$" <<<"$CONTEUDO"
! grep -q "demo.sql" <<<"$CONTEUDO"  # the demo's logins are no shop's
grep -q "usr/share/applications/pdv-lumira.desktop$" <<<"$CONTEUDO"
# The shop's guides come with the package.
for guia in instalacao.md caixa.md tela-cliente.png; do
  grep -q "usr/share/doc/pdv-lumira/$guia$" <<<"$CONTEUDO" || { echo "no $guia in the package" >&2; exit 1; }
done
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

# postrm purge: what dpkg leaves in /etc/pdv-lumira (the shop's authority made by the setup) is
# said, never reported as deleted.
dpkg-deb -e "$DEB" "$RAIZ/controle" 2>/dev/null || true
POSTRM=$RAIZ/controle/postrm
mkdir -p "$RAIZ/purga/etc/pdv-lumira/tls"
touch "$RAIZ/purga/etc/pdv-lumira/tls/ca.key"
purga=$(DPKG_ROOT=$RAIZ/purga sh "$POSTRM" purge)
grep -q "^pdv-lumira: /etc/pdv-lumira foi mantida" <<<"$purga" || { echo "$purga" >&2; exit 1; }
grep -qx "  /etc/pdv-lumira/tls/ca.key" <<<"$purga" || { echo "$purga" >&2; exit 1; }
rm -r "$RAIZ/purga/etc/pdv-lumira"
purga=$(DPKG_ROOT=$RAIZ/purga sh "$POSTRM" purge)
grep -qx "pdv-lumira: /etc/pdv-lumira foi apagada." <<<"$purga" || { echo "$purga" >&2; exit 1; }
echo "ok $DEB"

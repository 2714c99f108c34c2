#!/usr/bin/env bash
# The guide's copies of the settings folder (docs/instalacao.md), run word for word on a folder of
# their own under a shell's usual umask (022): each archive holds the database's password and the
# shop's key, and only its owner may read it.
set -euo pipefail
FONTE=$(cd "$(dirname "$0")/../.." && pwd)
T=$(mktemp -d /tmp/pdv-guia-copia.XXXXXX)
trap 'rm -rf "$T"' EXIT
falha() { echo "FAIL $*" >&2; exit 1; }

mkdir -p "$T/raiz/etc/pdv-lumira/tls" "$T/raiz/root" "$T/aqui"
printf '[Banco]\nSenhaA=segredo\nChaveAES=1234\n' >"$T/raiz/etc/pdv-lumira/pdv-lumira.conf"
chmod 0640 "$T/raiz/etc/pdv-lumira/pdv-lumira.conf"
# Every archive the guide makes: its tar line in a shell block, its / and /root made this test's.
mapfile -t comandos < <(awk '/^```sh/ {bloco = 1; next} /^```/ {bloco = 0} bloco && /tar .* -c[a-z]*f /' \
  "$FONTE/docs/instalacao.md")
[ "${#comandos[@]}" -ge 2 ] || falha "the guide's copies were not found: ${comandos[*]}"
for comando in "${comandos[@]}"; do
  comando=${comando//-C \//-C $T/raiz/}
  comando=${comando//\/root\//$T/raiz/root/}
  rm -f "$T/raiz/root/"*.tar.gz "$T/aqui/"*.tar.gz
  (cd "$T/aqui" && umask 022 && eval "$comando") || falha "the guide's command failed: $comando"
  arquivo=$(ls "$T/raiz/root/"*.tar.gz "$T/aqui/"*.tar.gz 2>/dev/null || true)
  [ -n "$arquivo" ] || falha "no archive from: $comando"
  [ "$(stat -c %a "$arquivo")" = 600 ] || falha "readable by others ($(stat -c %a "$arquivo")): $comando"
done
echo ok

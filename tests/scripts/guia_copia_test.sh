#!/usr/bin/env bash
# The guide's copies of the settings folder (docs/instalacao.md), run word for word on a folder of
# their own under a shell's usual umask (022): each archive holds the database's password and the
# shop's key, and only its owner may read it. The machine's own copy brings the printer's settings
# back; a copy carried to another register never holds a key or the server's address file.
set -euo pipefail
FONTE=$(cd "$(dirname "$0")/../.." && pwd)
GUIA=$FONTE/docs/instalacao.md
T=$(mktemp -d /tmp/pdv-guia-copia.XXXXXX)
trap 'rm -rf "$T"' EXIT
falha() { echo "FAIL $*" >&2; exit 1; }

# The guide's shell blocks, one line each, numbered by block: "block<TAB>line".
blocos() { awk '/^```sh/ {bloco++; dentro = 1; next} /^```/ {dentro = 0} dentro {print bloco "\t" $0}' "$GUIA"; }
# A guide's command made to work on this test's folders instead of / and /root.
na_raiz() {  # the command, the root folder
  local comando=${1//-C \//-C $2/}
  echo "${comando//\/root\//$2/root/}"
}

maquina() {  # a register's folders as the guide's copy finds them; with "impressora", configured
  mkdir -p "$1/etc/pdv-lumira/tls" "$1/root"
  printf '[Banco]\nSenhaA=segredo\nChaveAES=1234\n' >"$1/etc/pdv-lumira/pdv-lumira.conf"
  chmod 0640 "$1/etc/pdv-lumira/pdv-lumira.conf"
  echo 127.0.0.1 >"$1/etc/pdv-lumira/sys.txt"
  echo loja >"$1/etc/pdv-lumira/banco.txt"
  echo autoridade >"$1/etc/pdv-lumira/tls/ca.pem"
  (umask 077 && echo chave >"$1/etc/pdv-lumira/tls/ca.key")
  if [ "${2:-}" = impressora ]; then
    mkdir -p "$1/home/caixa/.config/pdv-lumira"
    printf '[PosPrinter]\r\nModelo=1\r\nPorta=/dev/usb/lp0\r\n' >"$1/home/caixa/.config/pdv-lumira/pdv-lumira.ini"
  fi
}

mapfile -t copias < <(blocos | cut -f2- | grep -E 'tar .* -c[a-z]*f ')
[ "${#copias[@]}" -ge 2 ] || falha "the guide's copies were not found: ${copias[*]}"
mapfile -t voltas < <(blocos | cut -f2- | grep -E '^tar .* -x[a-z]*f /root/')
[ "${#voltas[@]}" -eq 1 ] || falha "the guide's restore of the machine's copy: ${voltas[*]}"
volta=${voltas[0]}

for comando in "${copias[@]}"; do
  for impressora in impressora ""; do
    rm -rf "$T/raiz" "$T/nova" "$T/aqui" && mkdir -p "$T/aqui" "$T/nova/root"
    maquina "$T/raiz" "$impressora"
    (cd "$T/aqui" && umask 022 && eval "$(na_raiz "$comando" "$T/raiz")") 2>"$T/erro" ||
      falha "the guide's command failed ($impressora): $comando: $(cat "$T/erro")"
    arquivo=$(ls "$T/raiz/root/"*.tar.gz "$T/aqui/"*.tar.gz 2>/dev/null || true)
    [ -n "$arquivo" ] || falha "no archive from: $comando"
    [ "$(stat -c %a "$arquivo")" = 600 ] || falha "readable by others ($(stat -c %a "$arquivo")): $comando"
    case $arquivo in
      "$T/raiz/root/"*)  # the machine's own copy, restored as the guide says on a new machine
        cp "$arquivo" "$T/nova/root/"
        (cd "$T/aqui" && eval "$(na_raiz "$volta" "$T/nova")") || falha "the guide's restore failed: $volta"
        for f in etc/pdv-lumira/pdv-lumira.conf etc/pdv-lumira/sys.txt etc/pdv-lumira/banco.txt \
          ${impressora:+home/caixa/.config/pdv-lumira/pdv-lumira.ini}; do
          cmp -s "$T/raiz/$f" "$T/nova/$f" || falha "$f not brought back by: $comando"
        done ;;
      *)  # carried to another register: the server's settings, never its keys or its address
        lista=$(tar -tzf "$arquivo")
        grep -q '\.key$' <<<"$lista" && falha "a key in the copy: $comando"
        grep -q 'sys\.txt$' <<<"$lista" && falha "the server's sys.txt in the copy: $comando"
        grep -q 'pdv-lumira\.conf$' <<<"$lista" || falha "no settings in the copy: $comando" ;;
    esac
  done
done

# A new machine has no register account: every block that gives it the database's access creates
# it first, and the restore gives the printer's settings to an account that already exists.
blocos | awk -F'\t' '
  $2 ~ /^adduser caixa( |$)/ && $2 !~ /^adduser caixa [a-z]/ {criada[$1] = 1}
  $2 ~ /^adduser caixa pdv-lumira/ && !criada[$1] {print "block " $1 ": " $2 " before the account is created"; erro = 1}
  $2 ~ /^tar .* -x[a-z]*f \/root\// && !criada[$1] {print "block " $1 ": the restore before the account is created"; erro = 1}
  END {exit erro}' >"$T/ordem" || falha "$(cat "$T/ordem")"
echo ok

#!/usr/bin/env bash
# The private server scripts, run as root: what they must never do.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
falhas=0
verifica() {  # description, command...
  local descricao=$1; shift
  if "$@"; then echo "ok   $descricao"; else echo "FAIL $descricao"; falhas=$((falhas + 1)); fi
}
[ "$(id -u)" -eq 0 ] || { echo "skipped: these checks need root"; exit 0; }

T=$(mktemp -d /tmp/pdv-scripts-test.XXXXXX)
chmod 0755 "$T"  # the server's user can reach the folders below
trap 'for d in alheio db fica outra; do "$ROOT/scripts/db" drop "$T/$d" >/dev/null 2>&1; done; "$ROOT/scripts/cups" stop "$T/cups" >/dev/null 2>&1; rm -rf "$T"' EXIT

# A folder the server's user can write, holding someone else's "data": refused, kept.
mkdir -m 0777 "$T/alheio"
mkdir "$T/alheio/data"
echo importante >"$T/alheio/data/arquivo"
verifica "db refuses a data folder it did not make" \
  bash -c "! '$ROOT/scripts/db' start '$T/alheio' >/dev/null 2>&1"
verifica "db leaves that folder alone" test -f "$T/alheio/data/arquivo"

# A folder the server's user cannot reach puts the files under /var/tmp: a link planted there
# first (by anyone) is refused, and root's chown never follows it.
mkdir -m 0700 "$T/fechado"
plantado="/var/tmp/pdv-lumira-db/$(printf '%s' "$T/fechado" | sha1sum | cut -c1-16)"
mkdir -p -m 0711 /var/tmp/pdv-lumira-db
mkdir -m 0755 "$T/vitima"
chown nobody: "$T/vitima"
ln -s "$T/vitima" "$plantado"
verifica "db refuses a planted link under /var/tmp" \
  bash -c "! '$ROOT/scripts/db' start '$T/fechado' >/dev/null 2>&1"
verifica "the link's target keeps its owner" test "$(stat -c %U "$T/vitima")" = nobody
rm -f "$plantado"

# Folders an unprivileged account prepared for root's scripts: its own folder, one naming a
# folder of root's as its server files (with the marker in it), /tmp itself. Each is refused, and
# nothing outside the folders the scripts made is deleted, chowned or written.
NINGUEM=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
mkdir -m 0777 "$T/publica" && chmod +t "$T/publica"
"${NINGUEM[@]}" mkdir -m 0755 "$T/publica/dele"
mkdir -m 0700 "$T/raiz-importante"
echo segredo >"$T/raiz-importante/arquivo"
touch "$T/raiz-importante/.criado-por-pdv-lumira"
"${NINGUEM[@]}" sh -c "echo '$T/raiz-importante' >'$T/publica/dele/dados'"
for c in start drop; do
  verifica "db $c refuses a folder of another account" \
    bash -c "! '$ROOT/scripts/db' $c '$T/publica/dele' >/dev/null 2>&1"
done
verifica "the folder it named is still there" test -f "$T/raiz-importante/arquivo"
verifica "the other account's folder was not written" test ! -e "$T/publica/dele/cliente.cnf"
mkdir -m 0700 "$T/propria"
echo "$T/raiz-importante" >"$T/propria/dados"
verifica "db refuses a dados that names another folder" \
  bash -c "! '$ROOT/scripts/db' drop '$T/propria' >/dev/null 2>&1"
verifica "and deletes nothing" test -f "$T/raiz-importante/arquivo"
verifica "db refuses /tmp itself" bash -c "! '$ROOT/scripts/db' start /tmp >/dev/null 2>&1"
verifica "/tmp keeps its owner and mode" test "$(stat -c %U:%a /tmp)" = root:1777
verifica "cluster refuses a folder of another account" \
  bash -c "! '$ROOT/scripts/cluster' stop '$T/publica/dele' >/dev/null 2>&1"
"${NINGUEM[@]}" ln -s "$T/raiz-importante" "$T/publica/link"
verifica "db refuses a link" bash -c "! '$ROOT/scripts/db' drop '$T/publica/link' >/dev/null 2>&1"
verifica "the link's target is untouched" test "$(stat -c %U:%a "$T/raiz-importante")" = root:700
rm -rf "$T/publica"

# A server of ours: unprivileged, no name resolution, a file folder of its own, no accounts
# without a password, no secret on a command line.
"$ROOT/scripts/db" start "$T/db" >/dev/null
sql() { mariadb --defaults-file="$T/db/cliente.cnf" -N -e "$1"; }
dono=$(ps -o user= -p "$(pgrep -f "datadir=.*$(sed -n 1p "$T/db/dados" 2>/dev/null || echo "$T/db")/data" | head -1)")
verifica "the server runs as mysql" test "$dono" = mysql
verifica "no account without a password" \
  test "$(sql "select count(*) from mysql.user where password = '' and authentication_string = '' and user <> 'mariadb.sys'")" = 0
verifica "skip-name-resolve" test "$(sql 'select @@skip_name_resolve')" = 1
verifica "secure_file_priv is a folder of its own" \
  bash -c "sql() { mariadb --defaults-file='$T/db/cliente.cnf' -N -e \"\$1\"; }; [ -n \"\$(sql 'select @@secure_file_priv')\" ] && [ \"\$(sql 'select @@secure_file_priv')\" != NULL ]"
verifica "the temporary folder is the server's own, not the shared /tmp" \
  bash -c "case \"\$(mariadb --defaults-file='$T/db/cliente.cnf' -N -e 'select @@tmpdir')\" in /tmp|/tmp/|/var/tmp|'') exit 1;; esac"
verifica "the client settings are readable by their owner only" \
  test "$(stat -c %a "$T/db/cliente.cnf")" = 600
verifica "no password on a command line" \
  bash -c "! ps -eo args | grep -F -- \"\$(cat '$T/db/senha')\" | grep -v grep >/dev/null"
"$ROOT/scripts/db" stop "$T/db"

# A server whose files live under /var/tmp: drop deletes them, and a start sweeps those of a DIR
# that is gone (a test's temporary folder) while keeping those of a DIR still there.
for nome in fica some; do
  mkdir -m 0700 "$T/$nome"
  "$ROOT/scripts/db" start "$T/$nome" >/dev/null
  "$ROOT/scripts/db" stop "$T/$nome"
done
fica=$(cat "$T/fica/dados")
some=$(cat "$T/some/dados")
rm -rf "$T/some"
mkdir -m 0700 "$T/outra"
"$ROOT/scripts/db" start "$T/outra" >/dev/null
outra=$(cat "$T/outra/dados")
verifica "a start sweeps the files of a DIR that is gone" test ! -e "$some"
verifica "a start keeps the files of a DIR still there" test -d "$fica/data/mysql"
"$ROOT/scripts/db" drop "$T/outra"
"$ROOT/scripts/db" drop "$T/fica"
verifica "drop deletes the server's files" bash -c "[ ! -e '$outra' ] && [ ! -e '$fica' ]"
verifica "drop leaves no client settings" test ! -e "$T/outra/cliente.cnf"

# The print scheduler: a private folder, and a planted pid is never killed.
"$ROOT/scripts/cups" start "$T/cups" >/dev/null
pasta=$(cat "$T/cups/pasta-cups")
verifica "the scheduler's folder is closed to others" test "$(stat -c %a:%G "$pasta")" = 750:lp
sleep 300 &
alheio=$!
cupsd_pid=$(cat "$pasta/cupsd.pid")
echo "$alheio" >"$pasta/cupsd.pid"
"$ROOT/scripts/cups" stop "$T/cups"
verifica "stop kills only the scheduler" kill -0 "$alheio"
kill "$alheio" "$cupsd_pid" 2>/dev/null

exit $falhas

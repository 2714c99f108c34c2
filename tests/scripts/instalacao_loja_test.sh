#!/usr/bin/env bash
# A shop installed as the README says: the package unpacked, a MariaDB server with the
# distribution's own settings (case-sensitive table names, root through the socket), the
# technician's command run as the README shows it, then the register's logic logs in as the first
# operator, sells, closes and prints. Arguments: the build folder and the shop test program.
set -euo pipefail
BUILD=$1
PROGRAMA_TESTE=$2
[ "$(id -u)" -eq 0 ] || { echo "skipped: a stock server with root through the socket needs root"; exit 0; }

cmake --build "$BUILD" --target package >/dev/null
DEB=$(ls "$BUILD"/pdv-lumira_*_amd64.deb)
T=$(mktemp -d /tmp/pdv-instalacao.XXXXXX)
chmod 0755 "$T"
RAIZ=$T/raiz SERVIDOR=$T/servidor
parar() {
  [ -f "$SERVIDOR/run/mysqld.pid" ] && kill "$(cat "$SERVIDOR/run/mysqld.pid")" 2>/dev/null
  for _ in $(seq 1 100); do [ -e "$SERVIDOR/run/mysqld.pid" ] || break; sleep 0.05; done
  rm -rf "$T"
}
trap parar EXIT
dpkg -x "$DEB" "$RAIZ"

# The distribution's server settings (/etc/mysql/my.cnf), with only its files moved here.
mkdir -p "$SERVIDOR/data" "$SERVIDOR/run"
chown mysql: "$SERVIDOR/data" "$SERVIDOR/run"
mariadb-install-db --defaults-file=/etc/mysql/my.cnf --user=mysql --datadir="$SERVIDOR/data" \
  --skip-test-db >"$T/install.log" 2>&1 || { cat "$T/install.log" >&2; exit 1; }
setsid mariadbd --defaults-file=/etc/mysql/my.cnf --user=mysql --datadir="$SERVIDOR/data" \
  --socket="$SERVIDOR/run/mysqld.sock" --pid-file="$SERVIDOR/run/mysqld.pid" --skip-networking \
  --log-error="$SERVIDOR/run/error.log" </dev/null >/dev/null 2>&1 &
root_sql() { mariadb --no-defaults --socket="$SERVIDOR/run/mysqld.sock" -uroot -N "$@"; }
for _ in $(seq 1 100); do root_sql -e "select 1" >/dev/null 2>&1 && break; sleep 0.1; done
[ "$(root_sql -e 'select @@lower_case_table_names')" = 0 ]

# The workstation's configuration folder, as the package installs it; the technician names the
# database (README), and this server's socket stands for the system one.
export PDV_CONFIG_DIR=$T/etc
cp -a "$RAIZ/etc/pdv-lumira" "$PDV_CONFIG_DIR"
echo loja | tee "$PDV_CONFIG_DIR/banco.txt" >/dev/null
sed -i "s|^; Socket=.*|Socket=$SERVIDOR/run/mysqld.sock|" "$PDV_CONFIG_DIR/pdv-lumira.conf"
FERRAMENTA=$RAIZ/usr/sbin/pdv-lumira-banco

falha() { echo "FAIL $*" >&2; exit 1; }

# Passwords the login window could never type are refused, and nothing is created.
for senha in Senha20 senha2026; do
  if printf '%s\n%s\n' "$senha" "$senha" | "$FERRAMENTA" >"$T/saida" 2>&1; then
    falha "the password $senha was accepted"
  fi
  grep -q "nada foi alterado" "$T/saida" || falha "no clear refusal: $(cat "$T/saida")"
done
[ -z "$(root_sql -e "show databases like 'loja'")" ] || falha "a refused run created the database"

# Every process's command line, polled while the setup runs (what another local account sees).
vigia_linhas_de_comando() {
  /usr/bin/python3 - "$1" <<'PY' &
import os, sys
saida, vistas = sys.argv[1], set()
while not os.path.exists(saida + ".fim"):
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    vistas.add(f.read())
            except OSError:
                pass
with open(saida, "wb") as f:
    f.write(b"\n".join(l.replace(b"\0", b" ") for l in vistas))
PY
  VIGIA=$!
  sleep 0.3
}
fim_da_vigia() { touch "$1.fim"; wait "$VIGIA"; }

# The README's command; the first operator's password typed twice.
vigia_linhas_de_comando "$T/linhas"
printf 'abc1234\nabc1234\n' | "$FERRAMENTA" --loja "Mercado do Teste" >"$T/saida" 2>&1 ||
  falha "pdv-lumira-banco: $(cat "$T/saida")"
fim_da_vigia "$T/linhas"
cat "$T/saida"
# No secret of the setup was on any command line.
[ "$(wc -l <"$T/linhas")" -gt 20 ] || falha "the command lines were not polled"
for segredo in "$(sed -n 's/^SenhaA=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")" \
               "ChaveAES=$(sed -n 's/^ChaveAES=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")" abc1234; do
  [ ${#segredo} -ge 7 ] || falha "no secret to look for"
  ! grep -qF -- "$segredo" "$T/linhas" || falha "a secret was on a command line: $(grep -F -- "$segredo" "$T/linhas")"
done
grep -q "Operador GERENTE: criado" "$T/saida" || falha "no first operator"
! grep -q "abc1234" "$T/saida" || falha "the operator's password was shown"
[ "$(stat -c %a "$PDV_CONFIG_DIR/pdv-lumira.conf")" = 600 ] || falha "the settings file's mode changed"
# The register's own table of delivered contingency sales, with its key as the register writes it.
[ "$(root_sql loja -e "select group_concat(column_name order by seq_in_index)
  from information_schema.statistics where table_schema = 'loja'
  and table_name = 'entregacontingencia' and index_name = 'entrega_venda'")" = \
  "diario,venda_local,aberta_em" ] || falha "entregacontingencia lacks its key"

# The back-office registers a product.
root_sql loja -e "insert into cadprod (descricao, und, punit, prvarejo, pcusto, qtestoque, ean13)
                  values ('CAFE TORRADO 500G', 'UN', 9.90, 9.90, 6, 10, '7891000100103')"

PDV_TESTE_OPERADOR=GERENTE PDV_TESTE_SENHA=abc1234 PDV_TESTE_CUPOM=$T/cupom.bin \
  QT_QPA_PLATFORM=offscreen "$PROGRAMA_TESTE"

# A second run keeps everything.
antes=$(root_sql loja -e "select (select count(*) from cadusuario), (select count(*) from cadmoeda),
                          (select count(*) from cadcliente), (select count(*) from pedido)")
conf_antes=$(cat "$PDV_CONFIG_DIR/pdv-lumira.conf")
inode_antes=$(stat -c %i "$PDV_CONFIG_DIR/pdv-lumira.conf")
"$FERRAMENTA" </dev/null >"$T/saida" 2>&1 || falha "second run: $(cat "$T/saida")"
[ "$antes" = "$(root_sql loja -e "select (select count(*) from cadusuario), (select count(*) from cadmoeda),
                                (select count(*) from cadcliente), (select count(*) from pedido)")" ] ||
  falha "the second run changed the shop's rows"
[ "$conf_antes" = "$(cat "$PDV_CONFIG_DIR/pdv-lumira.conf")" ] || falha "the second run changed the settings"
[ "$inode_antes" = "$(stat -c %i "$PDV_CONFIG_DIR/pdv-lumira.conf")" ] || falha "the second run rewrote the settings"
grep -q "pdv-lumira.conf: já estava certo; não foi alterado." "$T/saida" || falha "$(cat "$T/saida")"

# A first run interrupted after setting the account's password on the server and before writing
# the settings file: the next run sets a new password, written by replacing the file whole (a new
# file renamed over the old one, its mode kept).
sed -i 's/^SenhaA=.*/SenhaA=/' "$PDV_CONFIG_DIR/pdv-lumira.conf"
"$FERRAMENTA" </dev/null >"$T/saida" 2>&1 || falha "run after an interrupted one: $(cat "$T/saida")"
grep -q "não tinha uma senha que funcionasse" "$T/saida" || falha "$(cat "$T/saida")"
[ "$inode_antes" != "$(stat -c %i "$PDV_CONFIG_DIR/pdv-lumira.conf")" ] || falha "the settings file was rewritten in place"
[ "$(stat -c %a "$PDV_CONFIG_DIR/pdv-lumira.conf")" = 600 ] || falha "the settings file's mode changed"
SENHA_A=$(sed -n 's/^SenhaA=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")
[ -n "$SENHA_A" ] || falha "no password written"
printf '[client]\nuser=pdvlumira\npassword=%s\nsocket=%s\n' "$SENHA_A" "$SERVIDOR/run/mysqld.sock" >"$T/conta.cnf"
mariadb --defaults-file="$T/conta.cnf" loja -e "select 1" >/dev/null || falha "the new password does not log in"
ls -a "$PDV_CONFIG_DIR" | grep -q "pdv-lumira-banco" && falha "a temporary file was left in $PDV_CONFIG_DIR"

# An administrator whose password holds "#", quotes, spaces and backslashes.
root_sql -e "CREATE USER 'tecnico'@'localhost' IDENTIFIED BY 'ab #c\"d''e\\\\f'; GRANT ALL ON *.* TO 'tecnico'@'localhost' WITH GRANT OPTION"
PDV_ADMIN_SENHA='ab #c"d'"'"'e\f' "$FERRAMENTA" --admin tecnico </dev/null >"$T/saida" 2>&1 ||
  falha "an administrator password with # and quotes: $(cat "$T/saida")"

# Killed by a signal while it waits: its temporary files (one holds the administrator's password)
# go with it.
mkdir -m 0700 "$T/tmp"
mkfifo "$T/entrada"
root_sql -e "DROP DATABASE IF EXISTS loja2"
(TMPDIR=$T/tmp exec "$FERRAMENTA" --banco loja2 --loja X <"$T/entrada" >/dev/null 2>&1) &
ferramenta=$!
exec 7>"$T/entrada"  # the operator's password never comes
for _ in $(seq 1 100); do [ -n "$(ls -A "$T/tmp")" ] && break; sleep 0.05; done
[ -n "$(ls -A "$T/tmp")" ] || falha "no temporary file to watch"
sleep 0.3
kill -TERM "$ferramenta"
wait "$ferramenta" || true
exec 7>&-
[ -z "$(ls -A "$T/tmp")" ] || falha "temporary files left after SIGTERM: $(ls -A "$T/tmp")"

# The register's account may read and write the shop's rows, and nothing more.
grants=$(root_sql -e "show grants for 'pdvlumira'@'localhost'")
grep -q "GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON \`loja\`.\*" <<<"$grants" || falha "$grants"
! grep -qE "ALL PRIVILEGES|ALTER|DROP|CREATE|GRANT OPTION" <<<"$grants" || falha "too many rights: $grants"

# A shop whose settings file was lost (a purge, a dead disk): without a terminal the setup refuses
# unless asked; with --nova-chave it makes a new key and gives each operator a new password.
sed -i 's/^ChaveAES=.*/ChaveAES=/' "$PDV_CONFIG_DIR/pdv-lumira.conf"
senhas() { root_sql loja -e "select group_concat(hex(senha) order by codusur) from cadusuario"; }
senhas_antes=$(senhas)
"$FERRAMENTA" </dev/null >"$T/saida" 2>&1 && falha "a lost key was replaced without being asked"
grep -q -- "--nova-chave" "$T/saida" || falha "no way on: $(cat "$T/saida")"
[ "$senhas_antes" = "$(senhas)" ] || falha "the refused run changed the passwords"
printf 'Nova12\nNova12\n' | "$FERRAMENTA" --nova-chave >"$T/saida" 2>&1 &&
  falha "a password the login window cannot type was taken"
printf 'nova123\nnova123\n' | "$FERRAMENTA" --nova-chave >"$T/saida" 2>&1 ||
  falha "--nova-chave: $(cat "$T/saida")"
grep -q "Chave perdida: chave nova (ChaveAES) criada" "$T/saida" || falha "$(cat "$T/saida")"
! grep -q "nova123" "$T/saida" || falha "the new password was shown"
CHAVE_NOVA=$(sed -n 's/^ChaveAES=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")
[[ "$CHAVE_NOVA" =~ ^[0-9]{4}$ ]] || falha "no new key written"
[ "$(root_sql loja -e "select count(*) from cadusuario where login = 'GERENTE'
  and senha = AES_ENCRYPT('nova123', '$CHAVE_NOVA')")" = 1 ] || falha "GERENTE's new password"
"$FERRAMENTA" --nova-chave </dev/null >"$T/saida" 2>&1 && falha "--nova-chave with a key present"

# The shop's PIX receiver: checked before anything changes, accents dropped, set again at will.
for ruim in "--pix-chave 123 --pix-nome LOJA --pix-cidade X" \
            "--pix-chave 12345678901 --pix-nome UM-NOME-BEM-MAIOR-QUE-O-LIMITE --pix-cidade X" \
            "--pix-chave 12345678901"; do
  # shellcheck disable=SC2086
  "$FERRAMENTA" $ruim </dev/null >"$T/saida" 2>&1 && falha "PIX receiver taken: $ruim"
  grep -q "Nada foi alterado" "$T/saida" || falha "$(cat "$T/saida")"
done
[ "$(root_sql loja -e "select count(*) from pixrecebedor")" = 0 ] || falha "a refused receiver was written"
"$FERRAMENTA" --pix-chave +5511987654321 --pix-nome "Mercado São João" --pix-cidade "São Paulo" \
  </dev/null >"$T/saida" 2>&1 || falha "PIX receiver: $(cat "$T/saida")"
[ "$(root_sql loja -e "select concat_ws('|', codfilial, chave, nome, cidade) from pixrecebedor")" = \
  "1|+5511987654321|Mercado Sao Joao|Sao Paulo" ] || falha "$(root_sql loja -e "select * from pixrecebedor")"

# A database that is not a shop's is refused.
"$FERRAMENTA" --banco mysql </dev/null >"$T/saida" 2>&1 && falha "the database mysql was taken"
grep -q "não é o banco de uma loja" "$T/saida" || falha "$(cat "$T/saida")"
echo "ok shop installation"

#!/usr/bin/env bash
# A shop installed as the README says: the package installed by dpkg (its own maintainer scripts)
# into a throwaway root, a MariaDB server with the distribution's own settings (case-sensitive
# table names, root through the socket, the socket where Debian puts it), the technician's command
# run on the package's settings exactly as installed, then the register's logic logs in as the
# first operator, sells, closes and prints; then the package is purged, installed again, and the
# shop is found again from the copy its removal kept. Arguments: the build folder and the shop test
# program.
set -euo pipefail
BUILD=$1
PROGRAMA_TESTE=$2
[ "$(id -u)" -eq 0 ] || { echo "skipped: a stock server with root through the socket needs root"; exit 0; }
# The server answers on Debian's own socket, /run/mysqld/mysqld.sock, as a shop's does: the test
# runs in a mount namespace of its own where a folder of its own is mounted there, so that neither
# a system server nor the settings are touched.
if [ -z "${PDV_INSTALACAO_NAMESPACE:-}" ]; then
  mkdir -p /run/mysqld
  PDV_INSTALACAO_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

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

# The package as dpkg installs it, its maintainer scripts included (they see the root in
# DPKG_ROOT). Its dependencies are this machine's.
mkdir -p "$RAIZ/var/lib/dpkg/info" "$RAIZ/var/lib/dpkg/updates"
touch "$RAIZ/var/lib/dpkg/status"
pacote() { dpkg --root="$RAIZ" --force-script-chrootless --force-depends --force-not-root "$@"; }
pacote -i "$DEB" >"$T/dpkg.log" 2>&1 || { cat "$T/dpkg.log" >&2; exit 1; }

# The distribution's server settings (/etc/mysql/my.cnf), with only its data and run files here.
mkdir -p "$SERVIDOR/data" "$SERVIDOR/run"
chown mysql: "$SERVIDOR/data" "$SERVIDOR/run"
mount --bind "$SERVIDOR/run" /run/mysqld
mariadb-install-db --defaults-file=/etc/mysql/my.cnf --user=mysql --datadir="$SERVIDOR/data" \
  --skip-test-db >"$T/install.log" 2>&1 || { cat "$T/install.log" >&2; exit 1; }
setsid mariadbd --defaults-file=/etc/mysql/my.cnf --user=mysql --datadir="$SERVIDOR/data" \
  --socket=/run/mysqld/mysqld.sock --pid-file=/run/mysqld/mysqld.pid --skip-networking \
  --log-error="$SERVIDOR/run/error.log" </dev/null >/dev/null 2>&1 &
root_sql() { mariadb --no-defaults --socket=/run/mysqld/mysqld.sock -uroot -N "$@"; }
for _ in $(seq 1 100); do root_sql -e "select 1" >/dev/null 2>&1 && break; sleep 0.1; done
[ "$(root_sql -e 'select @@lower_case_table_names')" = 0 ]

# The workstation's configuration folder as the package installed it, untouched but for the
# database's name, which the technician writes as the README says.
export PDV_CONFIG_DIR=$RAIZ/etc/pdv-lumira
echo loja | tee "$PDV_CONFIG_DIR/banco.txt" >/dev/null
FERRAMENTA=$RAIZ/usr/sbin/pdv-lumira-banco

falha() { echo "FAIL $*" >&2; exit 1; }
# The settings file was replaced by a new file, not written in place: a hard link keeps the old
# file's inode taken (a freed inode number is given again at once on ext4), and the name must now
# lead to another file.
guarda_arquivo() { rm -f "$T/antigo"; ln "$1" "$T/antigo"; }
foi_substituido() { [ ! "$1" -ef "$T/antigo" ]; }

# A step that fails unforeseen says which step it was, never ending without a word: here the
# settings file cannot be read (a folder stands in its place).
mv "$PDV_CONFIG_DIR/pdv-lumira.conf" "$T/conf.guardada"
mkdir "$PDV_CONFIG_DIR/pdv-lumira.conf"
if "$FERRAMENTA" </dev/null >"$T/saida" 2>&1; then falha "an unreadable settings file went unnoticed"; fi
grep -q "falha inesperada ao ler os arquivos do caixa" "$T/saida" || falha "no word on a failure: $(cat "$T/saida")"
rmdir "$PDV_CONFIG_DIR/pdv-lumira.conf"
mv "$T/conf.guardada" "$PDV_CONFIG_DIR/pdv-lumira.conf"
"$FERRAMENTA" --loja </dev/null >"$T/saida" 2>&1 && falha "an option without its value was taken"
grep -q "a opção --loja precisa de um valor" "$T/saida" || falha "$(cat "$T/saida")"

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
printf 'abc1234\nabc1234\n' | "$FERRAMENTA" --loja "Mercado São João" >"$T/saida" 2>&1 ||
  falha "pdv-lumira-banco: $(cat "$T/saida")"
fim_da_vigia "$T/linhas"
cat "$T/saida"
# No secret of the setup was on any command line.
grep -q "pdv-lumira-banco --loja" "$T/linhas" || falha "the command lines were not polled while it ran"
for segredo in "$(sed -n 's/^SenhaA=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")" \
               "ChaveAES=$(sed -n 's/^ChaveAES=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")" abc1234; do
  [ ${#segredo} -ge 7 ] || falha "no secret to look for"
  ! grep -qF -- "$segredo" "$T/linhas" || falha "a secret was on a command line: $(grep -F -- "$segredo" "$T/linhas")"
done
grep -q "Operador GERENTE: criado" "$T/saida" || falha "no first operator"
! grep -q "abc1234" "$T/saida" || falha "the operator's password was shown"
[ "$(stat -c %a "$PDV_CONFIG_DIR/pdv-lumira.conf")" = 640 ] || falha "the settings file's mode changed"
[ "$(stat -c %G "$PDV_CONFIG_DIR/pdv-lumira.conf")" = pdv-lumira ] || falha "the settings file's group changed"
# The shop's name in upper case, its accents kept.
[ "$(root_sql loja -e "select concat(fantasia, '|', (select nomefilial from cadparametos)) from cadempresa")" = \
  "MERCADO SÃO JOÃO|MERCADO SÃO JOÃO" ] || falha "the shop's name: $(root_sql loja -e "select fantasia from cadempresa")"
# The register's own table of delivered contingency sales, with its key as the register writes it.
[ "$(root_sql loja -e "select group_concat(column_name order by seq_in_index)
  from information_schema.statistics where table_schema = 'loja'
  and table_name = 'entregacontingencia' and index_name = 'entrega_venda'")" = \
  "diario,venda_local,aberta_em" ] || falha "entregacontingencia lacks its key"

# Products to try the register with, before the back office registers the shop's own; refused once
# the shop has products.
"$FERRAMENTA" --demo-produtos </dev/null >"$T/saida" 2>&1 || falha "--demo-produtos: $(cat "$T/saida")"
grep -q "Produtos de exemplo: 1 ARROZ TIPO 1 5KG (7890000000017)" "$T/saida" || falha "$(cat "$T/saida")"
"$FERRAMENTA" --demo-produtos </dev/null >"$T/saida" 2>&1 && falha "demo products added twice"
grep -q "a loja já tem 6 produto(s)" "$T/saida" || falha "$(cat "$T/saida")"
# Cash control switched on with its limit, then off again; a wrong value changes nothing.
"$FERRAMENTA" --controle-caixa s --limite-diferenca 7,50 </dev/null >"$T/saida" 2>&1 || falha "--controle-caixa: $(cat "$T/saida")"
grep -q "Controle do caixa da filial 1: ligado (diferença acima de 7,50 precisa de supervisor)" "$T/saida" || falha "$(cat "$T/saida")"
[ "$(root_sql loja -e "select concat(ControlaCaixa, LimiteDiferencaCaixa) from cadparametos")" = S7.50 ] || falha "cash control not stored"
"$FERRAMENTA" --controle-caixa talvez </dev/null >"$T/saida" 2>&1 && falha "--controle-caixa talvez was taken"
grep -q "aceita S (liga) ou N (desliga)" "$T/saida" || falha "$(cat "$T/saida")"
"$FERRAMENTA" --controle-caixa N </dev/null >"$T/saida" 2>&1 || falha "--controle-caixa N: $(cat "$T/saida")"
[ "$(root_sql loja -e "select concat(ControlaCaixa, LimiteDiferencaCaixa) from cadparametos")" = N7.50 ] || falha "cash control not switched off"
# The back-office registers a product.
root_sql loja -e "insert into cadprod (descricao, und, punit, prvarejo, pcusto, qtestoque, ean13)
                  values ('CAFE TORRADO 500G', 'UN', 9.90, 9.90, 6, 10, '7891000100103')"

PDV_TESTE_OPERADOR=GERENTE PDV_TESTE_SENHA=abc1234 PDV_TESTE_CUPOM=$T/cupom.bin \
  QT_QPA_PLATFORM=offscreen "$PROGRAMA_TESTE"

# A second run keeps everything.
antes=$(root_sql loja -e "select (select count(*) from cadusuario), (select count(*) from cadmoeda),
                          (select count(*) from cadcliente), (select count(*) from pedido)")
conf_antes=$(cat "$PDV_CONFIG_DIR/pdv-lumira.conf")
guarda_arquivo "$PDV_CONFIG_DIR/pdv-lumira.conf"
"$FERRAMENTA" </dev/null >"$T/saida" 2>&1 || falha "second run: $(cat "$T/saida")"
[ "$antes" = "$(root_sql loja -e "select (select count(*) from cadusuario), (select count(*) from cadmoeda),
                                (select count(*) from cadcliente), (select count(*) from pedido)")" ] ||
  falha "the second run changed the shop's rows"
[ "$conf_antes" = "$(cat "$PDV_CONFIG_DIR/pdv-lumira.conf")" ] || falha "the second run changed the settings"
! foi_substituido "$PDV_CONFIG_DIR/pdv-lumira.conf" || falha "the second run rewrote the settings"
grep -q "pdv-lumira.conf: já estava certo; não foi alterado." "$T/saida" || falha "$(cat "$T/saida")"

# A first run interrupted after setting the account's password on the server and before writing
# the settings file: the next run changes no password unasked and says the way on; with
# --nova-senha it sets a new one, written by replacing the file whole (a new file renamed over the
# old one, its mode kept).
sed -i 's/^SenhaA=.*/SenhaA=/' "$PDV_CONFIG_DIR/pdv-lumira.conf"
"$FERRAMENTA" </dev/null >"$T/saida" 2>&1 && falha "a password changed unasked: $(cat "$T/saida")"
grep -q "não tem a senha dela (SenhaA).*--nova-senha" "$T/saida" || falha "$(cat "$T/saida")"
"$FERRAMENTA" --nova-senha </dev/null >"$T/saida" 2>&1 || falha "run after an interrupted one: $(cat "$T/saida")"
grep -q "senha trocada" "$T/saida" || falha "$(cat "$T/saida")"
foi_substituido "$PDV_CONFIG_DIR/pdv-lumira.conf" || falha "the settings file was rewritten in place"
[ "$(stat -c %a "$PDV_CONFIG_DIR/pdv-lumira.conf")" = 640 ] || falha "the settings file's mode changed"
SENHA_A=$(sed -n 's/^SenhaA=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")
[ -n "$SENHA_A" ] || falha "no password written"
printf '[client]\nuser=pdvlumira\npassword=%s\n' "$SENHA_A" >"$T/conta.cnf"
mariadb --defaults-file="$T/conta.cnf" loja -e "select 1" >/dev/null || falha "the new password does not log in"
ls -a "$PDV_CONFIG_DIR" | grep -q "pdv-lumira-banco" && falha "a temporary file was left in $PDV_CONFIG_DIR"

# A one-machine shop grown to a server: the register's account for the workstations gets a new
# password, and the register on the server machine itself (the socket, 'localhost') takes it too.
"$FERRAMENTA" --origem '192.168.0.%' --nova-senha </dev/null >"$T/saida" 2>&1 ||
  falha "grown to a server: $(cat "$T/saida")"
grep -q "Conta do caixa 'pdvlumira'@'localhost': a mesma senha nova" "$T/saida" || falha "$(cat "$T/saida")"
SENHA_A=$(sed -n 's/^SenhaA=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")
printf '[client]\nuser=pdvlumira\npassword=%s\n' "$SENHA_A" >"$T/conta.cnf"
mariadb --defaults-file="$T/conta.cnf" loja -e "select 1" >/dev/null ||
  falha "the server's own register is locked out after the shop grew"
[ "$(root_sql -e "select count(*) from mysql.user where user='pdvlumira' and host='192.168.0.%'")" = 1 ] ||
  falha "no account for the workstations"

# A register that would be locked out (its account made, by hand, to require TLS, which the local
# socket never has) is said by its cause, and the run changes no password and does not end well.
root_sql -e "ALTER USER 'pdvlumira'@'localhost' REQUIRE SSL"
"$FERRAMENTA" </dev/null >"$T/saida" 2>&1 && falha "a register locked out, and the run ended well: $(cat "$T/saida")"
grep -q "as contas do caixa só entram com TLS, e o caixa desta máquina entraria sem TLS (pelo socket local)" "$T/saida" ||
  falha "no word on the register locked out: $(cat "$T/saida")"
mariadb --defaults-file="$T/conta.cnf" -e "select 1" >/dev/null 2>&1 && falha "the account logs in without TLS"
[ "$SENHA_A" = "$(sed -n 's/^SenhaA=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")" ] || falha "the password changed"
root_sql -e "ALTER USER 'pdvlumira'@'localhost' REQUIRE NONE"
"$FERRAMENTA" </dev/null >"$T/saida" 2>&1 || falha "the run after the account was mended: $(cat "$T/saida")"
grep -q "Entrada do caixa desta máquina conferida: o servidor a recebe como pdvlumira@localhost." "$T/saida" ||
  falha "$(cat "$T/saida")"

# An administrator whose password holds "#", quotes, spaces and backslashes.
root_sql -e "CREATE USER 'tecnico'@'localhost' IDENTIFIED BY 'ab #c\"d''e\\\\f'; GRANT ALL ON *.* TO 'tecnico'@'localhost' WITH GRANT OPTION"
PDV_ADMIN_SENHA='ab #c"d'"'"'e\f' "$FERRAMENTA" --admin tecnico </dev/null >"$T/saida" 2>&1 ||
  falha "an administrator password with # and quotes: $(cat "$T/saida")"

# Killed by a signal while it waits for the operator's password: no file of its (none ever holds
# the administrator's password) is left, and nothing was changed.
mkdir -m 0700 "$T/tmp"
mkfifo "$T/entrada"
root_sql -e "DROP DATABASE IF EXISTS loja2"
(TMPDIR=$T/tmp exec "$FERRAMENTA" --banco loja2 --loja X <"$T/entrada" >/dev/null 2>&1) &
ferramenta=$!
exec 7>"$T/entrada"  # the operator's password never comes
sleep 1
kill -0 "$ferramenta" 2>/dev/null || falha "the run did not wait for the password"
kill -TERM "$ferramenta"
wait "$ferramenta" || true
exec 7>&-
[ -z "$(ls -A "$T/tmp")" ] || falha "files left after SIGTERM: $(ls -A "$T/tmp")"
[ -z "$(root_sql -e "show databases like 'loja2'")" ] || falha "a run killed before its questions were answered changed the server"

# The register's account may read and write the shop's rows, and nothing more.
grants=$(root_sql -e "show grants for 'pdvlumira'@'localhost'")
grep -q "GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON \`loja\`.\*" <<<"$grants" || falha "$grants"
! grep -qE "ALL PRIVILEGES|ALTER|DROP|CREATE|GRANT OPTION" <<<"$grants" || falha "too many rights: $grants"

# A shop whose settings file was lost (a purge, a dead disk): without a terminal the setup refuses
# and says to copy the server's file (never offering to reset the operators); with --nova-chave
# it makes a new key and gives each operator a new password.
sed -i 's/^ChaveAES=.*/ChaveAES=/' "$PDV_CONFIG_DIR/pdv-lumira.conf"
senhas() { root_sql loja -e "select group_concat(hex(senha) order by codusur) from cadusuario"; }
senhas_antes=$(senhas)
"$FERRAMENTA" </dev/null >"$T/saida" 2>&1 && falha "a lost key was replaced without being asked"
grep -q "Copie para esta máquina o pdv-lumira.conf do servidor" "$T/saida" || falha "no way on: $(cat "$T/saida")"
! grep -q -- "--nova-chave" "$T/saida" || falha "a reset of every operator offered: $(cat "$T/saida")"
[ "$senhas_antes" = "$(senhas)" ] || falha "the refused run changed the passwords"
printf 'Nova12\nNova12\n' | "$FERRAMENTA" --nova-chave >"$T/saida" 2>&1 &&
  falha "a password the login window cannot type was taken"
printf 'nova123\nnova123\n' | "$FERRAMENTA" --nova-chave >"$T/saida" 2>&1 ||
  falha "--nova-chave: $(cat "$T/saida")"
grep -q "Chave perdida: chave nova (ChaveAES) criada" "$T/saida" || falha "$(cat "$T/saida")"
! grep -q "nova123" "$T/saida" || falha "the new password was shown"
! grep -qE "nenhum foi alterado|interrompida" "$T/saida" || falha "a summary at odds with itself: $(cat "$T/saida")"
CHAVE_NOVA=$(sed -n 's/^ChaveAES=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")
[[ "$CHAVE_NOVA" =~ ^[0-9]{4}$ ]] || falha "no new key written"
[ "$(root_sql loja -e "select count(*) from cadusuario where login = 'GERENTE'
  and senha = AES_ENCRYPT('nova123', '$CHAVE_NOVA')")" = 1 ] || falha "GERENTE's new password"
"$FERRAMENTA" --nova-chave </dev/null >"$T/saida" 2>&1 && falha "--nova-chave with a key present"

# The shop's PIX receiver: checked before anything changes, accents dropped, set again at will.
# Keys with a typo are refused by their check digits or their form.
while IFS='|' read -r chave motivo; do
  "$FERRAMENTA" --pix-chave "$chave" --pix-nome LOJA --pix-cidade X </dev/null >"$T/saida" 2>&1 &&
    falha "PIX key taken: $chave"
  grep -q "$motivo.*Nada foi alterado" "$T/saida" || falha "$chave: $(cat "$T/saida")"
done <<'CHAVES'
12345678000199|dígitos verificadores do CNPJ
11222333000182|dígitos verificadores do CNPJ
12345678901|dígitos verificadores do CPF
11111111111|dígitos verificadores do CPF
123|um CPF tem 11 dígitos
+551198765432|um celular é +55
+5511887654321|um celular é +55
loja@exemplo|o e-mail não tem a forma
loja@@exemplo.com.br|o e-mail não tem a forma
3f1a2b4c-0d5e-4f60-9a7b-8c9d0e1f2a3|use um CPF ou CNPJ
CHAVES
for ruim in "--pix-chave 11222333000181 --pix-nome UM-NOME-BEM-MAIOR-QUE-O-LIMITE --pix-cidade X" \
            "--pix-chave 11222333000181"; do
  # shellcheck disable=SC2086
  "$FERRAMENTA" $ruim </dev/null >"$T/saida" 2>&1 && falha "PIX receiver taken: $ruim"
  grep -q "Nada foi alterado" "$T/saida" || falha "$(cat "$T/saida")"
done
[ "$(root_sql loja -e "select count(*) from pixrecebedor")" = 0 ] || falha "a refused receiver was written"
# Valid keys of every kind; a random key and an e-mail are kept in lower case.
while IFS='|' read -r chave guardada; do
  "$FERRAMENTA" --pix-chave "$chave" --pix-nome "Mercado São João" --pix-cidade "São Paulo" \
    </dev/null >"$T/saida" 2>&1 || falha "PIX receiver $chave: $(cat "$T/saida")"
  [ "$(root_sql loja -e "select concat_ws('|', codfilial, chave, nome, cidade) from pixrecebedor")" = \
    "1|$guardada|Mercado Sao Joao|Sao Paulo" ] || falha "$(root_sql loja -e "select * from pixrecebedor")"
done <<'CHAVES'
11222333000181|11222333000181
52998224725|52998224725
Loja@Exemplo.com.br|loja@exemplo.com.br
3F1A2B4C-0D5E-4F60-9A7B-8C9D0E1F2A3B|3f1a2b4c-0d5e-4f60-9a7b-8c9d0e1f2a3b
+5511987654321|+5511987654321
CHAVES

# A database that is not a shop's is refused.
"$FERRAMENTA" --banco mysql </dev/null >"$T/saida" 2>&1 && falha "the database mysql was taken"
grep -q "não é o banco de uma loja" "$T/saida" || falha "$(cat "$T/saida")"

# The way back after a purge, as the README tells it. The purge deletes /etc/pdv-lumira and says
# where the copy its removal kept is; the reinstalled package says it too, and puts banco.txt back
# to its default.
CHAVE_LOJA=$(sed -n 's/^ChaveAES=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")
pacote --purge pdv-lumira >"$T/purge.log" 2>&1 || falha "purge: $(cat "$T/purge.log")"
[ ! -e "$PDV_CONFIG_DIR/pdv-lumira.conf" ] || falha "the purge kept the settings"
COPIA=$(ls "$RAIZ"/var/backups/pdv-lumira/pdv-lumira-config-*.tar.gz)
grep -qF "a cópia de /etc/pdv-lumira (com a chave das senhas dos operadores) está em ${COPIA#"$RAIZ"}" "$T/purge.log" ||
  falha "the purge did not say where the copy is: $(cat "$T/purge.log")"
[ "$(stat -c %a "$COPIA")" = 600 ] || falha "the copy is readable by others: $(stat -c %a "$COPIA")"
pacote -i "$DEB" >"$T/dpkg.log" 2>&1 || falha "reinstall: $(cat "$T/dpkg.log")"
grep -qF "tar -C / -xzpf ${COPIA#"$RAIZ"}" "$T/dpkg.log" || falha "the reinstall did not name the copy: $(cat "$T/dpkg.log")"
[ "$(cat "$PDV_CONFIG_DIR/banco.txt")" = beleza ] || falha "banco.txt is not the package's again"
# A new key never starts a second shop: the default database does not exist, and nothing is made.
printf 'nova123\nnova123\n' | "$FERRAMENTA" --nova-chave >"$T/saida" 2>&1 &&
  falha "--nova-chave on a database that does not exist: $(cat "$T/saida")"
grep -q "o banco \"beleza\" não existe.*Nada foi alterado" "$T/saida" || falha "$(cat "$T/saida")"
[ -z "$(root_sql -e "show databases like 'beleza'")" ] || falha "--nova-chave created a database"
root_sql -e "CREATE DATABASE beleza"
"$FERRAMENTA" --nova-chave </dev/null >"$T/saida" 2>&1 && falha "--nova-chave on an empty database"
grep -q "só recupera uma loja que já existe" "$T/saida" || falha "$(cat "$T/saida")"
[ -z "$(root_sql beleza -e "show tables")" ] || falha "--nova-chave made tables in an empty database"
# The copy put back: the same shop, key and operators; the setup has nothing to change.
tar -C "$RAIZ/" -xzpf "$COPIA"
[ "$(sed -n 's/^ChaveAES=//p' "$PDV_CONFIG_DIR/pdv-lumira.conf")" = "$CHAVE_LOJA" ] || falha "the key did not come back"
[ "$(stat -c %a:%G "$PDV_CONFIG_DIR/pdv-lumira.conf")" = 640:pdv-lumira ] || falha "the settings' mode did not come back"
"$FERRAMENTA" </dev/null >"$T/saida" 2>&1 || falha "setup after the way back: $(cat "$T/saida")"
grep -q "pdv-lumira.conf: já estava certo" "$T/saida" || falha "$(cat "$T/saida")"
PDV_TESTE_OPERADOR=GERENTE PDV_TESTE_SENHA=nova123 PDV_TESTE_CUPOM=$T/cupom2.bin \
  QT_QPA_PLATFORM=offscreen "$PROGRAMA_TESTE" || falha "the shop does not sell after the way back"
echo "ok shop installation"

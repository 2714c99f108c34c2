#!/usr/bin/env bash
# The technician's --tls on the database server: the shop's authority and the server's
# certificate made, the server's settings written and the server restarted (a private server
# here, its settings folder and restart command given through the tool's environment), the
# register's account made to require TLS, CA= written; then the register sells over the
# encrypted link, a second run keeps everything, and a server holding a certificate of another
# authority is refused. Arguments: the build folder and the shop test program.
set -euo pipefail
BUILD=$1
PROGRAMA_TESTE=$2
[ "$(id -u)" -eq 0 ] || { echo "skipped: the server's files belong to its own account (root needed)"; exit 0; }
FONTE=$(cd "$(dirname "$0")/../.." && pwd)
T=$(mktemp -d /tmp/pdv-tls.XXXXXX)
chmod 0755 "$T"
trap '"$FONTE/scripts/db" drop "$T/db" >/dev/null 2>&1 || true; [ -n "${GUARDA:-}" ] || rm -rf "$T"' EXIT
falha() { echo "FAIL $*" >&2; exit 1; }

# A server that resolves its clients' addresses, as a stock one does: a connection from 127.0.0.1
# is of 'localhost'.
mkdir -m 0700 "$T/db"
touch "$T/db/resolve-nomes"
"$FONTE/scripts/db" start "$T/db" >/dev/null
PORTA=$(cat "$T/db/port")
root_sql() { mariadb --defaults-file="$T/db/cliente.cnf" -N "$@"; }

# The workstation's settings as the package installs them.
mkdir -p "$T/etc" "$T/conf.d"
cp "$FONTE/packaging/pdv-lumira.conf" "$T/etc/pdv-lumira.conf"
echo 127.0.0.1 >"$T/etc/sys.txt"
echo loja >"$T/etc/banco.txt"
# "Restarting MariaDB" here: the files the tool put for the server, given to the private one.
cat >"$T/reinicia" <<SH
#!/bin/sh
set -e
mkdir -p "$T/db/tls"
cp "$T/mysql-tls/ca.pem" "$T/mysql-tls/servidor.pem" "$T/mysql-tls/servidor.key" "$T/db/tls/"
"$FONTE/scripts/db" stop "$T/db"
"$FONTE/scripts/db" start "$T/db" >/dev/null
SH
chmod +x "$T/reinicia"
ferramenta_em() {  # the register's settings folder, then the tool's options
  PDV_CONFIG_DIR=$1 PDV_SHARE_DIR=$FONTE/db PDV_MARIADB_CONF_DIR=$T/conf.d \
    PDV_MARIADB_TLS_DIR=$T/mysql-tls PDV_REINICIA_MARIADB=$T/reinicia \
    PDV_ADMIN_SENHA=$(cat "$T/db/senha") \
    "$BUILD/bin/pdv-lumira-banco" --porta "$PORTA" "${@:2}"
}
ferramenta() { ferramenta_em "$T/etc" --servidor 127.0.0.1 --origem 127.0.0.1 "$@"; }
vende_com() {  # the register's settings folder: a sale through the register's logic
  PDV_CONFIG_DIR=$1 PDV_TESTE_OPERADOR=GERENTE PDV_TESTE_SENHA=abc1234 PDV_TESTE_CUPOM=$T/cupom.bin \
    QT_QPA_PLATFORM=offscreen "$PROGRAMA_TESTE" >"$T/programa" 2>&1
}
produto_em() {  # the shop's database
  root_sql "$1" -e "insert into cadprod (descricao, und, punit, prvarejo, pcusto, qtestoque, ean13)
                    values ('CAFE TORRADO 500G', 'UN', 9.90, 9.90, 6, 10, '7891000100103')"
}

# A one-machine shop (its register by the local socket, 'localhost') turns TLS on: every account
# of the register's then requires it, 'localhost' too, which the server also gives a connection
# from 127.0.0.1; the register of the machine goes by TCP, with TLS, and sells.
mkdir -p "$T/um"
sed "s|^; Socket=.*|Socket=$T/db/mysqld.sock|" "$FONTE/packaging/pdv-lumira.conf" >"$T/um/pdv-lumira.conf"
echo localhost >"$T/um/sys.txt"
echo um >"$T/um/banco.txt"
printf 'abc1234\nabc1234\n' | ferramenta_em "$T/um" --loja "LOJA UM" --operador GERENTE --tls --reiniciar \
  >"$T/saida" 2>&1 || falha "--tls on one machine: $(cat "$T/saida")"
grep -q "'pdvlumira'@'localhost': só entra com TLS." "$T/saida" || falha "$(cat "$T/saida")"
grep -q "Entrada do caixa desta máquina conferida: o servidor a recebe como pdvlumira@localhost, com TLS" "$T/saida" ||
  falha "the register's way in was not checked: $(cat "$T/saida")"
[ "$(cat "$T/um/sys.txt")" = 127.0.0.1 ] || falha "the register of the machine stays on the socket"
SENHA_UM=$(sed -n 's/^SenhaA=//p' "$T/um/pdv-lumira.conf")
mariadb --no-defaults -h 127.0.0.1 -P "$PORTA" -u pdvlumira -p"$SENHA_UM" --skip-ssl -e "select 1" loja >/dev/null 2>&1 &&
  falha "the register's account is taken in clear from 127.0.0.1"
produto_em um
vende_com "$T/um" || falha "no sale on one machine over TLS: $(cat "$T/programa")"
root_sql -e "drop user 'pdvlumira'@'localhost'"

printf 'abc1234\nabc1234\n' | ferramenta --loja "LOJA TLS" --operador GERENTE --tls --reiniciar \
  >"$T/saida" 2>&1 || falha "--tls: $(cat "$T/saida")"
grep -q "Autoridade certificadora da loja: criada" "$T/saida" || falha "$(cat "$T/saida")"
grep -q "MariaDB: reiniciado, com TLS." "$T/saida" || falha "$(cat "$T/saida")"
grep -q "'pdvlumira'@'127.0.0.1': só entra com TLS." "$T/saida" || falha "$(cat "$T/saida")"
grep -qx "CA=$T/etc/tls/ca.pem" "$T/etc/pdv-lumira.conf" || falha "no CA= in pdv-lumira.conf"
[ "$(stat -c %a "$T/etc/tls/ca.key")" = 600 ] || falha "the authority's key is readable by others"
# The server's files are root's: its account only reads them, and writes nothing in their folder.
[ "$(stat -c %a%U:%G "$T/mysql-tls/servidor.key")" = 640root:mysql ] || falha "the server's key: $(stat -c %a%U:%G "$T/mysql-tls/servidor.key")"
[ "$(stat -c %a%U:%G "$T/mysql-tls")" = 750root:mysql ] || falha "the server's folder: $(stat -c %a%U:%G "$T/mysql-tls")"
grep -qx "ssl-cert=$T/mysql-tls/servidor.pem" "$T/conf.d/60-pdv-lumira-tls.cnf" || falha "the server's settings"
openssl x509 -in "$T/etc/tls/servidor.pem" -noout -ext subjectAltName | grep -q "IP Address:127.0.0.1" ||
  falha "the certificate does not name the server's address"
[ "$(root_sql -e "select @@have_ssl")" = YES ] || falha "the server did not take TLS"

# The account is refused in clear and taken encrypted.
SENHA=$(sed -n 's/^SenhaA=//p' "$T/etc/pdv-lumira.conf")
conta() { mariadb --no-defaults -h 127.0.0.1 -P "$PORTA" -u pdvlumira -p"$SENHA" -N "$@" -e "select 1" loja; }
conta --skip-ssl >/dev/null 2>&1 && falha "the account logged in without TLS"
[ "$(conta --ssl-ca="$T/etc/tls/ca.pem")" = 1 ] || falha "the account cannot log in with TLS"

# The register sells over it.
produto_em loja
vende_com "$T/etc" || falha "no sale over TLS: $(cat "$T/programa")"

# Again: everything kept, no restart.
ferramenta --tls </dev/null >"$T/saida" 2>&1 || falha "second run: $(cat "$T/saida")"
grep -q "Autoridade certificadora da loja: mantida" "$T/saida" || falha "$(cat "$T/saida")"
grep -q "Certificado do servidor: mantido" "$T/saida" || falha "$(cat "$T/saida")"
grep -q "reiniciado" "$T/saida" && falha "restarted again: $(cat "$T/saida")"
grep -q "senha mantida" "$T/saida" || falha "the account's password changed: $(cat "$T/saida")"

# The technician's account of the guide, with the guide's rights, from the network: a run as it
# with TLS on leaves it requiring TLS, and it is refused in clear.
root_sql -e "CREATE USER 'tecnico'@'%' IDENTIFIED BY 'tec-Senha1';
             GRANT ALL ON loja.* TO 'tecnico'@'%' WITH GRANT OPTION;
             GRANT CREATE USER ON *.* TO 'tecnico'@'%';
             GRANT SELECT ON mysql.* TO 'tecnico'@'%'"
PDV_CONFIG_DIR=$T/etc PDV_SHARE_DIR=$FONTE/db PDV_MARIADB_CONF_DIR=$T/conf.d PDV_MARIADB_TLS_DIR=$T/mysql-tls \
  PDV_REINICIA_MARIADB=$T/reinicia PDV_ADMIN_SENHA=tec-Senha1 "$BUILD/bin/pdv-lumira-banco" --porta "$PORTA" \
  --servidor 127.0.0.1 --origem 127.0.0.1 --admin tecnico --tls --reiniciar </dev/null >"$T/saida" 2>&1 ||
  falha "--tls as the technician: $(cat "$T/saida")"
grep -q "Conta administrativa 'tecnico'@'%': só entra com TLS." "$T/saida" || falha "$(cat "$T/saida")"
mariadb --no-defaults -h 127.0.0.1 -P "$PORTA" -u tecnico -ptec-Senha1 --skip-ssl -e "select 1" >/dev/null 2>&1 &&
  falha "the technician's account is taken in clear"

# A link where the tool writes (planted by the server's account, whose folder this was): refused,
# and the file it leads to neither written, nor opened up, nor given away.
cp "$T/etc/tls/ca.pem" "$T/alvo"
chmod 0600 "$T/alvo"
rm "$T/mysql-tls/ca.pem"
ln -s "$T/alvo" "$T/mysql-tls/ca.pem"
if ferramenta --tls </dev/null >"$T/saida" 2>&1; then falha "a link was written through: $(cat "$T/saida")"; fi
grep -q "$T/mysql-tls/ca.pem é um link" "$T/saida" || falha "no word on the link: $(cat "$T/saida")"
[ "$(stat -c %a%U:%G "$T/alvo")" = 600root:root ] || falha "the link's target was given away: $(stat -c %a%U:%G "$T/alvo")"
cmp -s "$T/alvo" "$T/etc/tls/ca.pem" || falha "the link's target was written"
rm "$T/mysql-tls/ca.pem"

# The server's address changes: a certificate with the new name, and the server restarted to
# serve it (the same path, a new certificate).
ferramenta --tls --tls-nomes caixa-servidor.loja --reiniciar </dev/null >"$T/saida" 2>&1 ||
  falha "--tls with a new name: $(cat "$T/saida")"
grep -q "Certificado do servidor: criado" "$T/saida" || falha "$(cat "$T/saida")"
grep -q "MariaDB: reiniciado, com TLS." "$T/saida" || falha "the new certificate is not served: $(cat "$T/saida")"
openssl x509 -in "$T/db/tls/servidor.pem" -noout -ext subjectAltName | grep -q "DNS:caixa-servidor.loja" ||
  falha "the server serves the old certificate"
[ "$(conta --ssl-ca="$T/etc/tls/ca.pem")" = 1 ] || falha "the account cannot log in after the new certificate"

# A server holding a certificate of another authority: the register refuses it.
(cd "$T/db/tls" && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 \
   -subj "/CN=outra" -keyout servidor.key -out servidor.pem 2>/dev/null && cp servidor.pem ca.pem)
"$FONTE/scripts/db" stop "$T/db"
"$FONTE/scripts/db" start "$T/db" >/dev/null
if vende_com "$T/etc"; then
  falha "the register took a server of another authority"
fi
grep -q "A conexão segura (TLS) com o servidor de dados 127.0.0.1 falhou" "$T/programa" ||
  falha "no word on the refusal: $(cat "$T/programa")"
echo "ok"

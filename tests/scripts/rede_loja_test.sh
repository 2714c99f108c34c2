#!/usr/bin/env bash
# The guide's paths through a shop's network, on the package as installed: a one-machine shop
# grown to a server and a workstation, the workstation set up again from a copy of the folder,
# and TLS turned on, then again after the server's address changed. Two machines' worth of
# network: the test runs in a network namespace of its own (the server's machine, with the
# distribution's server settings and networking on) and the workstation in another, joined by a
# virtual cable; its mount namespace gives the server Debian's own socket and settings folder
# without touching this machine's. Arguments: the build folder and the shop test program.
set -euo pipefail
BUILD=$1
PROGRAMA_TESTE=$2
[ "$(id -u)" -eq 0 ] || { echo "skipped: network namespaces need root"; exit 0; }
if [ -z "${PDV_REDE_NAMESPACE:-}" ]; then
  mkdir -p /run/mysqld
  PDV_REDE_NAMESPACE=1 exec unshare --net --mount --propagation private "$0" "$@"
fi

cmake --build "$BUILD" --target package >/dev/null
DEB=$(ls "$BUILD"/pdv-lumira_*_amd64.deb)
T=$(mktemp -d /tmp/pdv-rede.XXXXXX)
chmod 0755 "$T"
ESTACAO=pdv-estacao-$$
parar() {
  [ -f "$T/painel.pid" ] && kill "$(cat "$T/painel.pid")" 2>/dev/null
  [ -f "$T/run/mysqld.pid" ] && kill "$(cat "$T/run/mysqld.pid")" 2>/dev/null
  for _ in $(seq 1 100); do [ -e "$T/run/mysqld.pid" ] || break; sleep 0.05; done
  ip netns del "$ESTACAO" 2>/dev/null || true
  rm -rf "$T"
}
trap parar EXIT
falha() { echo "FAIL $*" >&2; exit 1; }

# The network: this namespace is the server's machine (10.77.0.1), the workstation's is 10.77.0.2.
ip link set lo up
ip netns add "$ESTACAO"
ip link add pdv-servidor type veth peer name pdv-estacao netns "$ESTACAO"
ip addr add 10.77.0.1/24 dev pdv-servidor
ip link set pdv-servidor up
ip netns exec "$ESTACAO" ip link set lo up
ip netns exec "$ESTACAO" ip addr add 10.77.0.2/24 dev pdv-estacao
ip netns exec "$ESTACAO" ip link set pdv-estacao up
na_estacao() { ip netns exec "$ESTACAO" "$@"; }

# The package as dpkg installs it, once on each machine.
instala() {
  mkdir -p "$1/var/lib/dpkg/info" "$1/var/lib/dpkg/updates"
  touch "$1/var/lib/dpkg/status"
  dpkg --root="$1" --force-script-chrootless --force-depends --force-not-root -i "$DEB" \
    >"$T/dpkg.log" 2>&1 || { cat "$T/dpkg.log" >&2; exit 1; }
}
SERVIDOR=$T/servidor ESTACAO_RAIZ=$T/estacao
instala "$SERVIDOR"
instala "$ESTACAO_RAIZ"

# The server: the distribution's settings (in a copy of /etc/mysql mounted over it, where the
# technician's command writes its TLS settings), networking on, root through the socket.
cp -a /etc/mysql "$T/etc-mysql"
mount --bind "$T/etc-mysql" /etc/mysql
mkdir -p "$T/data" "$T/run"
chown mysql: "$T/data" "$T/run"
mount --bind "$T/run" /run/mysqld
mariadb-install-db --defaults-file=/etc/mysql/my.cnf --user=mysql --datadir="$T/data" \
  --skip-test-db >"$T/install.log" 2>&1 || { cat "$T/install.log" >&2; exit 1; }
cat >"$T/reinicia" <<SH
#!/bin/sh
# The server stopped and started again, as systemctl restart mariadb does.
[ -f /run/mysqld/mysqld.pid ] && kill "\$(cat /run/mysqld/mysqld.pid)"
for _ in \$(seq 1 200); do [ -e /run/mysqld/mysqld.pid ] || break; sleep 0.05; done
setsid mariadbd --defaults-file=/etc/mysql/my.cnf --user=mysql --datadir="$T/data" \
  --socket=/run/mysqld/mysqld.sock --pid-file=/run/mysqld/mysqld.pid --bind-address=0.0.0.0 \
  --port=3306 --log-error="$T/error.log" </dev/null >/dev/null 2>&1 &
for _ in \$(seq 1 100); do
  mariadb --no-defaults --socket=/run/mysqld/mysqld.sock -uroot -e "select 1" >/dev/null 2>&1 && exit 0
  sleep 0.1
done
exit 1
SH
chmod +x "$T/reinicia"
"$T/reinicia"
root_sql() { mariadb --no-defaults --socket=/run/mysqld/mysqld.sock -uroot -N "$@"; }

# The technician's command on each machine; the register's sale on each (through the package's
# settings folder of that machine).
no_servidor() { PDV_CONFIG_DIR=$SERVIDOR/etc/pdv-lumira PDV_REINICIA_MARIADB=$T/reinicia "$SERVIDOR/usr/sbin/pdv-lumira-banco" "$@"; }
na_estacao_ferramenta() {
  na_estacao env PDV_CONFIG_DIR="$ESTACAO_RAIZ/etc/pdv-lumira" PDV_ADMIN_SENHA=tec-Senha1 \
    "$ESTACAO_RAIZ/usr/sbin/pdv-lumira-banco" "$@"
}
vende() {  # the machine's root folder, how it runs ("" or na_estacao), the log to keep
  ${2:+$2} env PDV_CONFIG_DIR="$1/etc/pdv-lumira" PDV_TESTE_OPERADOR=GERENTE PDV_TESTE_SENHA=abc1234 \
    PDV_TESTE_CUPOM="$T/cupom.bin" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$T/xdg" \
    "$PROGRAMA_TESTE" >"$3" 2>&1
}
copia_da_pasta() {  # from the server's folder to the workstation's, as section 7 copies it
  tar -C "$SERVIDOR" -czpf "$T/pdv-lumira-config.tar.gz" "$@" etc/pdv-lumira
  tar -C "$ESTACAO_RAIZ" -xzpf "$T/pdv-lumira-config.tar.gz"
}
leva_do_servidor() {  # after --tls, as section 8 takes it: the settings and the authority only,
  # unpacked aside and taken in by the tool, which keeps the workstation's number and devices
  (umask 077 && tar -C "$SERVIDOR" -czpf "$T/pdv-lumira-config.tar.gz" etc/pdv-lumira/pdv-lumira.conf \
    etc/pdv-lumira/tls/ca.pem)
  local copia
  copia=$(mktemp -d "$T/copia.XXXXXX")
  tar -C "$copia" -xzf "$T/pdv-lumira-config.tar.gz"
  na_estacao_ferramenta --acesso-do-servidor "$copia/etc/pdv-lumira/pdv-lumira.conf" >"$T/saida" 2>&1 ||
    falha "taking the server's access: $(cat "$T/saida")"
  rm -rf "$copia"
}
mkdir -p "$T/xdg" && chmod 0700 "$T/xdg"

# 1. One machine: the database and the register together, the register through the socket.
echo loja >"$SERVIDOR/etc/pdv-lumira/banco.txt"
printf 'abc1234\nabc1234\n' | no_servidor --loja "Mercado" >"$T/saida" 2>&1 || falha "one machine: $(cat "$T/saida")"
root_sql loja -e "insert into cadprod (descricao, und, punit, prvarejo, pcusto, qtestoque, ean13)
                  values ('CAFE TORRADO 500G', 'UN', 9.90, 9.90, 6, 10, '7891000100103')"
vende "$SERVIDOR" "" "$T/servidor.log" || falha "the server's register: $(cat "$T/servidor.log")"

# 2. Grown to two (section 8): a technician's account for the shop's network, the register's
# account for it, the folder copied to the workstation with the server's address.
root_sql -e "CREATE USER 'tecnico'@'10.77.0.%' IDENTIFIED BY 'tec-Senha1';
             GRANT ALL ON loja.* TO 'tecnico'@'10.77.0.%' WITH GRANT OPTION;
             GRANT CREATE USER ON *.* TO 'tecnico'@'10.77.0.%';
             GRANT SELECT ON mysql.* TO 'tecnico'@'10.77.0.%'"
no_servidor --origem '10.77.0.%' --nova-senha </dev/null >"$T/saida" 2>&1 || falha "grown: $(cat "$T/saida")"
copia_da_pasta
echo 10.77.0.1 >"$ESTACAO_RAIZ/etc/pdv-lumira/sys.txt"
vende "$ESTACAO_RAIZ" na_estacao "$T/estacao.log" || falha "the workstation's register: $(cat "$T/estacao.log")"
vende "$SERVIDOR" "" "$T/servidor.log" || falha "the server's register after the growth: $(cat "$T/servidor.log")"

# 3. The workstation set up again from the copy, and the technician's check run there as the guide
# says (no --origem): the account the server gives it is kept, nothing changes, both still sell.
rm -rf "$ESTACAO_RAIZ/etc/pdv-lumira"
instala "$ESTACAO_RAIZ"
copia_da_pasta
echo 10.77.0.1 >"$ESTACAO_RAIZ/etc/pdv-lumira/sys.txt"
na_estacao_ferramenta --admin tecnico </dev/null >"$T/saida" 2>&1 || falha "check on the workstation: $(cat "$T/saida")"
# The copy came from the server, which has no register number of its own in it: the run gives
# the workstation its number (the next free one) and changes nothing else.
grep -q "senha mantida" "$T/saida" || falha "the restored workstation's run changed the password: $(cat "$T/saida")"
grep -q "Número do caixa desta máquina: 2 (\[Caixa\] Numero)" "$T/saida" ||
  falha "the restored workstation got no register number of its own: $(cat "$T/saida")"
grep -q "Entrada do caixa desta máquina conferida: o servidor a recebe como pdvlumira@10.77.0.%" "$T/saida" ||
  falha "$(cat "$T/saida")"
[ "$(root_sql -e "select group_concat(host order by host) from mysql.user where user = 'pdvlumira'")" = "10.77.0.%,localhost" ] ||
  falha "accounts: $(root_sql -e "select group_concat(host) from mysql.user where user = 'pdvlumira'")"
vende "$ESTACAO_RAIZ" na_estacao "$T/estacao.log" || falha "the restored workstation: $(cat "$T/estacao.log")"
vende "$SERVIDOR" "" "$T/servidor.log" || falha "the server's register: $(cat "$T/servidor.log")"

# 4. TLS on the server, its settings and authority taken to the workstation, which keeps its own
# server address: both sell over TLS, the workstation's log names the cipher and the verified
# name, and no account of the register's logs in in clear from the network.
no_servidor --origem '10.77.0.%' --tls --reiniciar </dev/null >"$T/saida" 2>&1 || falha "--tls: $(cat "$T/saida")"
leva_do_servidor
[ "$(cat "$ESTACAO_RAIZ/etc/pdv-lumira/sys.txt")" = 10.77.0.1 ] || falha "the workstation lost the server's address"
[ ! -e "$ESTACAO_RAIZ/etc/pdv-lumira/tls/ca.key" ] || falha "the authority's key reached the workstation"
grep -qx "Numero=2" "$ESTACAO_RAIZ/etc/pdv-lumira/pdv-lumira.conf" ||
  falha "the server's settings took the workstation's register number: $(cat "$ESTACAO_RAIZ/etc/pdv-lumira/pdv-lumira.conf")"
vende "$ESTACAO_RAIZ" na_estacao "$T/estacao.log" || falha "the workstation over TLS: $(cat "$T/estacao.log")"
grep -q "Conexão segura (TLS, .*) com o servidor de dados 10.77.0.1: certificado da autoridade da loja verificado para o nome 10.77.0.1" "$T/estacao.log" ||
  falha "no TLS line in the workstation's log: $(cat "$T/estacao.log")"
vende "$SERVIDOR" "" "$T/servidor.log" || falha "the server's register over TLS: $(cat "$T/servidor.log")"
SENHA_A=$(sed -n 's/^SenhaA=//p' "$SERVIDOR/etc/pdv-lumira/pdv-lumira.conf")
for endereco in 10.77.0.1 127.0.0.1; do
  if printf '[client]\npassword=%s\n' "$SENHA_A" >"$T/cliente.cnf" &&
     na_estacao mariadb --defaults-extra-file="$T/cliente.cnf" --skip-ssl -h 10.77.0.1 -u pdvlumira -e "select 1" >/dev/null 2>&1; then
    falha "the register's account logs in in clear from the workstation"
  fi
  mariadb --defaults-extra-file="$T/cliente.cnf" --skip-ssl -h "$endereco" -u pdvlumira -e "select 1" >/dev/null 2>&1 &&
    falha "the register's account logs in in clear from $endereco"
done
rm -f "$T/cliente.cnf"

# 4b. The owner's dashboard on the server (--painel): its account only reads and needs TLS,
# [Painel] is written, the package's unit is turned on (systemd's part played by the unit's own
# command) and the address is said; from the workstation a browser's requests over HTTPS with the
# shop's authority: the login page, the login, the day's figures; nothing without the login.
cat >"$T/liga-painel" <<SH
#!/bin/sh
# As systemctl enable --now pdv-lumira-painel: the package's unit, its command started.
UNIDADE="$SERVIDOR/lib/systemd/system/pdv-lumira-painel.service"
grep -qx 'ExecStart=/usr/sbin/pdv-lumira-painel' "\$UNIDADE" || exit 1
grep -qx 'WantedBy=multi-user.target' "\$UNIDADE" || exit 1
# Under an account of its own (nobody here), with only the credentials the unit names, copied as
# systemd does: a SetCredential= line stands in for a file that is missing.
grep -qx 'DynamicUser=yes' "\$UNIDADE" || exit 1
CREDENCIAIS=$T/credenciais
rm -rf "\$CREDENCIAIS" && mkdir -m 0700 "\$CREDENCIAIS"
sed -n 's/^SetCredential=\([^:]*\):\(.*\)/\1 \2/p' "\$UNIDADE" | while read -r nome valor; do
  printf '%s' "\$valor" >"\$CREDENCIAIS/\$nome"
done
sed -n 's/^LoadCredential=\([^:]*\):\(.*\)/\1 \2/p' "\$UNIDADE" | while read -r nome caminho; do
  case "\$caminho" in */pdv-lumira.conf|*/ca.key) exit 1 ;; esac
  if [ -f "$SERVIDOR\$caminho" ]; then cp "$SERVIDOR\$caminho" "\$CREDENCIAIS/\$nome";
  elif [ ! -f "\$CREDENCIAIS/\$nome" ]; then echo "missing credential \$caminho" >&2; exit 1; fi
done || exit 1
chown -R nobody "\$CREDENCIAIS" && chmod 0400 "\$CREDENCIAIS"/*
PDV_CONFIG_DIR="$SERVIDOR/etc/pdv-lumira" CREDENTIALS_DIRECTORY="\$CREDENCIAIS" \
  setsid setpriv --reuid=nobody --regid=nogroup --clear-groups \
  "$SERVIDOR/usr/sbin/pdv-lumira-painel" >"$T/painel.log" 2>&1 </dev/null &
echo \$! >"$T/painel.pid"
for _ in \$(seq 1 100); do grep -q "Painel da loja em" "$T/painel.log" && exit 0; sleep 0.1; done
cat "$T/painel.log" >&2
exit 1
SH
chmod +x "$T/liga-painel"
PDV_ATIVA_PAINEL=$T/liga-painel no_servidor --origem '10.77.0.%' --painel </dev/null >"$T/saida" 2>&1 ||
  falha "--painel: $(cat "$T/saida") $(cat "$T/painel.log" 2>/dev/null)"
grep -q "Conta do painel 'pdvpainel'@'localhost': só lê o banco loja, só com TLS; senha nova" "$T/saida" ||
  falha "the dashboard's account: $(cat "$T/saida")"
grep -q "Painel ligado: abra no celular, na rede da loja, .*https://10.77.0.1:8443/" "$T/saida" ||
  falha "no address said: $(cat "$T/saida")"
grep -q '^Senha=..*' "$SERVIDOR/etc/pdv-lumira/pdv-lumira.conf" || falha "no [Painel] Senha"
[ "$(stat -c %U:%a "$SERVIDOR/etc/pdv-lumira/painel.conf")" = root:600 ] &&
  grep -q '^Senha=..*' "$SERVIDOR/etc/pdv-lumira/painel.conf" &&
  ! grep -q '^SenhaA=' "$SERVIDOR/etc/pdv-lumira/painel.conf" ||
  falha "the dashboard's own settings: $(ls -l "$SERVIDOR/etc/pdv-lumira")"
[ "$(root_sql -e "show grants for 'pdvpainel'@'localhost'" | grep -c 'GRANT SELECT ON `loja`')" = 1 ] ||
  falha "grants: $(root_sql -e "show grants for 'pdvpainel'@'localhost'")"
root_sql -e "show grants for 'pdvpainel'@'localhost'" | grep -qE 'INSERT|UPDATE|DELETE|ALL' &&
  falha "the dashboard's account may write"
[ "$(root_sql -e "select ssl_type from mysql.user where user = 'pdvpainel'")" = ANY ] ||
  falha "the dashboard's account logs in without TLS"
CA_LOJA=$SERVIDOR/etc/pdv-lumira/tls/ca.pem
navega() { na_estacao curl -sS --cacert "$CA_LOJA" -o "$T/pagina" -w '%{http_code}' "$@"; }
[ "$(navega https://10.77.0.1:8443/)" = 303 ] || falha "the page answered without a login"
[ "$(navega https://10.77.0.1:8443/api/resumo)" = 401 ] || falha "the API answered without a login"
[ "$(navega https://10.77.0.1:8443/entrar)" = 200 ] && grep -q "Painel da loja" "$T/pagina" ||
  falha "no login page from the workstation"
navega -D "$T/cabecalhos" --data-urlencode usuario=GERENTE --data-urlencode senha=abc1234 \
  https://10.77.0.1:8443/entrar >/dev/null
COOKIE=$(sed -n 's/^[Ss]et-[Cc]ookie: \(painel=[0-9a-f]*\);.*/\1/p' "$T/cabecalhos")
grep -qi '^set-cookie: painel=.*; HttpOnly; SameSite=Strict; Max-Age=43200; Secure' "$T/cabecalhos" ||
  falha "the session cookie: $(cat "$T/cabecalhos")"
[ "$(navega -H "Cookie: $COOKIE" "https://10.77.0.1:8443/api/resumo?dia=$(date +%F)")" = 200 ] ||
  falha "the day's figures: $(cat "$T/pagina")"
grep -q '"vendas":[1-9]' "$T/pagina" && grep -q '"total":"[1-9][0-9]*\.[0-9][0-9]"' "$T/pagina" ||
  falha "the day's sales are missing: $(cat "$T/pagina")"
[ "$(navega -H "Cookie: $COOKIE" https://10.77.0.1:8443/)" = 200 ] && grep -q 'painel.js' "$T/pagina" ||
  falha "the page: $(cat "$T/pagina")"
na_estacao curl -sS -o /dev/null "https://10.77.0.1:8443/entrar" 2>/dev/null &&
  falha "the page was taken without the shop's authority"
kill "$(cat "$T/painel.pid")"

# 5. The server's address changes (10.77.0.3): the workstation, told the new address, refuses the
# certificate made for the old one and sells in contingency; --tls again makes a certificate for
# the new address and restarts the server, and the workstation sells over TLS again.
ip addr add 10.77.0.3/24 dev pdv-servidor
echo 10.77.0.3 >"$ESTACAO_RAIZ/etc/pdv-lumira/sys.txt"
vende "$ESTACAO_RAIZ" na_estacao "$T/estacao.log" || true
grep -q "A conexão segura (TLS) com o servidor de dados 10.77.0.3 falhou" "$T/estacao.log" ||
  falha "a certificate for another address was taken: $(cat "$T/estacao.log")"
no_servidor --origem '10.77.0.%' --tls --reiniciar </dev/null >"$T/saida" 2>&1 || falha "--tls again: $(cat "$T/saida")"
grep -q "Certificado do servidor: criado para .*IP:10.77.0.3" "$T/saida" || falha "no new certificate: $(cat "$T/saida")"
grep -q "MariaDB: reiniciado, com TLS." "$T/saida" || falha "the server kept the old certificate: $(cat "$T/saida")"
vende "$ESTACAO_RAIZ" na_estacao "$T/estacao.log" || falha "the workstation at the new address: $(cat "$T/estacao.log")"
grep -q "verificado para o nome 10.77.0.3" "$T/estacao.log" || falha "$(cat "$T/estacao.log")"
echo ok

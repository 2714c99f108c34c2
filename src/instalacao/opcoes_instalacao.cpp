/*
 * Turns the command line of pdv-lumira-banco into an OpcoesInstalacao and holds the command's help
 * text. LeOpcoes walks the arguments once and looks each one up in two tables that point at the
 * fields it sets. One table holds options that take the next argument as their value; the other
 * holds flags that are set to true. Help and unknown options end the walk by throwing. Defaults
 * come from the struct's initialisers, and the only check made here is that a value is present.
 */
#include "opcoes_instalacao.h"

#include "erro_instalacao.h"

#include <QHash>

// In this text %1 becomes the program's name and every %2 the settings folder. A '%' not followed
// by a digit, as in 192.168.0.% and the lone % of --origem, is left as it is by QString::arg.
QString UsoInstalacao(const QString& config) {
    return QStringLiteral(
               R"(Uso: %1 [opções]

Prepara o banco de dados da loja para o PDV LUMIRA (ou atualiza um banco existente) e
grava o acesso do caixa em %2/pdv-lumira.conf.

  --servidor NOME        servidor do banco (padrão: %2/sys.txt)
  --porta N              porta do servidor (padrão: Porta de pdv-lumira.conf, ou 3306)
  --banco NOME           nome do banco (padrão: %2/banco.txt)
  --admin USUARIO        conta administrativa do servidor (padrão: root pelo socket local)
  --conta NOME           conta do caixa a criar no servidor (padrão: pdvlumira)
  --origem ENDEREÇO      de onde os caixas se conectam, por exemplo 192.168.0.% (padrão:
                         localhost para um servidor local, % para um remoto)
  --nova-senha           troca a senha da conta do caixa em todas as origens (a senha nova vai
                         para pdv-lumira.conf, que todo caixa da loja precisa receber); sem ela,
                         uma senha que entra nunca é trocada
  --tomar-conta-existente
                         usa como conta do caixa uma conta que já existe no servidor sem os
                         direitos do caixa (com --nova-senha, que troca a senha dela); a de um
                         administrador, ou com direitos além dos do caixa, nunca
  --loja NOME            nome da loja (padrão: pergunta; sem terminal: MINHA LOJA)
  --desconto-maximo N    desconto máximo sem liberação, em % (padrão: 10)
  --operador LOGIN       login do primeiro operador (padrão: pergunta; sem terminal: GERENTE),
                         o gerente, que libera descontos e diferenças de caixa; numa loja que já
                         tem operadores, cria mais um, de caixa (não libera)
  --operador-libera      o operador novo de --operador também libera descontos e diferenças de
                         caixa (um supervisor; nunca o que ele mesmo fez no caixa)
  --caixa N              o número do caixa desta máquina (1 a 999), gravado em [Caixa] Numero de
                         pdv-lumira.conf (padrão: o que ele já tem; sem ele, numa máquina que não
                         é o servidor, pergunta; sem terminal: o primeiro que nenhuma máquina tem)
  --acesso-do-servidor ARQUIVO
                         (num caixa) só traz para o pdv-lumira.conf desta máquina o acesso ao
                         banco de uma cópia do pdv-lumira.conf do servidor (conta, senhas,
                         ChaveAES, Porta, CA, e o tls/ca.pem que veio ao lado dela), mantendo o
                         número do caixa e os aparelhos desta máquina; não entra no banco
  --pix-chave CHAVE      a chave PIX da loja (filial 1): CPF ou CNPJ só com dígitos, celular
                         como +55 e dígitos, e-mail, ou chave aleatória (UUID)
  --pix-nome NOME        o nome do recebedor no código PIX (até 25 letras, sem acentos)
  --pix-cidade CIDADE    a cidade do recebedor (até 15 letras, sem acentos)
  --nova-chave           para uma loja que perdeu pdv-lumira.conf (e com ele ChaveAES) sem
                         nenhuma cópia: cria uma chave nova e pede uma senha nova para cada
                         operador (sem terminal: duas linhas por operador na entrada, na ordem
                         do código). Só recupera um banco de loja que já existe, com operadores
  --demo-produtos        cadastra alguns produtos de exemplo para experimentar o caixa (recusado
                         quando a loja já tem produtos)
  --tls                  (na máquina do servidor de dados) cifra a ligação dos caixas com o banco:
                         cria a autoridade certificadora da loja em %2/tls, um certificado
                         para o servidor (seus nomes e endereços), configura o MariaDB com eles,
                         exige TLS da conta do caixa e grava CA= em pdv-lumira.conf
  --tls-nomes LISTA      outros nomes ou endereços do servidor para o certificado, separados por
                         vírgula (os caixas o chamam assim em sys.txt)
  --reiniciar            reinicia o MariaDB para ligar o TLS sem perguntar (as conexões abertas
                         caem; os caixas voltam sozinhos)
  --nos LISTA            (num cluster) os nós como os caixas os chamam em sys.txt, separados por
                         vírgula (padrão: as linhas de %2/sys.txt): --tls só exige TLS das contas
                         do caixa quando todos os nós o servem com a autoridade da loja
  --tls-no NOMES         (no nó onde --tls criou a autoridade) faz o certificado de outro nó do
                         cluster (seus nomes e endereços, separados por vírgula) numa pasta de
                         %2/tls/nos, para levar a esse nó
  --tls-instala PASTA    (em outro nó do cluster) configura o MariaDB desta máquina com a pasta
                         que --tls-no fez (e reinicia, com --reiniciar ou se o técnico disser)
  --controle-caixa S|N   liga (S) ou desliga (N) o controle do caixa da filial 1: abertura com
                         fundo de troco, sangria, suprimento e fechamento com contagem cega
  --limite-diferenca V   a diferença no fechamento (para mais ou para menos) acima da qual um
                         supervisor precisa liberar (padrão: 10,00)
  --painel               (na máquina do servidor de dados) liga o painel do dono
                         (pdv-lumira-painel): cria a conta dele no servidor, que só lê o banco
                         (com TLS, como a do caixa), grava Usuario e Senha em [Painel] de
                         pdv-lumira.conf, liga e inicia o serviço pdv-lumira-painel e diz o
                         endereço para abrir no celular (com o TLS da loja; sem ele, só nesta
                         máquina)
  --ajuda                esta ajuda

A senha da conta administrativa, quando ela pede uma, é perguntada (ou lida de PDV_ADMIN_SENHA).
A senha do primeiro operador é perguntada duas vezes (sem terminal: duas linhas na entrada).
)")
        .arg(QLatin1String(kPrograma), config);
}

OpcoesInstalacao LeOpcoes(const QStringList& argumentos) {
    OpcoesInstalacao o;
    // Values go through these pointers straight into `o`, so a repeated option keeps its last
    // value.
    const QHash<QString, QString*> comValor{
        {"--servidor", &o.servidor},
        {"--porta", &o.porta},
        {"--banco", &o.banco},
        {"--admin", &o.admin},
        {"--conta", &o.conta},
        {"--origem", &o.origem},
        {"--loja", &o.loja},
        {"--desconto-maximo", &o.descontoMaximo},
        {"--operador", &o.operador},
        {"--pix-chave", &o.pixChave},
        {"--pix-nome", &o.pixNome},
        {"--pix-cidade", &o.pixCidade},
        {"--tls-nomes", &o.tlsNomes},
        {"--controle-caixa", &o.controleCaixa},
        {"--limite-diferenca", &o.limiteDiferenca},
        {"--caixa", &o.caixa},
        {"--acesso-do-servidor", &o.acessoDoServidor},
        {"--nos", &o.nos},
        {"--tls-no", &o.tlsNo},
        {"--tls-instala", &o.tlsInstala},
    };
    // A flag given twice is still just true, and none of them can be turned off from the command
    // line.
    const QHash<QString, bool*> semValor{
        {"--nova-senha", &o.novaSenha},
        {"--nova-chave", &o.novaChave},
        {"--demo-produtos", &o.demoProdutos},
        {"--tls", &o.tls},
        {"--reiniciar", &o.reiniciar},
        {"--tomar-conta-existente", &o.tomarContaExistente},
        {"--operador-libera", &o.operadorLibera},
        {"--painel", &o.painel},
    };
    // Arguments are read left to right with no end-of-options marker. A value taken by its option
    // is never looked up as an option itself.
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& opcao = argumentos[i];
        if (QString* const destino = comValor.value(opcao)) {
            // The next argument is taken as the value whatever it is, so "--loja --tls" sets loja
            // to "--tls". Only a missing or empty value is refused, with status 1 and no usage.
            const QString valor = i + 1 < argumentos.size() ? argumentos[i + 1] : QString();
            if (valor.isEmpty()) {
                throw ErroInstalacao(
                    QStringLiteral("a opção %1 precisa de um valor (veja %2 --ajuda).")
                        .arg(opcao, QLatin1String(kPrograma)));
            }
            *destino = valor;
            // portaDada records that --porta was typed. o.porta cannot tell this by itself,
            // because confereOpcoes fills it in from pdv-lumira.conf when it is empty.
            o.portaDada = o.portaDada || opcao == QLatin1String("--porta");
            // Skips the value so that it is not read as the next option.
            ++i;
        } else if (bool* const liga = semValor.value(opcao)) {
            *liga = true;
        } else if (opcao == QLatin1String("--ajuda") || opcao == QLatin1String("--help") ||
                   opcao == QLatin1String("-h")) {
            // Help ends the walk: arguments after --ajuda are not examined, but an unknown option
            // placed before it throws first.
            throw AjudaPedida{};
        } else {
            // Exit status 2 together with ComUso marks a misuse, so the message is followed by the
            // usage.
            ErroInstalacao erro(QStringLiteral("opção desconhecida: \"%1\".").arg(opcao), 2);
            erro.ComUso = true;
            throw erro;
        }
    }
    // Returned by value. The tables' pointers into `o` are only used inside the loop above.
    return o;
}

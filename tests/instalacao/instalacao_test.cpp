// The checks pdv-lumira-banco makes of what the technician types, before anything is read or
// changed: its options, the shop's PIX key and an operator's new password.
#include "instalacao/chave_pix.h"
#include "instalacao/erro_instalacao.h"
#include "instalacao/opcoes_instalacao.h"
#include "instalacao/senha_operador.h"
#include "instalacao/servidor_da_loja.h"
#include "servidor/erro_banco.h"

#include <gtest/gtest.h>

namespace {

TEST(OpcoesInstalacao, OptionsAreReadAndMistakesRefusedWithTheirStatus) {
    // --tls and --nova-senha take no value; --origem keeps its '%' pattern as given; --loja keeps
    // accented text.
    const OpcoesInstalacao o =
        LeOpcoes({"--servidor", "192.168.0.10", "--porta", "3307", "--tls", "--origem",
                  "192.168.0.%", "--nova-senha", "--loja", "Mercado São João"});
    EXPECT_EQ(o.servidor.toStdString(), "192.168.0.10");
    EXPECT_EQ(o.porta.toStdString(), "3307");
    // portaDada records that --porta was given, and reiniciar stays false when it is not asked
    // for.
    EXPECT_TRUE(o.portaDada && o.tls && o.novaSenha && !o.reiniciar);
    EXPECT_EQ(o.origem.toStdString(), "192.168.0.%");
    EXPECT_EQ(o.loja.toStdString(), "Mercado São João");
    // With no --conta, the account falls back to the default checked here.
    EXPECT_EQ(o.conta.toStdString(), "pdvlumira");

    struct Caso {
        QStringList argumentos;
        int status;
        const char* mensagem;
        bool comUso;
    };
    // An unknown option gives status 2 and shows the usage text. A value missing at the end, or
    // given empty, gives status 1 without it.
    const Caso casos[] = {
        {{"--xyz"}, 2, "opção desconhecida: \"--xyz\".", true},
        {{"--loja"},
         1,
         "a opção --loja precisa de um valor (veja pdv-lumira-banco --ajuda).",
         false},
        {{"--banco", ""},
         1,
         "a opção --banco precisa de um valor (veja pdv-lumira-banco --ajuda).",
         false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        try {
            LeOpcoes(caso.argumentos);
            ADD_FAILURE() << "taken";
        } catch (const ErroInstalacao& e) {
            EXPECT_EQ(e.Status(), caso.status);
            EXPECT_EQ(e.Mensagem().toStdString(), caso.mensagem);
            EXPECT_EQ(e.ComUso, caso.comUso);
        }
    }
    // --ajuda raises AjudaPedida even when it follows a valid option.
    EXPECT_THROW(LeOpcoes({"--tls", "--ajuda"}), AjudaPedida);
}

TEST(ChavePix, AKeyWithATypoIsRefusedInTheTechniciansWords) {
    // An empty message means the key is accepted. A CPF of 11 equal digits is refused by its check
    // digits. A phone key is +55, the area code and nine digits, with no separators. An e-mail
    // with no domain suffix is refused. An upper-case UUID is accepted.
    const std::pair<const char*, const char*> casos[] = {
        {"52998224725", ""},
        {"52998224724", "os dígitos verificadores do CPF não conferem"},
        {"11111111111", "os dígitos verificadores do CPF não conferem"},
        {"11222333000181", ""},
        {"11222333000180", "os dígitos verificadores do CNPJ não conferem"},
        {"1234567", "um CPF tem 11 dígitos e um CNPJ 14"},
        {"+5511987654321", ""},
        {"+55 11 98765-4321",
         "um celular é +55, o DDD e os 9 dígitos do número, sem espaços "
         "(+5511987654321)"},
        {"loja@mercado.com.br", ""},
        {"loja@mercado", "o e-mail não tem a forma nome@dominio.com.br (até 77 caracteres)"},
        {"123E4567-E89B-12D3-A456-426614174000", ""},
        {"minha chave",
         "use um CPF ou CNPJ só com dígitos, um celular como +5511987654321, um "
         "e-mail ou uma chave aleatória (UUID)"},
    };
    for (const auto& [chave, problema] : casos) {
        SCOPED_TRACE(chave);
        EXPECT_EQ(ChavePix::Problema(QString::fromUtf8(chave)).toStdString(), problema);
    }
    // Normalizada lowercases e-mail and UUID keys and leaves a phone key as typed.
    EXPECT_EQ(ChavePix::Normalizada("Loja@Mercado.com.br").toStdString(), "loja@mercado.com.br");
    EXPECT_EQ(ChavePix::Normalizada("123E4567-E89B-12D3-A456-426614174000").toStdString(),
              "123e4567-e89b-12d3-a456-426614174000");
    EXPECT_EQ(ChavePix::Normalizada("+5511987654321").toStdString(), "+5511987654321");
}

TEST(SenhaOperador, OnlyAPasswordTheLoginWindowCanTypeIsTaken) {
    // An empty message means accepted. An empty pair gets the length message, and "senha2026", at
    // 9 characters, is refused by length. Uppercase, a space or a tab are each refused. A pair
    // differing only in the repeat gets its own message.
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"abc1234", "abc1234", ""},
        {"", "", "a senha deve ter de 1 a 7 caracteres (a janela de login aceita no máximo 7)."},
        {"senha2026", "senha2026",
         "a senha deve ter de 1 a 7 caracteres (a janela de login aceita no máximo 7)."},
        {"Senha20", "Senha20",
         "a senha não pode ter letras maiúsculas (a janela de login converte tudo o que se digita "
         "em minúsculas)."},
        {"abc 12", "abc 12", "a senha não pode ter espaços nem caracteres de controle."},
        {"abc\t12", "abc\t12", "a senha não pode ter espaços nem caracteres de controle."},
        {"abc1234", "abc1235", "as duas senhas digitadas são diferentes."},
    };
    for (const auto& [primeira, repetida, problema] : casos) {
        SCOPED_TRACE(primeira);
        EXPECT_EQ(SenhaOperador::Problema(QString::fromUtf8(primeira), QString::fromUtf8(repetida))
                      .toStdString(),
                  problema);
    }
}

// A refusal said in the technician's words: a TLS refusal as TLS (not as a server that does not
// answer), the administrator refused with the server's own words (not the register's, which speak
// of the register's account).
TEST(ServidorDaLoja, ARefusalIsExplainedByItsCause) {
    // Only nome and ca are set: the server name appears in every message, and the authority path
    // in the TLS one.
    ServidorDaLoja servidor;
    servidor.nome = QStringLiteral("192.168.0.10");
    servidor.ca = QStringLiteral("/etc/pdv-lumira/tls/ca.pem");
    // The code inside the ErroBanco picks the wording. 2026 gives a TLS refusal that names the
    // authority file. 2003 gives a server that does not answer. 1045, for the account given,
    // refuses that administrative account and ends with the server's own text, the third argument.
    const QString tls = servidor.ExplicaFalha(
        ErroBanco("O servidor de dados 192.168.0.10 não ofereceu conexão segura (TLS)", 2026),
        "root");
    EXPECT_TRUE(
        tls.startsWith("a ligação segura (TLS) com o servidor de dados 192.168.0.10 foi "
                       "recusada por esta máquina, que a exige com a autoridade da loja "
                       "(/etc/pdv-lumira/tls/ca.pem)"))
        << tls.toStdString();
    const QString semResposta = servidor.ExplicaFalha(ErroBanco("Sem conexão", 2003), "root");
    EXPECT_TRUE(semResposta.startsWith("o servidor de dados 192.168.0.10 não responde."))
        << semResposta.toStdString();
    const QString recusada = servidor.ExplicaFalha(
        ErroBanco("O servidor de dados recusou o usuário e a senha do caixa.", 1045,
                  "Access denied for user 'root'@'192.168.0.20' (using password: NO)"),
        "root");
    EXPECT_TRUE(
        recusada.startsWith("o servidor 192.168.0.10 recusou a conta administrativa \"root\"."))
        << recusada.toStdString();
    EXPECT_TRUE(
        recusada.endsWith("Resposta do servidor: Access denied for user "
                          "'root'@'192.168.0.20' (using password: NO)"))
        << recusada.toStdString();
}

}  // namespace

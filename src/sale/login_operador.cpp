/*
 * Checks an operator's name and password against cadusuario joined with cadperfil and fills the
 * register's session from the matching row. It then reopens the parameter query for the session's
 * branch and refuses a user whose status is "N". A static helper sets the workstation's clock from
 * the server's date and time.
 */
#include "login_operador.h"

#include "caixa.h"
#include "data/conexao.h"
#include "data/dialogos.h"
#include "data/erro_banco.h"
#include "data/texto.h"
#include "relogio_sistema.h"

LoginOperador::LoginOperador(Caixa& caixa, QString chaveAES)
    : caixa_(caixa), chaveAES_(std::move(chaveAES)), QueryLogin(caixa.conexao()) {}

// QueryLogin stays open on the last row found; Tentar reads the session fields from it.
bool LoginOperador::procura(const QString& nome, const QString& senha, bool cifrada) {
    QueryLogin.Close();
    QueryLogin.SQL = QStringList{
        "select * from cadusuario, cadperfil where cadusuario.perfil=cadperfil.codperfil "
        "and login = :login and senha = " +
        QString(cifrada ? "AES_ENCRYPT(:senha, :chave)" : ":senha")};
    QueryLogin.ParamByName("login", nome);
    QueryLogin.ParamByName("senha", senha);
    if (cifrada) {
        QueryLogin.ParamByName("chave", chaveAES_);
    }
    QueryLogin.Open();
    return !QueryLogin.IsEmpty();
}

LoginOperador::Resultado LoginOperador::Tentar(const QString& nome, const QString& senha) {
    Dialogos& dialogos = caixa_.dialogos();
    try {
        // The encrypted form is tried whatever chaveAES_ holds; only when it matches nothing is
        // the plain form run, and that reopens QueryLogin.
        if (!procura(nome, senha, true) && !procura(nome, senha, false)) {
            dialogos.Mensagem("Informação", "Senha ou login errado.", Icone::Aviso);
            return Resultado::Recusado;
        }
        SessaoOperador& sessao = caixa_.Sessao;
        sessao.NomeLogin = nome;
        sessao.CodUsuario = QueryLogin.FieldByName("codusur").AsString();
        // The branch is always "1" here, whatever the user's row holds.
        sessao.CodCaixa = SoNumeros(QueryLogin.FieldByName("codcaixa").AsString());
        sessao.CodFilial = "1";
        caixa_.Tela.lblUsuario = sessao.NomeLogin;

        // The session and the parameter query are filled before the status check, so a blocked
        // user still leaves them set.
        caixa_.qryParametros.Close();
        caixa_.qryParametros.SQL =
            QStringList{"select * from cadparametos where codfilial=" + sessao.CodFilial};
        caixa_.qryParametros.Open();

        if (QueryLogin.FieldByName("status").AsString() == "N") {
            dialogos.Mensagem("Login não autorizado",
                              "Você está cadastrado no sistema, mas, não \r"
                              "possui autorização para usá-lo neste momento. \r\r"
                              "Consulte o administrador do sistema.",
                              Icone::Erro);
            return Resultado::Bloqueado;
        }
        caixa_.Tela.lblCaixaVisivel = true;
        caixa_.Tela.lblUsuarioVisivel = true;
        caixa_.Tela.lblUsuario = sessao.NomeLogin;
        return Resultado::Aceito;
    } catch (const ErroBanco& e) {
        dialogos.Mensagem("Informação", e.Mensagem(), Icone::Erro);
        return Resultado::Recusado;
    }
}

void LoginOperador::AlteraDataHoraSistema(Caixa& caixa, RelogioSistema& relogio) {
    if (caixa.conexao().Server == "localhost") {
        return;
    }
    Query my(caixa.conexao());
    my.SQL = QStringList{"Select Current_Time,Current_date"};
    try {
        my.Open();
    } catch (const ErroBanco&) {
        return;
    }
    const QDate data = my.FieldByName("Current_date").AsDateTime().date();
    // The time must match "HH:mm:ss" exactly: "14:05:09" parses, while a value with fractional
    // seconds does not and leaves the clock alone.
    const QTime hora = QTime::fromString(my.FieldByName("Current_Time").AsString(), "HH:mm:ss");
    // Both parts must be valid; otherwise nothing is changed.
    if (data.isValid() && hora.isValid()) {
        relogio.Define(QDateTime(data, hora));
    }
}

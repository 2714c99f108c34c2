/*
 * Logs an operator in against the shop database or, when the connection is lost, against a local
 * verifier. Tentar tries the encrypted password and then the plain one, fills the session and the
 * register label, opens the branch's parameters, refuses status "N", and stores the verifier for
 * later offline logins. A connection error hands over to tentaSemServidor, which delays repeated
 * failures, checks the verifier and fills the session the same way. Online refusals erase the
 * operator's verifier. AlteraDataHoraSistema separately copies the server's clock to the
 * workstation.
 */
#include "login_operador.h"

#include "caixa.h"
#include "locais/verificador_local.h"
#include "registro/dialogos.h"
#include "relogio_sistema.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "valores/texto.h"

#include <algorithm>

int LoginOperador::EsperaAntesDaTentativa(int falhasSeguidas) {
    if (falhasSeguidas < 3) {
        return 0;
    }
    // Three failures wait 2000 ms and four wait 4000 ms. Seven give 2000 << 4 = 32000, which is
    // capped to 30000. The shift is capped at 4, so a large count cannot overflow it.
    return std::min(30000, 2000 << std::min(falhasSeguidas - 3, 4));
}

LoginOperador::LoginOperador(Caixa& caixa, QString chaveAES)
    : caixa_(caixa), chaveAES_(std::move(chaveAES)), QueryLogin(caixa.conexao()) {}

bool LoginOperador::ProcuraOperador(Query& q, const QString& nome, const QString& senha,
                                    const QString& chaveAES, bool cifrada) {
    q.Close();
    // In the encrypted form, the server's AES_ENCRYPT encrypts the typed password under the key
    // and compares the result with the stored value, so the comparison happens in the database.
    q.SQL = QStringList{
        "select * from cadusuario, cadperfil where cadusuario.perfil=cadperfil.codperfil "
        "and login = :login and senha = " +
        QString(cifrada ? "AES_ENCRYPT(:senha, :chave)" : ":senha")};
    q.ParamByName("login", nome);
    q.ParamByName("senha", senha);
    if (cifrada) {
        q.ParamByName("chave", chaveAES);
    }
    q.Open();
    // True when any row matched; that row stays current in q for the caller to read.
    return !q.IsEmpty();
}

bool LoginOperador::procura(const QString& nome, const QString& senha, bool cifrada) {
    return ProcuraOperador(QueryLogin, nome, senha, chaveAES_, cifrada);
}

LoginOperador::Resultado LoginOperador::Tentar(const QString& nome, const QString& senha) {
    Dialogos& dialogos = caixa_.dialogos();
    try {
        // The plain form is tried only when the encrypted one found nothing. QueryLogin then holds
        // the row of whichever form matched, and the code below reads it.
        if (!procura(nome, senha, true) && !procura(nome, senha, false)) {
            esqueceVerificador(nome);  // maybe a password changed online: the old one is done
            dialogos.Mensagem("Informação", "Senha ou login errado.", Icone::Aviso);
            return Resultado::Recusado;
        }
        SessaoOperador& sessao = caixa_.Sessao;
        sessao.NomeLogin = nome;
        sessao.CodUsuario = QueryLogin.FieldByName("codusur").AsString();
        sessao.CodCaixa = SoNumeros(QueryLogin.FieldByName("codcaixa").AsString());
        // The branch is always 1 here, whatever the record holds.
        sessao.CodFilial = "1";
        caixa_.Tela.lblUsuario = sessao.NomeLogin;
        // Runs after CodCaixa is taken from the record, so a machine number in the settings
        // replaces it.
        defineNumeroDoCaixa();

        // Opened before the status check, so a blocked operator's session and parameters are
        // already loaded when Bloqueado returns.
        caixa_.qryParametros.Close();
        caixa_.qryParametros.SQL =
            QStringList{"select * from cadparametos where codfilial=" + sessao.CodFilial};
        caixa_.qryParametros.Open();

        if (QueryLogin.FieldByName("status").AsString() == "N") {
            esqueceVerificador(nome);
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
        // An online login clears the offline mark that an earlier login may have set.
        caixa_.EntrouSemServidor = false;
        // Only an accepted login refreshes the verifier, and doing so also resets its failure
        // count.
        guardaVerificador(nome, senha);
        return Resultado::Aceito;
    } catch (const ErroBanco& e) {
        // Only a lost connection falls back, and only when there is a verifier and a positive day
        // limit, so setting DiasSemServidor to 0 turns the fallback off. Other database errors are
        // shown and the login is refused.
        if (e.SemConexao() && Verificador && DiasSemServidor > 0) {
            return tentaSemServidor(nome, senha);
        }
        dialogos.Mensagem("Informação", e.Mensagem(), Icone::Erro);
        return Resultado::Recusado;
    }
}

// The machine's own number when its settings give one, else the operator's record; shown as the
// register's three digits ("CAIXA: 003").
void LoginOperador::defineNumeroDoCaixa() {
    SessaoOperador& sessao = caixa_.Sessao;
    if (!caixa_.NumeroDaMaquina.trimmed().isEmpty()) {
        sessao.CodCaixa = QString::number(SoNumeros(caixa_.NumeroDaMaquina).toLongLong());
    }
    caixa_.Tela.lblCaixa = QStringLiteral("CAIXA: %1")
                               .arg(SoNumeros(sessao.CodCaixa).toLongLong(), 3, 10, QChar(u'0'));
}

// An operator the shop database has just refused logs in without it no more.
void LoginOperador::esqueceVerificador(const QString& nome) {
    if (!Verificador) {
        return;
    }
    // A failure to erase is logged, not thrown, so the refusal message that follows still shows.
    try {
        Verificador->Esquece(caixa_.conexao().Database, nome);
    } catch (const std::exception& e) {
        qWarning("Verificador local do operador %s não apagado: %s",
                 qUtf8Printable(SemControles(nome)), e.what());
    }
}

// What the next login without the server checks. A verifier that cannot be written never keeps
// the operator from selling: it is logged.
void LoginOperador::guardaVerificador(const QString& nome, const QString& senha) {
    if (!Verificador) {
        return;
    }
    try {
        // The stored password column's raw value is handed to the verifier along with the typed
        // password.
        const QVariant guardada = QueryLogin.FieldByName("senha").AsVariant();
        Verificador->Registra(
            caixa_.conexao().Database,
            {nome, caixa_.Sessao.CodUsuario, caixa_.Sessao.CodCaixa, horaDoServidor()}, senha,
            guardada.toByteArray());
        // Resets the count that sets the offline delay.
        Verificador->ZeraFalhas(nome);
    } catch (const std::exception& e) {
        qWarning("Verificador local do operador %s não gravado: %s", qUtf8Printable(nome),
                 e.what());
    }
}

// The server's clock at the login as an instant: the time the verifier trusts from now on. Its
// UTC time, so that a server kept in another zone than the till's is neither ahead nor behind.
// Null when it cannot be read: the register's own clock is no reason to trust an earlier time.
QDateTime LoginOperador::horaDoServidor() {
    try {
        Query q(caixa_.conexao());
        q.SQL = QStringList{"select utc_timestamp() agora"};
        q.Open();
        QDateTime agora = q.FieldByName("agora").AsDateTime();
        if (agora.isValid()) {
            // setTimeSpec relabels the value as UTC without shifting it, and toLocalTime then
            // converts it: 15:00 UTC on a till at UTC-3 gives 12:00.
            agora.setTimeSpec(Qt::UTC);
            return agora.toLocalTime();
        }
    } catch (const ErroBanco& e) {
        qWarning("Hora do servidor não lida no login: %s", qUtf8Printable(e.ParaLog()));
    }
    return QDateTime();
}

LoginOperador::Resultado LoginOperador::tentaSemServidor(const QString& nome,
                                                         const QString& senha) {
    Dialogos& dialogos = caixa_.dialogos();
    try {
        // The wait depends on the failures before this attempt. With no Espera set there is no
        // wait, but the attempt still runs.
        if (const int espera = EsperaAntesDaTentativa(Verificador->FalhasSeguidas(nome));
            espera > 0 && Espera) {
            Espera(espera);
        }
        VerificadorLocal::Operador operador;
        // Checked against the till's own clock and the day limit; the verifier fills operador,
        // which the later branches read.
        const auto resultado =
            Verificador->Verifica(caixa_.conexao().Database, nome, senha,
                                  QDateTime::currentDateTime(), DiasSemServidor, operador);
        // An unknown login and a wrong password look alike: nobody learns which logins exist.
        if (resultado == VerificadorLocal::Resultado::Desconhecido ||
            resultado == VerificadorLocal::Resultado::SenhaErrada) {
            // Only offline refusals are counted; online refusals erase the verifier instead.
            Verificador->ContaFalha(nome);
            qWarning("Login sem servidor recusado: login \"%s\", %d falha(s) seguida(s)",
                     qUtf8Printable(SemControles(nome)), Verificador->FalhasSeguidas(nome));
            dialogos.Mensagem("Informação",
                              QString::fromUtf8(kSemServidorErrado).arg(DiasSemServidor),
                              Icone::Aviso);
            return Resultado::Recusado;
        }
        if (resultado == VerificadorLocal::Resultado::RelogioAtrasado) {
            // The message names the later of two times: the operator's last online login and the
            // latest time the verifier has seen. That is the moment the clock must not precede.
            const QDateTime visto = std::max(operador.onlineEm, Verificador->MaisRecenteVisto());
            const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
            qWarning("Login sem servidor recusado: relógio em %s, antes de %s já visto",
                     qUtf8Printable(QDateTime::currentDateTime().toString(formato)),
                     qUtf8Printable(visto.toLocalTime().toString(formato)));
            dialogos.Mensagem("Informação",
                              QString::fromUtf8(kRelogioAtrasado)
                                  .arg(QDateTime::currentDateTime().toString(formato),
                                       visto.toLocalTime().toString(formato)),
                              Icone::Aviso);
            return Resultado::Recusado;
        }
        if (resultado == VerificadorLocal::Resultado::Antigo) {
            qWarning("Login sem servidor recusado: operador %s entrou com o servidor em %s",
                     qUtf8Printable(nome),
                     qUtf8Printable(operador.onlineEm.toString("dd/MM/yyyy HH:mm")));
            dialogos.Mensagem("Informação",
                              QString::fromUtf8(kSemServidorDesconhecido).arg(DiasSemServidor),
                              Icone::Aviso);
            return Resultado::Recusado;
        }
        // Any other result is accepted.
        Verificador->ZeraFalhas(nome);
        SessaoOperador& sessao = caixa_.Sessao;
        sessao.NomeLogin = nome;
        sessao.CodUsuario = operador.codusur;
        sessao.CodCaixa = operador.codcaixa;
        sessao.CodFilial = "1";
        defineNumeroDoCaixa();
        caixa_.qryParametros.Close();
        // Only the statement is set; the parameter query is not opened without the server.
        caixa_.qryParametros.SQL =
            QStringList{"select * from cadparametos where codfilial=" + sessao.CodFilial};
        caixa_.EntrouSemServidor = true;
        caixa_.Tela.lblCaixaVisivel = true;
        caixa_.Tela.lblUsuarioVisivel = true;
        caixa_.Tela.lblUsuario = sessao.NomeLogin;
        qWarning("Login sem servidor (contingência): operador %s, caixa %s", qUtf8Printable(nome),
                 qUtf8Printable(sessao.CodCaixa));
        return Resultado::Aceito;
    } catch (const std::exception& e) {
        dialogos.Mensagem("Informação", QString::fromUtf8(e.what()), Icone::Erro);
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
    // Uses the server's local date and time, not UTC. The time is parsed as "HH:mm:ss", and if
    // either part fails to parse the clock is left unchanged.
    const QTime hora = QTime::fromString(my.FieldByName("Current_Time").AsString(), "HH:mm:ss");
    if (data.isValid() && hora.isValid()) {
        relogio.Define(QDateTime(data, hora));
    }
}

/*
 * Checks a supervisor's login and password for a price or discount release, and writes a granted
 * release to the database. btnLiberarClick first clears the supervisor kept in the register's
 * state, waits when earlier attempts failed, then matches the password in up to three forms. It
 * refuses a blocked user, a user without permission, the operator at the till and the drawer's
 * owner. Only on success does it store the supervisor's code and login in that state.
 * GravaLiberacao reads that state to write one liberacaopreco row, and falls back to the logged-in
 * operator when no supervisor is set.
 */
#include "liberacao_preco.h"

#include "pagamento.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

namespace {

// A user whose password matches as typed: stored encrypted under the shop's key, or as plain
// text (the two forms the operator login accepts).
bool procuraUsuario(Query& q, const QString& login, const QString& senha, const QString& chave,
                    bool cifrada) {
    // The same query object is reused for each form tried, so it is closed before its SQL is
    // replaced.
    q.Close();
    q.SQL = QStringList{"select * from cadusuario where login=:login",
                        cifrada ? " and senha=AES_ENCRYPT(:senha, :chave)" : " and senha=:senha"};
    q.ParamByName("login", login);
    q.ParamByName("senha", senha);
    if (cifrada) {
        q.ParamByName("chave", chave);
    }
    q.Open();
    return !q.IsEmpty();
}

}  // namespace

bool LiberacaoPreco::btnLiberarClick(const QString& login, const QString& senha) {
    Dialogos& dialogos = caixa_.dialogos();
    // The counter is a reference into the register's state, so wrong attempts keep counting across
    // separate release windows on this register until a right password resets it.
    int& falhas = caixa_.Estado.FalhasLiberacao;
    // Clearing these first means that any refused attempt leaves no supervisor behind, so
    // GravaLiberacao then records the logged-in operator.
    caixa_.Estado.CodSupervisorLiberacao.clear();
    caixa_.Estado.LoginSupervisorLiberacao.clear();
    senhaErrada_ = false;
    outroOperador_ = false;
    // No wait happens when Espera is unset, even after many failures.
    if (const int espera = EsperaAntesDaTentativa(falhas); espera > 0 && Espera) {
        Espera(espera);
    }
    Query qrySenha(caixa_.conexao());
    const QString l = login.trimmed(), s = senha.trimmed();
    // An encrypted password was stored as the login window types it (lower case); the release
    // window types upper case.
    const bool cifrada = !caixa_.ChaveAES.isEmpty();
    // The || stops at the first form that matches, so qrySenha is left open on that user's row and
    // the FieldByName reads below see it. The plain-text comparison is always tried last, and it
    // is the only one tried when no key is set.
    const bool achou =
        (cifrada && procuraUsuario(qrySenha, l, s, caixa_.ChaveAES, true)) ||
        (cifrada && procuraUsuario(qrySenha, l, s.toLower(), caixa_.ChaveAES, true)) ||
        procuraUsuario(qrySenha, l, s, QString(), false);
    if (!achou) {
        ++falhas;
        senhaErrada_ = true;
        qWarning("Liberação de %s recusada: login \"%s\", caixa %s, %d falha(s) seguida(s)",
                 qUtf8Printable(assunto()), qUtf8Printable(SemControles(l)),
                 qUtf8Printable(caixa_.Sessao.CodCaixa), falhas);
        dialogos.Mensagem("Atenção", "Login ou Senha incorreta!", Icone::Aviso);
        return false;
    }
    // The counter resets on any matching password, even when the user is then refused as blocked,
    // unauthorised or the operator.
    falhas = 0;
    if (qrySenha.FieldByName("status").AsString() == "N") {
        dialogos.Mensagem("Atenção",
                          "Este usuário está bloqueado. Procure o administrador do sistema.",
                          Icone::Aviso);
        return false;
    }
    const QString libera = qrySenha.FieldByName("LiberaPreco").AsString();
    if (libera == "N") {
        dialogos.Mensagem("Atenção", "Este usuário não tem permissão para liberação e preços.",
                          Icone::Aviso);
        return false;
    }
    // Any value other than "S" or "N" is refused without a message.
    if (libera != "S") {
        return false;
    }
    // A release is a second person's look at what the cashier did: never the operator at the
    // till, even one who may release.
    const QString codusur = qrySenha.FieldByName("codusur").AsString();
    const bool doCaixa = codusur == caixa_.Sessao.CodUsuario;
    // Dono is compared only when it is set, so an empty code never matches a user.
    if (doCaixa || (!Dono.isEmpty() && codusur == Dono)) {
        outroOperador_ = true;
        qWarning("Liberação de %s recusada: \"%s\" é %s do caixa %s", qUtf8Printable(assunto()),
                 qUtf8Printable(SemControles(l)), doCaixa ? "o operador" : "quem abriu o turno",
                 qUtf8Printable(caixa_.Sessao.CodCaixa));
        dialogos.Mensagem("Atenção", doCaixa ? kOutroOperador : kOutroQueODono, Icone::Aviso);
        return false;
    }
    caixa_.Estado.CodSupervisorLiberacao = qrySenha.FieldByName("codusur").AsString();
    caixa_.Estado.LoginSupervisorLiberacao = qrySenha.FieldByName("login").AsString();
    qInfo("Liberação de %s por \"%s\", caixa %s", qUtf8Printable(assunto()),
          qUtf8Printable(SemControles(caixa_.Estado.LoginSupervisorLiberacao)),
          qUtf8Printable(caixa_.Sessao.CodCaixa));
    return true;
}

// The caller's subject is used as it stands when set; otherwise the sale number is read at the
// time of each log line.
QString LiberacaoPreco::assunto() const {
    return Assunto.isEmpty()
               ? QStringLiteral("desconto da venda %1").arg(caixa_.Estado.NumeroDaVenda())
               : Assunto;
}

// One row per call, with the product columns zeroed because the release covers the whole sale. The
// sale's recorded day and time are used when present; otherwise coalesce takes the server's
// current date and time.
void GravaLiberacao(Caixa& caixa, const TelaPagamento& t) {
    Query qryLiberacao(caixa.conexao());
    qryLiberacao.SQL = QStringList{"insert into liberacaopreco set",
                                   "codusuario=:codusuario",
                                   ",usuario=:usuario",
                                   ",hora=coalesce(:hora, current_time)",
                                   ",data=coalesce(:dia, current_date)",
                                   ",codprod=0",
                                   ",pvenda=0",
                                   ",pliberado=0",
                                   ",menorpreco=0",
                                   ",numped=:numped",
                                   ",qtde=0",
                                   ",vlPedido=:vlpedido",
                                   ",vlDesconto=:vldesconto",
                                   ",percDesconto=:percdesconto",
                                   ",vlEntrega=:vlentrega",
                                   ",vlLiquido=:vlliquido"};
    const EstadoCaixa& estado = caixa.Estado;
    const bool supervisor = !estado.CodSupervisorLiberacao.isEmpty();
    // The code is reduced to its digits before conversion, so a code with no digits is written as
    // 0.
    qryLiberacao.ParamByName("codusuario", SoNumeros(supervisor ? estado.CodSupervisorLiberacao
                                                                : caixa.Sessao.CodUsuario)
                                               .toLongLong());
    qryLiberacao.ParamByName("usuario",
                             supervisor ? estado.LoginSupervisorLiberacao : caixa.Sessao.NomeLogin);
    qryLiberacao.ParamByName("numped", caixa.Estado.NumeroDaVenda());
    qryLiberacao.ParamByName("dia", caixa.DiaRegistrado());
    // An invalid moment is passed as a null QTime, which makes coalesce fall back to current_time.
    qryLiberacao.ParamByName("hora", caixa.MomentoRegistrado.isValid()
                                         ? QVariant(caixa.MomentoRegistrado.time())
                                         : QVariant(QMetaType::fromType<QTime>()));
    // The fields' texts as the window shows them (two decimals, half away from zero).
    auto v = [](Dinheiro d) {
        // An amount whose formatted text cannot be read back is written as 0.
        return LerNumeroTela(FormatFloat("0.00", d.ParaDouble())).value_or(0);
    };
    qryLiberacao.ParamByName("vlpedido", v(t.edtVlPedido));
    qryLiberacao.ParamByName("vldesconto", v(t.edtVlDesc));
    qryLiberacao.ParamByName("percdesconto", v(t.edtPecDesc));
    qryLiberacao.ParamByName("vlentrega", v(t.edtVlEntrega));
    qryLiberacao.ParamByName("vlliquido", v(t.edtVlLiq));
    qryLiberacao.ExecSQL();
}

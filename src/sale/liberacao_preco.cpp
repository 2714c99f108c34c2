/*
 * Checks a supervisor's login and password against cadusuario and, when the user may release
 * prices, records the release as one liberacaopreco row carrying the sale number and the payment
 * window's amounts. The encrypted password form is tried first, and only when the register has an
 * AES key; the plain form is tried after it. A wrong password, a blocked user or a user without
 * the permission each end the attempt with false and write nothing.
 */
#include "liberacao_preco.h"

#include "caixa.h"
#include "data/dialogos.h"
#include "data/texto.h"
#include "pagamento.h"

namespace {

// A user whose password matches as typed: stored encrypted under the shop's key, or as plain
// text (the two forms the operator login accepts).
bool procuraUsuario(Query& q, const QString& login, const QString& senha, const QString& chave,
                    bool cifrada) {
    // The same query serves both lookups, so it is closed first and its SQL replaced; the second
    // call reruns it with the plain comparison.
    q.Close();
    // The encrypted form compares the stored column with AES_ENCRYPT of the typed password, so the
    // stored value is never decrypted here.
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
    Query qrySenha(caixa_.conexao());
    const QString l = login.trimmed(), s = senha.trimmed();
    // Short-circuit order: when the encrypted lookup finds a row the plain one never runs, and
    // qrySenha keeps that row; otherwise the plain lookup reopens it. The status and LiberaPreco
    // read below come from whichever lookup matched.
    const bool achou =
        (!caixa_.ChaveAES.isEmpty() && procuraUsuario(qrySenha, l, s, caixa_.ChaveAES, true)) ||
        procuraUsuario(qrySenha, l, s, QString(), false);
    if (!achou) {
        dialogos.Mensagem("Atenção", "Login ou Senha incorreta!", Icone::Aviso);
        return false;
    }
    // A matching password is not enough: status "N" refuses the user before the permission is
    // looked at.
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
    // Any LiberaPreco other than "S" or "N" (for example empty) refuses without a message.
    if (libera != "S") {
        return false;
    }
    const TelaPagamento& t = pagamento_.Tela;
    Query qryLiberacao(caixa_.conexao());
    // No product is named: codprod, the prices and qtde are written as zero, and only the sale's
    // totals are filled.
    qryLiberacao.SQL = QStringList{"insert into liberacaopreco set",
                                   "codusuario=:codusuario",
                                   ",usuario=:usuario",
                                   ",hora=current_time",
                                   ",data=current_date",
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
    qryLiberacao.ParamByName("codusuario", SoNumeros(caixa_.Sessao.CodUsuario).toLongLong());
    qryLiberacao.ParamByName("usuario", caixa_.Sessao.NomeLogin);
    qryLiberacao.ParamByName("numped", caixa_.Estado.NumeroDaVenda());
    // The fields as the window shows them (two decimals).
    auto v = [](Dinheiro d) { return d.Arredondado(2).ParaDouble(); };
    qryLiberacao.ParamByName("vlpedido", v(t.edtVlPedido));
    qryLiberacao.ParamByName("vldesconto", v(t.edtVlDesc));
    qryLiberacao.ParamByName("percdesconto", v(t.edtPecDesc));
    qryLiberacao.ParamByName("vlentrega", v(t.edtVlEntrega));
    qryLiberacao.ParamByName("vlliquido", v(t.edtVlLiq));
    // Nothing here catches a failure of the insert, so it leaves the method as an exception; true
    // is returned only after the row was written.
    qryLiberacao.ExecSQL();
    return true;
}

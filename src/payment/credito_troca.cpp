/*
 * Looks up and settles exchange credits in credcli for the payment window. AproveitamentoDeCredito
 * reads the typed code through procura and, when the credit is free, keeps its code in aceito_ and
 * puts its value on the screen. Baixa, inside the finishing's transaction, first gives back
 * credits the sale already held and then claims aceito_ with a guarded update. procura serves
 * both: it words the refusal before acceptance and explains afterwards an update that matched no
 * row.
 */
#include "credito_troca.h"

#include "pagamento.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "selling/pagamento_da_venda.h"
#include "valores/texto.h"

bool CreditoTroca::procura(qint64 codigo, QString& usado, double& valor) {
    Query qryEu(caixa_.conexao());
    // The value is read as its absolute amount, whatever sign credcli stores; only credits marked
    // SemCliente='S' are found at all.
    qryEu.SQL = QStringList{
        "select if(credcli.valor<0,credcli.valor*(-1),credcli.valor) valor,",
        " credcli.NumPedOrig, credcli.NumPedDest, credcli.DtBaixaCredito ,",
        " ifnull(cadcliente.cliente,'NÃO IDENTIFICADO') CLIENTE, credcli.CodCli", " from credcli ",
        " left join cadcliente on cadcliente.codcli=credcli.codcli", " where codcred=:codcred",
        // a used credit carries the customer of the sale that used it: it is still found, to
        // be refused as used
        " and (credcli.codcli is null or credcli.codcli=0 or credcli.DtBaixaCredito is not null)",
        " and credcli.SemCliente='S'"};
    qryEu.ParamByName("codcred", codigo);
    qryEu.Open();
    if (qryEu.IsEmpty()) {
        return false;
    }
    usado.clear();
    // A non-null settlement date marks the credit used: the text names the sale that took it, the
    // date and its customer.
    if (!qryEu.FieldByName("DtBaixaCredito").IsNull()) {
        usado = "Crédito já utilizado\r\rPEDIDO: " + qryEu.FieldByName("NumPedDest").AsString() +
                "\rAPROVEITADO EM: " + qryEu.FieldByName("DtBaixaCredito").AsString() +
                "\rCLIENTE: " + qryEu.FieldByName("CLIENTE").AsString() + "\r";
    }
    // The value is filled even for a used credit; callers go by `usado` first.
    valor = qryEu.FieldByName("valor").AsFloat();
    return true;
}

void CreditoTroca::AproveitamentoDeCredito() {
    Dialogos& dialogos = caixa_.dialogos();
    // Non-digit characters are dropped before conversion; a code with no digits becomes 0.
    const qint64 codigo = SoNumeros(pagamento_.Tela.edtCodCredito).toLongLong();
    QString usado;
    double valor = 0;
    if (!procura(codigo, usado, valor)) {
        dialogos.Mensagem("Atenção", "Crédito não encontrado", Icone::Informacao);
        return;
    }
    if (!usado.isEmpty()) {
        dialogos.Mensagem("Atenção", usado, Icone::Informacao);
        return;
    }
    // The code is remembered only after both checks; Baixa claims exactly this code.
    aceito_ = codigo;
    TelaPagamento& tela = pagamento_.Tela;
    tela.edtVlCredito = Dinheiro::DeDouble(valor);
    pagamento_.Alterado(Pagamento::Campo::VlCredito);
    // Only a warning: the credit's value stays in "VALOR CRÉDITO" even when it exceeds the order
    // less its discount.
    if (tela.edtVlCredito > tela.edtVlPedido - tela.edtVlDesc) {
        dialogos.Mensagem("Atenção", "Crédito maior que o pedido do cliente", Icone::Aviso);
    }
}

bool CreditoTroca::Baixa(qint64 numped, qint64 codcli, QString& recusa) {
    // Run on every call, before any early return, so credits an earlier finishing of this sale
    // claimed are released even when no credit is accepted now.
    DevolveCreditosDaVenda(caixa_.conexao(), numped);
    // Nothing accepted, or the value cleared on the screen: nothing to claim, and the finishing
    // goes on.
    if (aceito_ == 0 || pagamento_.Tela.edtVlCredito <= Dinheiro()) {
        return true;
    }
    Query qryComissao(caixa_.conexao());
    qryComissao.SQL = QStringList{" update credcli ",
                                  " set UsuarioBaixaCredito=:usuario",
                                  " ,CodUsuarioBaixaCredito=:codusuario",
                                  " ,DtBaixaCredito=coalesce(:dia, current_date)",
                                  " ,NumPedDest=:numped",
                                  " ,codcli=:codcli",
                                  " where CodCred=:codcred",
                                  " and dtlancamento is not null",
                                  " and DtBaixaCredito is null",
                                  " and (codcli is null or codcli=0) and SemCliente='S'"};
    qryComissao.ParamByName("usuario", caixa_.Sessao.NomeLogin);
    qryComissao.ParamByName("codusuario", SoNumeros(caixa_.Sessao.CodUsuario).toLongLong());
    qryComissao.ParamByName("numped", numped);
    qryComissao.ParamByName("codcli", codcli);
    qryComissao.ParamByName("codcred", aceito_);
    // A null day makes the update fall back to the server's current date.
    qryComissao.ParamByName("dia", caixa_.DiaRegistrado());
    // The WHERE conditions match only a credit that is still unsettled and without a customer, so
    // exactly one updated row means this call took it; zero means another sale did.
    if (qryComissao.ExecSQL() == 1) {
        return true;
    }
    QString usado;
    double valor = 0;
    // Looked up again only to word the refusal; an empty `usado` means the credit is no longer
    // found as one without customer.
    procura(aceito_, usado, valor);
    recusa = usado.isEmpty() ? QStringLiteral("Crédito não encontrado") : usado;
    return false;
}

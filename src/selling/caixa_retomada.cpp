// A register started again takes up the sale it left open: the journal's, in contingency, else
// the register's latest sale still open on the server. An opening whose reply was cut is looked up
// by its key before another sale opens, so no sale is left open behind the register.
#include "caixa.h"
#include "contingencia_do_caixa.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"
#include "vendas_do_caixa.h"

bool Caixa::RetomaVendaAberta() {
    if (RetomaVendaEmContingencia()) {
        return true;
    }
    if (EmContingencia()) {
        return false;
    }
    return retomaVendaDoServidor();
}

bool Caixa::retomaVendaDoServidor() {
    if (!VendasDoCaixa::TemTabela(conexao_)) {
        return false;
    }
    const std::optional<qint64> numped = VendasDoCaixa::UltimaAberta(
        conexao_, SoNumeros(Sessao.CodFilial).toLongLong(), SoNumeros(Sessao.CodCaixa).toLongLong(),
        vendasDoServidorNoDiario());
    if (!numped) {
        return false;
    }
    retomaVenda(*numped);
    qInfo("Venda %lld, deixada em aberto neste caixa, retomada", *numped);
    return true;
}

void Caixa::procuraVendaDeixadaAberta() {
    if (!vendaDeixadaAberta_ || EmContingencia() || Estado.CupomAberto) {
        return;
    }
    try {
        vendaDeixadaAberta_ = false;
        if (!retomaAberturaEmDuvida()) {
            retomaVendaDoServidor();
        }
    } catch (const std::exception& e) {
        vendaDeixadaAberta_ = true;  // looked for again when the server next answers
        qWarning("Venda deixada em aberto no servidor não procurada: %s", e.what());
    }
}

bool Caixa::retomaAberturaEmDuvida() {
    if (aberturaEmDuvida_.isEmpty()) {
        return false;
    }
    // A closed drawer refuses first: the key stays for the opening that comes once it is open.
    if (MotivoCaixaFechado) {
        if (const std::optional<QString> motivo = MotivoCaixaFechado()) {
            throw std::runtime_error(motivo->toStdString());
        }
    }
    const std::optional<qint64> numped =
        VendasDoCaixa::AbertaPelaChave(conexao_, aberturaEmDuvida_);
    aberturaEmDuvida_.clear();
    if (!numped) {
        return false;
    }
    retomaVenda(*numped);
    qInfo("Venda %lld, aberta por uma leitura sem resposta, retomada", *numped);
    return true;
}

void Caixa::retomaVenda(qint64 numPed) {
    Estado.CodCliVenda = 0;
    Estado.VendaFinalizada = false;
    Estado.DescontoVenda = "0";
    ReabreParametros();
    qryCliente.Close();
    qryCliente.SQL = QStringList{
        "select * from cadcliente where codcli=(select codcli from pedido where numped=" +
        QString::number(numPed) + ")"};
    Estado.NumPedAtual = QString::number(numPed);
    Estado.CupomAberto = true;
    Tela.lblMensagem = "VENDA";
    Tela.lblCOO = Estado.NumPedAtual;
    Tela.lblUnitario = Tela.lblSubTotal = "0,00";
    Tela.lblDesconto = "DESCONTO: " + FormatFloat("##,##0.00", 0);
    Itens.Abrir(Estado.NumPedAtual, Tela);
    Estado.TotalCupom = Itens.TotalCupom();
    LeContadorDeItens();
    itensIncertos_ = false;
    const std::vector<ListaItens::Item>& itens = Itens.Itens();
    Tela.lblProd = itens.empty() ? QStringLiteral("CAIXA LIVRE") : itens.back().descricao;
}

QSet<qint64> Caixa::vendasDoServidorNoDiario() {
    if (!contingencia) {
        return {};
    }
    try {
        return contingencia->Diario().VendasDoServidor();
    } catch (const std::exception& e) {
        qWarning("Diário da contingência não lido ao retomar a venda: %s", e.what());
        return {};
    }
}

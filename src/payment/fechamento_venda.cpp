#include "fechamento_venda.h"

#include "comissoes.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "selling/configuracoes.h"
#include "servidor/transacao.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

namespace {

qint64 numero(const QString& numPed) {
    return SoNumeros(numPed).toLongLong();
}

}  // namespace

void MarcaVendaFinal(Conexao& conexao, qint64 numped, Dinheiro total, Dinheiro desconto) {
    Query qryInsere(conexao);
    // The net in cents, computed here: the server's difference of two doubles is not
    // (73,96 - 11,09 would be kept as 62.86999999999999).
    const Dinheiro emCentavos = desconto.Arredondado(2);
    qryInsere.SQL = QStringList{"update pedido set vlliquido=:liquido", ",VlDesconto=:desconto",
                                ",Estatistica='S'", " where numped=:numped"};
    qryInsere.ParamByName("liquido", (total.Arredondado(2) - emCentavos).ParaSql());
    qryInsere.ParamByName("desconto", emCentavos.ParaSql());
    qryInsere.ParamByName("numped", numped);
    qryInsere.ExecSQLAdiado();
}

void FechamentoVenda::numeroDaVenda() {
    if (numero(caixa_.Estado.NumPedAtual) == 0) {
        caixa_.Estado.NumPedAtual = caixa_.Tela.lblCOO;
    }
}

// A closing whose reply was lost may have marked the sale final already: then only the receipt
// and the reset are left to do. The shop's settings the closing reads come in the same round trip.
bool FechamentoVenda::vendaJaEncerrada() {
    Query q(caixa_.conexao());
    q.SQL = QStringList{"select Estatistica from pedido where numped=:numped"};
    q.ParamByName("numped", numero(caixa_.Estado.NumPedAtual));
    LeConfiguracoes(caixa_.conexao(), SoNumeros(caixa_.Sessao.CodFilial).toLongLong(), {&q});
    return !q.IsEmpty() && q.FieldByName("Estatistica").AsString() == "S";
}

void FechamentoVenda::preparaItens() {
    const qint64 numped = numero(caixa_.Estado.NumPedAtual);
    // Worked out again from the sale's rows each time: after a cut, whether it committed or not,
    // running it once more gives the same rows. Its COMMIT travels with it.
    const auto deNovo = [] { return false; };
    EmTransacaoComChave(
        caixa_.conexao(),
        [&] {
            EspalhaDesconto(caixa_.conexao(), numped);
            if (caixa_.Estado.CodCliVenda != 0) {
                Query qryInsere(caixa_.conexao());
                qryInsere.SQL = QStringList{
                    "update pedido,pedidoitens", " set  pedidoitens.codcli= :codcli",
                    " , pedido.codcli= :codcli", " where pedido.numped= pedidoitens.numped",
                    " and pedido.numped=:numped"};
                qryInsere.ParamByName("codcli", caixa_.Estado.CodCliVenda);
                qryInsere.ParamByName("numped", numped);
                qryInsere.ExecSQLAdiado();
            }
            RecalculaComissoes(caixa_.conexao(), numped);
        },
        deNovo);
}

void FechamentoVenda::EncerrarVenda1Click() {
    caixa_.ComContingencia([this] { encerrarVenda(); });
}

void FechamentoVenda::encerrarVenda() {
    const Caixa::ComandoNaVenda comando(caixa_);
    EstadoCaixa& estado = caixa_.Estado;
    TelaVenda& tela = caixa_.Tela;
    if (!estado.CupomAberto) {
        caixa_.dialogos().Mensagem("Informação do Sistema",
                                   "É Necessário Iniciar uma Venda para Cancelar o Cupom",
                                   Icone::Informacao);
        return;
    }
    estado.VendaFinalizada = true;
    numeroDaVenda();
    const bool contingencia = caixa_.EmContingencia();
    if (!contingencia && vendaJaEncerrada()) {
        caixa_.Limpa();
        caixa_.Desabilita();
        imprimeELibera();
        return;
    }
    // A sale taken up after a restart may find the drawer closed: its money goes into a session.
    if (caixa_.MotivoCaixaFechado) {
        if (const std::optional<QString> motivo = caixa_.MotivoCaixaFechado()) {
            estado.VendaFinalizada = false;
            caixa_.dialogos().Mensagem("Atenção", *motivo, Icone::Aviso);
            return;
        }
    }
    tela.lblMensagem = "RECEBENDO PAGAMENTO";
    if (caixa_.Repinta) {
        caixa_.Repinta();
    }
    if (!contingencia) {
        preparaItens();  // in contingency the delivery does it, as here
    }

    estado.VendaFinalizada = false;
    Query qryEu(caixa_.conexao());
    ConsultaRecebeCaixa(qryEu);
    caixa_.LeConfiguracao(qryEu);
    const bool pelaJanelaDePagamento = qryEu.FieldByName("RecebeCaixa").AsString() == "S";
    if (pelaJanelaDePagamento) {
        if (caixa_.MostraDescEspecial) {
            // The payment window of a closing: its finishing makes the sale final too.
            estado.FechandoVenda = true;
            struct Fim {
                bool& f;
                ~Fim() { f = false; }
            } fim{estado.FechandoVenda};
            caixa_.MostraDescEspecial();
        }
    } else if (contingencia) {
        caixa_.dialogos().Mensagem(
            "Atenção",
            "Este caixa não recebe pagamentos: a venda fica aberta até o servidor de dados voltar.",
            Icone::Aviso);
    } else {
        estado.VendaFinalizada = true;
        // Paid elsewhere: no change here, and nothing an earlier payment window said stands.
        estado.TrocoVenda = Dinheiro();
        estado.LiquidoVenda.reset();
        if (caixa_.MostraSelecaoVendedor) {
            caixa_.MostraSelecaoVendedor();
        }
    }
    if (!estado.VendaFinalizada) {
        tela.lblMensagem = caixa_.MensagemDeEstado("VENDA");
        return;
    }
    tela.lblMensagem = "FECHANDO CUPOM";
    numeroDaVenda();
    FechaCupom(pelaJanelaDePagamento);
    imprimeELibera();
}

void FechamentoVenda::FechaCupom(bool marcadaNaFinalizacao) {
    EstadoCaixa& estado = caixa_.Estado;
    TelaVenda& tela = caixa_.Tela;
    caixa_.Aguarde();
    // The journal holds the finished sale already; the payment window's finishing marked it.
    if (!caixa_.EmContingencia() && !marcadaNaFinalizacao) {
        MarcaVendaFinal(caixa_.conexao(), numero(estado.NumPedAtual),
                        Dinheiro::DeTexto(tela.lblTotal), Dinheiro::DeTexto(estado.DescontoVenda));
    }

    caixa_.Limpa();
    caixa_.Desabilita();
    estado.CupomAberto = false;
    caixa_.Pronto();
    tela.lblMensagem = "RECEBIMENTO DO PAGAMENTO";
    caixa_.Itens.Fechar(tela);
    estado.DescontoVenda = "0";
    tela.lblMensagem = caixa_.MensagemDeEstado("CAIXA LIVRE");
    tela.lblTotal = tela.lblSubTotal = "0,00";
    tela.lblDesconto = "DESCONTO: 0,00";
}

// The sale is final in the database: a receipt that cannot be printed is reported and can be
// printed again later, and the register is free in every case.
void FechamentoVenda::imprimeELibera() {
    EstadoCaixa& estado = caixa_.Estado;
    TelaVenda& tela = caixa_.Tela;
    try {
        if (caixa_.ImprimirCupomNoFiscal) {
            caixa_.ImprimirCupomNoFiscal();
        }
    } catch (const std::exception& e) {
        qWarning("Cupom da venda %s não impresso: %s", qUtf8Printable(estado.NumPedAtual),
                 e.what());
        caixa_.dialogos().Mensagem(
            "Atenção",
            "Venda gravada, mas o cupom não foi impresso: " + QString::fromUtf8(e.what()),
            Icone::Aviso);
    }
    estado.DescontoVenda = "0";
    tela.lblDesconto = "DESCONTO: " + FormatFloat("##,##0.00", 0);
    estado.CodCliVenda = 0;
    estado.CupomAberto = false;
    tela.lblUnitario = tela.lblSubTotal = tela.lblTotal = "0,00";
    tela.lblProd = " ";
    estado.NumPedAtual = "0";
    tela.lblMensagem = caixa_.MensagemDeEstado("CAIXA LIVRE");
    caixa_.Itens.Fechar(tela);
    caixa_.VoltaSeServidorDeVolta();
}

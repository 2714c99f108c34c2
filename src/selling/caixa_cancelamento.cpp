// Cancelling items (F8, F7, "Excluir Item") and the whole sale (F2). Items and sales are
// deleted, as the back office expects, and kept in the register's own record of cancellations;
// the stock is given back; each command writes all of its rows or none.
#include "caixa.h"
#include "configuracoes.h"
#include "contingencia_do_caixa.h"
#include "pagamento_da_venda.h"
#include "registro/dialogos.h"
#include "registro_cancelamento.h"
#include "servidor/erro_banco.h"
#include "servidor/transacao.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

namespace {

// The panel of the item rung last shows what is last now, never an item just cancelled.
void mostraUltimoItem(const ListaItens& itens, TelaVenda& tela) {
    if (itens.Itens().empty()) {
        tela.lblProd = QStringLiteral(" ");
        tela.lblUnitario = tela.lblSubTotal = QStringLiteral("0,00");
        return;
    }
    const ListaItens::Item& ultimo = itens.Itens().back();
    tela.lblProd = ultimo.descricao;
    tela.lblUnitario = FormatFloat("##,##0.00", ultimo.punit);
    tela.lblSubTotal = FormatFloat("##,##0.00", ultimo.vlliq);
}

AutorCancelamento autorDe(const Caixa& caixa) {
    return {SoNumeros(caixa.Sessao.CodUsuario).toLongLong(),
            SoNumeros(caixa.Sessao.CodCaixa).toLongLong(),
            SoNumeros(caixa.Sessao.CodFilial).toLongLong(), caixa.Agora()};
}

}  // namespace

void Caixa::cancelaItem(const ListaItens::Item& item) {
    if (EmContingencia()) {
        contingencia->CancelaItem(item.coditem);
        emContingencia_.MostraItensLocais();
        mostraUltimoItem(Itens, Tela);
        return;
    }
    // The check that the sale is still open, the record, the stock given back, the row deleted
    // and the COMMIT travel in one round trip; the stock only for a row still there (an earlier
    // attempt whose reply was lost, or another window, gave it back with its delete). After a
    // cut, the row tells: gone, the cancelling is done.
    bool apagado = false;
    const bool registra = TemRegistroDeCancelamentos(conexao_);
    Query contagem(conexao_);
    EmTransacaoComChave(
        conexao_,
        [&] {
            Query q(conexao_);
            q.SQL =
                QStringList{"select coditem from pedidoitens where coditem=:coditem for update"};
            q.ParamByName("coditem", item.coditem);
            q.ExecSQLAdiado();
            ExigeVendaAberta(conexao_, Estado.NumeroDaVenda());
            if (registra) {
                RegistraItemCancelado(conexao_, Estado.NumeroDaVenda(), item.coditem,
                                      autorDe(*this));
            }
            q.Close();
            q.SQL =
                QStringList{"update cadprod set qtestoque=qtestoque+:qt", "where codprod=:codprod",
                            " and exists (select 1 from pedidoitens where coditem=:coditem)"};
            q.ParamByName("qt", TrocaVirgula(item.qt));
            q.ParamByName("codprod", item.codprod);
            q.ParamByName("coditem", item.coditem);
            q.ExecSQLAdiado();
            q.Close();
            q.SQL = QStringList{"delete from pedidoitens where coditem=:coditem"};
            q.ParamByName("coditem", item.coditem);
            q.ExecSQLAdiado();
            contagem.SQL = QStringList{"select row_count() n"};
            contagem.OpenAdiado();
            recalculaTotais();
        },
        [&] {
            Query q(conexao_);
            q.SQL = QStringList{"select count(*) n from pedidoitens where coditem=:coditem"};
            q.ParamByName("coditem", item.coditem);
            q.Open();
            return q.FieldByName("n").AsInteger() == 0;
        });
    // Unknown (its reply was cut, or it waits in a delivery's larger transaction): the list is
    // read again.
    apagado = contagem.TemCampo("n") && contagem.FieldByName("n").AsInteger() > 0;
    // The row this command deleted leaves the list; anything else, the list is read again.
    if (!apagado || !Itens.Retira(item.coditem, Tela)) {
        Soma();
    }
    mostraUltimoItem(Itens, Tela);
}

void Caixa::CancelaItem1Click() {
    ComContingencia([this] { cancelaItem1Click(); });
}

void Caixa::cancelaItem1Click() {
    const ComandoNaVenda comando(*this);
    if (!Estado.CupomAberto) {
        dialogos_.Mensagem("Informação do Sistema",
                           "É Necessário Iniciar uma Venda para Cancelar Itens", Icone::Informacao);
        return;
    }
    const auto resposta = dialogos_.Entrada("PDV Lumira", "Informe o item a ser cancelado", "");
    if (!resposta) {
        return;
    }
    if (SoNumeros(*resposta).toDouble() == 0) {
        dialogos_.Mensagem("Atenção", "Número inválido", Icone::Erro);
        Tela.FocoNoCodigo = false;
        return;
    }
    for (const ListaItens::LinhaIndice& linha : Itens.Indice()) {
        if (linha.linha == *resposta) {
            for (const ListaItens::Item& item : Itens.Itens()) {
                if (QString::number(item.coditem) == linha.coditem) {
                    cancelaItem(item);
                    return;
                }
            }
        }
    }
    dialogos_.Mensagem("Atenção", "Item não localizado", Icone::Aviso);
}

void Caixa::CancelarltimoItem1Click() {
    ComContingencia([this] { cancelarltimoItem1Click(); });
}

void Caixa::cancelarltimoItem1Click() {
    const ComandoNaVenda comando(*this);
    if (!Estado.CupomAberto) {
        dialogos_.Mensagem("Informação do Sistema",
                           "É Necessário Iniciar uma Venda para Cancelar Itens", Icone::Informacao);
        return;
    }
    if (Itens.Itens().empty()) {
        dialogos_.Mensagem("Atenção", "Não há item lançado", Icone::Aviso);
        return;
    }
    cancelaItem(Itens.Itens().back());
}

void Caixa::ExcluirItem1Click(qint64 coditem) {
    ComContingencia([this, coditem] { excluirItem1Click(coditem); });
}

void Caixa::excluirItem1Click(qint64 coditem) {
    const ComandoNaVenda comando(*this);
    if (!dialogos_.Pergunta("Atenção", "Deseja excluir esse item?", Icone::Pergunta)) {
        return;
    }
    for (const ListaItens::Item& item : Itens.Itens()) {
        if (item.coditem == coditem) {
            cancelaItem(item);
            return;
        }
    }
}

void Caixa::CancelarCupom1Click() {
    ComContingencia([this] { cancelarCupom1Click(); });
}

void Caixa::cancelarCupom1Click() {
    const ComandoNaVenda comando(*this);
    if (!Estado.CupomAberto) {
        dialogos_.Mensagem("Informação do Sistema",
                           "É Necessário Iniciar uma Venda para Cancelar o Cupom",
                           Icone::Informacao);
        return;
    }
    if (!dialogos_.Pergunta("Atenção", "Deseja Cancelar a Venda?", Icone::Pergunta)) {
        return;
    }
    Desabilita();
    if (EmContingencia()) {
        contingencia->CancelaVenda();
        limpaVendaCancelada();
        VoltaSeServidorDeVolta();
        return;
    }
    Tela.lblCOO = FormatFloat("0000000000", Estado.NumPedAtual.toDouble());
    const bool registra = TemRegistroDeCancelamentos(conexao_);
    EmTransacao(conexao_, [&] {
        Query itens(conexao_);  // read with the lock, in the same round trip
        itens.SQL = QStringList{"select * from pedidoitens where numped=:numped"};
        itens.ParamByName("numped", Estado.NumPedAtual);
        switch (TravaVenda(conexao_, Estado.NumeroDaVenda(), {&itens})) {
            case SituacaoVenda::Encerrada:
                throw ErroBanco(QString::fromUtf8(kVendaEncerrada));
            case SituacaoVenda::Inexistente:
                return;  // cancelled already: an earlier attempt whose reply was lost
            case SituacaoVenda::Aberta:
                break;
        }
        if (registra) {
            RegistraVendaCancelada(conexao_, Estado.NumeroDaVenda(), autorDe(*this));
        }
        Query q(conexao_);
        q.SQL = QStringList{"update cadprod set quota =quota+:qt", ",qtestoque =qtestoque+:qt",
                            " where codprod=:codprod"};
        for (itens.First(); !itens.Eof(); itens.Next()) {
            q.ParamByName("qt", TrocaVirgula(itens.FieldByName("qt").AsString()));
            q.ParamByName("codprod", itens.FieldByName("codprod").AsString());
            q.ExecSQLAdiado();
        }
        // What an earlier finishing (F6) wrote goes with the sale: its unsettled receivables,
        // its payment rows, and the credits it took are free again.
        DevolveCreditosDaVenda(conexao_, Estado.NumeroDaVenda());
        ApagaPagamentoDaVenda(conexao_, Estado.NumeroDaVenda());
        for (const char* tabela : {"pedido", "pedidoitens"}) {
            Query apaga(conexao_);
            apaga.SQL = QStringList{QString("delete from %1 where numped=:numped").arg(tabela)};
            apaga.ParamByName("numped", Estado.NumeroDaVenda());
            apaga.ExecSQLAdiado();
        }
    });
    limpaVendaCancelada();
}

void Caixa::limpaVendaCancelada() {
    Estado.CupomAberto = false;
    Estado.VendaFinalizada = false;  // a payment taken before (F6) went with the sale
    Estado.ContadorItens = 0;
    Tela.lblUnitario = Tela.lblSubTotal = Tela.lblTotal = "0,00";
    Tela.lblProd = " ";
    Itens.Fechar(Tela);
    Desabilita();
    Pronto();
    repinta();  // the screens, the customer's too, free before the cashier reads the message
    dialogos_.Mensagem("Atenção", "Venda cancelada com sucesso", Icone::Informacao);
}

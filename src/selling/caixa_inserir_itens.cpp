// Adding the found product to the open sale (InserirItens).
#include "caixa.h"
#include "configuracoes.h"
#include "contingencia_do_caixa.h"
#include "registro/dialogos.h"
#include "servidor/comando_feito.h"
#include "servidor/erro_banco.h"
#include "servidor/transacao.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

// The sale's net total (the items less the sale's discount) into vltotal and vlliquido, in cents
// (a sum of doubles is not); with no item left the total reads as nothing and both become 0. It
// travels with the transaction's next statement.
void Caixa::recalculaTotais() {
    static const QString kTotal = QStringLiteral(
        "round(coalesce((select sum(pedidoitens.vlliq) from pedidoitens"
        " where pedidoitens.numped = pedido.numped) - pedido.vldesconto, 0), 2)");
    Query atualiza(conexao_);
    atualiza.SQL = QStringList{"update pedido set vltotal = " + kTotal + ",",
                               " vlliquido = " + kTotal, " where numped=:numped"};
    atualiza.ParamByName("numped", Estado.NumPedAtual);
    atualiza.ExecSQLAdiado();
}

// The item's key is its place in the sale: its row is there or not.
bool Caixa::itemGravado(int numitem) {
    Query q(conexao_);
    q.SQL = QStringList{"select count(*) n from pedidoitens where numped=:numped",
                        " and numitem=:numitem"};
    q.ParamByName("numped", Estado.NumeroDaVenda());
    q.ParamByName("numitem", numitem);
    q.Open();
    return q.FieldByName("n").AsInteger() > 0;
}

void Caixa::InserirItens() {
    if (Tela.Edit1 == "0" || Tela.Edit1.isEmpty()) {
        dialogos_.Mensagem("Atenção", "Não há item selecionado", Icone::Aviso);
        return;
    }
    if (Tela.lblUnitario.isEmpty() || SoNumeros(Tela.lblUnitario).toDouble() == 0) {
        dialogos_.Mensagem("Atenção", "Produto sem preço de venda", Icone::Aviso);
        return;
    }
    if (!qryProduto.Active() || qryProduto.IsEmpty()) {
        dialogos_.Mensagem("Atenção", "Não há item selecionado", Icone::Aviso);
        return;
    }
    const auto quantidade = LerNumeroTela(RetiraPonto(Tela.EditNum15));
    if (!quantidade) {
        dialogos_.Mensagem("Atenção", "'" + Tela.EditNum15 + "' não é um valor numérico válido",
                           Icone::Erro);
        return;
    }
    if (*quantidade == 0) {
        Tela.EditNum15 = "1";
        return;
    }
    const double preco = LerNumeroTela(RetiraPonto(Tela.lblUnitario)).value_or(0);
    if (!QuantidadeValida(*quantidade)) {
        dialogos_.Mensagem("Atenção", MensagemQuantidade(), Icone::Erro);
        Tela.EditNum15 = "1";
        return;
    }
    if (!PrecoValido(preco)) {
        dialogos_.Mensagem("Atenção", MensagemPreco(), Icone::Erro);
        return;
    }
    // The item's amount in cents, as the list, the receipt and the sale's total show it.
    const Dinheiro valorDoItem =
        Dinheiro::DeDouble(preco).VezesEmCentavos(Dinheiro::DeDouble(*quantidade));
    Tela.lblSubTotal = FormatFloat("##,##0.00", valorDoItem.ParaDouble());
    Estado.DescontoVenda = "0";
    Estado.CodVendedorVenda = "0";
    const QString P = TrocaVirgula(RetiraPonto(Tela.lblUnitario));
    const QString Q = TrocaVirgula(RetiraPonto(Tela.EditNum15));
    const QString codprod = qryProduto.FieldByName("codprod").AsString();
    if (EmContingencia()) {
        contingencia->AcrescentaItem(
            codprod.toLongLong(), qryProduto.FieldByName("descricao").AsString(),
            qryProduto.FieldByName("und").AsString(), FloatToStr(*quantidade), preco);
        LimpaMenor();
        emContingencia_.MostraItensLocais();
        return;
    }

    ItemAGravar item;
    item.codprod = QStringLiteral(":codprod");
    item.preco = QStringLiteral("cast(:p as decimal(65,30))");
    item.valor = QStringLiteral(":vlliq");
    item.quantidade = Q;
    item.parametros = {{"codprod", codprod}, {"p", P}, {"vlliq", valorDoItem.ParaSql()}};
    gravaItem(item);
}

// Stock, item and totals together: a failure leaves none of them written. The lock, the writes,
// the check that the sale is still open, the read of the new row for the list and the COMMIT
// travel in one round trip (the customer, when not read yet, with them); after a cut, the item's
// row tells whether it was written. False when the item's product was not found (nothing
// written).
bool Caixa::gravaItem(const ItemAGravar& item) {
    const int contadorAnterior = Estado.ContadorItens;
    Query novo(conexao_);
    bool gravadoAntesDoCorte = false;
    // This scan's key, written with the item: after a cut, the item is there if the key is.
    const bool comChave = TemComandosFeitos(conexao_);
    const QString chave = ComandoFeito::NovaChave();
    // Within a larger transaction (a sale delivered after an outage) nothing is sent until it
    // needs an answer: the new row is read at once, as the list needs it.
    const bool dentroDeOutra = conexao_.EmTransacao();
    try {
        EmTransacaoComChave(
            conexao_,
            [&] {
                for (Query* comando : item.comandosAntes) {
                    comando->ExecSQLAdiado();
                }
                for (Query* leitura : item.leiturasAntes) {
                    leitura->OpenAdiado();
                }
                Query trava(conexao_);  // the sale's row locked; the server checks it below
                ConsultaTrava(trava, Estado.NumeroDaVenda());
                trava.ExecSQLAdiado();
                // The item is the sale's customer's: the one read, or the sale's own row's.
                const bool clienteLido = qryCliente.Active() && !qryCliente.IsEmpty();
                if (!qryCliente.Active()) {
                    qryCliente.OpenAdiado();
                }
                Estado.ContadorItens = contadorAnterior + 1;
                Query q(conexao_);
                q.SQL = QStringList{" update cadprod set quota=quota-:q", ",qtestoque=qtestoque-:q",
                                    " where codprod=" + item.codprod};
                q.ParamByName("q", item.quantidade);
                // Price and quantity as decimals, as the register writes them; vlliq is the
                // item's amount in cents.
                Query insere(conexao_);
                insere.SQL = QStringList{
                    "insert into pedidoitens "
                    "(estatistica,numped,codcli,codprod,punit,vlliq,dtpedido,qt,numitem,codfunc)",
                    " select 'S',:numped,",
                    " coalesce(:codcli,(select codcli from pedido where numped=:numped)),",
                    " " + item.codprod + "," + item.preco + "," + item.valor + ",",
                    " coalesce(:dia,current_date),cast(:q as decimal(65,30)),:numitem,00000000000",
                    " from dual" + (item.seExistir.isEmpty()
                                        ? QString()
                                        : " where " + item.seExistir + " is not null")};
                insere.ParamByName("numped", Estado.NumPedAtual);
                insere.ParamByName(
                    "codcli", clienteLido
                                  ? QVariant(SoNumeros(qryCliente.FieldByName("codcli").AsString()))
                                  : QVariant(QMetaType::fromType<QString>()));
                insere.ParamByName("q", item.quantidade);
                insere.ParamByName("numitem", Estado.ContadorItens);
                insere.ParamByName("dia", DiaRegistrado());
                for (auto it = item.parametros.cbegin(); it != item.parametros.cend(); ++it) {
                    q.ParamByName(it.key(), it.value());
                    insere.ParamByName(it.key(), it.value());
                }
                q.ExecSQLAdiado();
                insere.ExecSQLAdiado();
                if (comChave) {
                    ComandoFeito::Registra(conexao_, chave, QStringLiteral("item"), {},
                                           item.seExistir);
                }

                ReabreParametros();
                recalculaTotais();
                ExigeVendaAberta(conexao_, Estado.NumeroDaVenda());
                Itens.LeituraDoItem(novo, Estado.ContadorItens);
                if (dentroDeOutra) {
                    novo.Open();
                } else {
                    novo.OpenAdiado();
                }
            },
            [&] {
                gravadoAntesDoCorte = comChave ? ComandoFeito::Existe(conexao_, chave)
                                               : itemGravado(contadorAnterior + 1);
                return gravadoAntesDoCorte;
            });
    } catch (...) {
        Estado.ContadorItens = contadorAnterior;
        qryCliente.Close();
        throw;
    }
    if (qryCliente.IsEmpty()) {  // the customer the sale names, read on its own
        Query venda(conexao_);
        venda.SQL = QStringList{"select codcli from pedido where numped=:numped"};
        venda.ParamByName("numped", Estado.NumPedAtual);
        venda.Open();
        qryCliente.Close();
        qryCliente.SQL = QStringList{"select * from cadcliente where codcli=" +
                                     SoNumeros(venda.FieldByName("codcli").AsString())};
        qryCliente.Open();
    }
    if (novo.IsEmpty()) {
        if (!gravadoAntesDoCorte) {  // nothing written: no product to write the item of
            Estado.ContadorItens = contadorAnterior;
            return false;
        }
        // Written, but its reply was cut: the list is read again whole (its row is not known
        // by its number alone, which another window of the sale may have used).
        LimpaMenor();
        Soma();
        return true;
    }
    LimpaMenor();
    if (!Itens.Acrescenta(novo, Tela)) {
        Soma();
    }
    Estado.TotalCupom = Itens.TotalCupom();
    return true;
}

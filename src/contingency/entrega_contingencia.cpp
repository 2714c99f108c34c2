#include "entrega_contingencia.h"

#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "payment/pagamento_registrado.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "servidor/erro_banco.h"
#include "servidor/transacao.h"
#include "valores/formato_numero.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <map>
#include <set>

namespace {

// The cashier of a delivery: answers Yes as the cashier did at the till, and takes any message
// but a success as the refusal of the sale.
struct DialogosDaEntrega : Dialogos {
    QString recusa;
    void Mensagem(const QString&, const QString& texto, Icone) override {
        if (recusa.isEmpty() && texto != QLatin1String("Venda cancelada com sucesso")) {
            recusa = texto;
        }
    }
    bool Pergunta(const QString&, const QString&, Icone) override { return true; }
    std::optional<QString> Entrada(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

struct Recusada {
    QString motivo;
};

constexpr int kChaveRepetida = 1062;

// A journal moment as the shop database's datetime(3) takes it.
QString momento(const QDateTime& quando) {
    return quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The key a sale is delivered under: the journal's, or the one a supervisor gave a held sale
// sent again as a new one.
QString chaveDoDiario(const DiarioLocal& diario, const DiarioLocal::Venda& venda) {
    return venda.chaveEntrega.isEmpty() ? diario.Chave() : venda.chaveEntrega;
}

// What the journal holds of a sale, in the order it was done: each command with when and by whom
// it was done, so that a sale continued again from a restored backup with the same items is
// never taken for the one delivered before it. (Keys written before the times were part of it
// hold another fingerprint: they are conflicts for a person to look at, never deliveries.)
QString digitalDe(const QList<DiarioLocal::Comando>& comandos) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const DiarioLocal::Comando& c : comandos) {
        for (const QString& parte :
             {c.tipo, QString::fromUtf8(QJsonDocument(c.dados).toJson(QJsonDocument::Compact)),
              c.feitoEm.toUTC().toString(Qt::ISODateWithMs), c.autor.codusur, c.autor.login,
              c.autor.codcaixa}) {
            hash.addData(parte.toUtf8());
            hash.addData(QByteArrayView("\n"));
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Rings an item up as the till did: the product, the quantity and the price charged there.
void lancaItem(Caixa& caixa, const QJsonObject& item) {
    caixa.qryProduto.Carrega(
        {"codprod", "descricao", "und"},
        {{item["codprod"].toInteger(), item["descricao"].toString(), item["und"].toString()}});
    caixa.Tela.Edit1 = QString::number(item["codprod"].toInteger());
    caixa.Tela.EditNum15 = item["qt"].toString();
    caixa.Tela.lblUnitario = FormatFloat("##,##0.00", item["punit"].toDouble());
    caixa.InserirItens();
}

}  // namespace

EntregaContingencia::EntregaContingencia(Conexao& conexao, DiarioLocal& diario,
                                         SessaoOperador sessao)
    : conexao_(conexao), diario_(diario), sessao_(std::move(sessao)) {}

EntregaContingencia::Resultado EntregaContingencia::EntregaPendentes() {
    Resultado resultado;
    if (diario_.DeOutraMaquina()) {
        resultado.outraMaquina = true;  // a person decides first (DiarioLocal::Adota)
        return resultado;
    }
    for (const DiarioLocal::Venda& venda : diario_.Pendentes()) {
        entrega(venda, resultado);
    }
    return resultado;
}

bool EntregaContingencia::entrega(const DiarioLocal::Venda& venda, Resultado& resultado) {
    const Comandos comandos = diario_.Comandos(venda.local);
    const QString digital = digitalDe(comandos);
    qint64 numped = 0;
    QString recusa;
    QStringList avisos;
    try {
        EmTransacao(conexao_, [&] {
            numped = 0;
            recusa.clear();
            // The key first: another process delivering the same sale waits here until this
            // one commits, and then finds the sale delivered.
            if (const auto feita = chaveRegistrada(venda, comandos, digital)) {
                numped = *feita;
                return;  // delivered before (a COMMIT whose reply was lost, another process)
            }
            numped = refaz(venda, comandos, recusa);
            if (!recusa.isEmpty()) {
                throw Recusada{recusa};
            }
            // Sold while nobody could see the stock: below zero is allowed, and logged.
            avisos.clear();
            Query estoque(conexao_);
            estoque.SQL = QStringList{
                "select distinct cadprod.codprod, cadprod.descricao, cadprod.qtestoque",
                " from pedidoitens join cadprod on cadprod.codprod = pedidoitens.codprod",
                " where pedidoitens.numped=:numped and cadprod.qtestoque < 0"};
            estoque.ParamByName("numped", numped);
            estoque.Open();
            for (estoque.First(); !estoque.Eof(); estoque.Next()) {
                avisos << QStringLiteral("%1 (pedido %2): estoque de %3 %4 ficou em %5")
                              .arg(venda.Provisorio())
                              .arg(numped)
                              .arg(estoque.FieldByName("codprod").AsString(),
                                   estoque.FieldByName("descricao").AsString(),
                                   estoque.FieldByName("qtestoque").AsString());
            }
            Query marca(conexao_);
            marca.SQL = QStringList{"update entregacontingencia set numped=:numped",
                                    " where diario=:diario and venda_local=:local",
                                    " and aberta_em=:aberta"};
            marca.ParamByName("numped", numped);
            marca.ParamByName("diario", chaveDoDiario(diario_, venda));
            marca.ParamByName("local", venda.local);
            marca.ParamByName("aberta", momento(venda.abertaEm));
            marca.ExecSQL();
        });
    } catch (const Recusada& r) {
        return recusaVenda(venda, r.motivo, resultado);
    } catch (const ErroBanco& e) {
        if (e.SemConexao()) {
            throw;  // an outage stops the round; the sale waits for the next
        }
        return recusaVenda(venda, e.Mensagem(), resultado);
    } catch (const std::exception& e) {
        return recusaVenda(venda, QString::fromUtf8(e.what()), resultado);
    }
    diario_.MarcaEntregue(venda.local, numped);
    qInfo("Venda em contingência %s entregue ao servidor como pedido %lld",
          qUtf8Printable(venda.Provisorio()), numped);
    ++resultado.entregues;
    for (const QString& aviso : avisos) {
        qWarning("Venda em contingência entregue com estoque negativo: %s", qUtf8Printable(aviso));
    }
    resultado.avisos << avisos;
    return true;
}

// The delivery key of a sale: the journal's key, its local number and when it was opened, with a
// fingerprint of its commands. The real number when the sale was delivered before; nothing when
// the key is new (now written, inside the delivery's transaction). The same key with another
// fingerprint is another sale under a number already used (a journal restored mid-sale): it is
// refused, never counted as delivered.
std::optional<qint64> EntregaContingencia::chaveRegistrada(const DiarioLocal::Venda& venda,
                                                           const Comandos& comandos,
                                                           const QString& digital) {
    // After the insert met the key of another process's delivery, the read must see what that
    // process committed, not the transaction's first snapshot: a locking read.
    auto procura = [&](bool lendoOUltimo) -> std::optional<qint64> {
        Query feita(conexao_);
        // A key written before the opening time was part of it names the sale alone.
        feita.SQL = QStringList{"select numped, digital from entregacontingencia",
                                " where diario=:diario and venda_local=:local",
                                " and (aberta_em=:aberta or aberta_em is null)"};
        if (lendoOUltimo) {
            feita.SQL << QStringLiteral(" lock in share mode");
        }
        feita.ParamByName("diario", chaveDoDiario(diario_, venda));
        feita.ParamByName("local", venda.local);
        feita.ParamByName("aberta", momento(venda.abertaEm));
        feita.Open();
        if (feita.IsEmpty()) {
            return std::nullopt;
        }
        const QString outra = feita.FieldByName("digital").AsString();
        const qint64 numped = feita.FieldByName("numped").AsInteger();
        // A key without a fingerprint (the earliest layout) names a sale by its local number
        // alone: only the sale it delivered, looked at, can say it was this one.
        const bool estaVenda =
            outra.isEmpty() ? entregueNoPedido(comandos, numped) : outra == digital;
        if (!estaVenda) {
            throw Recusada{QStringLiteral("conflito: o pedido %1 já foi entregue com este número "
                                          "provisório e não é esta venda (diário restaurado ou "
                                          "copiado?); confira antes de enviar")
                               .arg(numped)};
        }
        return numped;
    };
    if (const auto feita = procura(false)) {
        return feita;
    }
    Query chave(conexao_);
    chave.SQL = QStringList{
        "insert into entregacontingencia (diario, venda_local, aberta_em, digital, provisorio,",
        " codcaixa, entregue_em)",
        " values (:diario, :local, :aberta, :digital, :provisorio, :caixa, now())"};
    chave.ParamByName("diario", chaveDoDiario(diario_, venda));
    chave.ParamByName("local", venda.local);
    chave.ParamByName("aberta", momento(venda.abertaEm));
    chave.ParamByName("digital", digital);
    chave.ParamByName("provisorio", venda.Provisorio());
    chave.ParamByName(
        "caixa",
        SoNumeros(venda.codcaixa.isEmpty() ? sessao_.CodCaixa : venda.codcaixa).toLongLong());
    try {
        chave.ExecSQL();
    } catch (const ErroBanco& e) {
        if (e.Codigo() != kChaveRepetida) {
            throw;
        }
        return procura(true);  // another process has just delivered it
    }
    return std::nullopt;
}

// A sale the shop database refused waits with its reason, and the next ones go on. The reason is
// logged when it is new, not at every round that tries the sale again.
bool EntregaContingencia::recusaVenda(const DiarioLocal::Venda& venda, const QString& motivo,
                                      Resultado& resultado) {
    if (motivo != venda.erro) {
        qWarning("Venda em contingência %s recusada pelo servidor: %s",
                 qUtf8Printable(venda.Provisorio()), qUtf8Printable(ErroBanco::SemValores(motivo)));
        diario_.MarcaErro(venda.local, motivo);
    }
    resultado.recusas << QStringLiteral("%1: %2").arg(venda.Provisorio(), motivo);
    return false;
}

// Whether the database's rows of `numped` hold the items the till's list ended with: the same
// products in the same quantities.
bool EntregaContingencia::itensConferem(const Comandos& comandos, qint64 numped) {
    std::map<qint64, std::pair<qint64, double>> lista;  // the till's list: item -> product, qt
    auto quantidade = [](const QJsonValue& qt) {
        return qt.toString().replace(',', '.').toDouble();
    };
    for (const DiarioLocal::Comando& c : comandos) {
        if (c.tipo == QLatin1String("abre")) {
            for (const QJsonValue& v : c.dados["itens"].toArray()) {
                const QJsonObject item = v.toObject();
                lista[item["coditem"].toInteger()] = {item["codprod"].toInteger(),
                                                      quantidade(item["qt"])};
            }
        } else if (c.tipo == QLatin1String("item")) {
            lista[c.dados["coditem"].toInteger()] = {c.dados["codprod"].toInteger(),
                                                     quantidade(c.dados["qt"])};
        } else if (c.tipo == QLatin1String("cancela_item")) {
            lista.erase(c.dados["coditem"].toInteger());
        }
    }
    std::multiset<std::pair<qint64, qint64>> cobrado, gravado;  // product, qt in 1/10000
    for (const auto& [coditem, item] : lista) {
        cobrado.insert({item.first, Dinheiro::DeDouble(item.second).Unidades()});
    }
    Query itens(conexao_);
    itens.SQL = QStringList{"select codprod, qt from pedidoitens where numped=:numped"};
    itens.ParamByName("numped", numped);
    itens.Open();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        gravado.insert({itens.FieldByName("codprod").AsInteger(),
                        Dinheiro::DeDouble(itens.FieldByName("qt").AsFloat()).Unidades()});
    }
    return cobrado == gravado;
}

// Whether the end the journal gives a sale begun online is the one the database already has:
// cancelled there and cancelled here, or final there with the very items the till charged.
bool EntregaContingencia::jaFeitaNoServidor(const Comandos& comandos, qint64 numped,
                                            Caixa::SituacaoVenda situacao) {
    const QString fim = comandos.isEmpty() ? QString() : comandos.last().tipo;
    if (situacao == Caixa::SituacaoVenda::Inexistente) {
        return fim == QLatin1String("cancela_venda");
    }
    return fim == QLatin1String("fecha") && itensConferem(comandos, numped);
}

// A delivery key of the earliest layout names the sale `numped`: it was this journal's sale only
// when that sale ended as this one did, on the day this one was opened (or is the very sale this
// one went on with), with its items.
bool EntregaContingencia::entregueNoPedido(const Comandos& comandos, qint64 numped) {
    if (comandos.isEmpty()) {
        return false;
    }
    Query pedido(conexao_);
    pedido.SQL = QStringList{"select Estatistica, dtpedido from pedido where numped=:numped"};
    pedido.ParamByName("numped", numped);
    pedido.Open();
    const QString fim = comandos.last().tipo;
    if (pedido.IsEmpty()) {
        return fim == QLatin1String("cancela_venda");
    }
    const DiarioLocal::Comando& abertura = comandos.first();
    const bool mesmaVenda =
        abertura.dados["numped"].toInteger() == numped ||
        pedido.FieldByName("dtpedido").AsVariant().toDate() == abertura.feitoEm.date();
    return fim == QLatin1String("fecha") && pedido.FieldByName("Estatistica").AsString() == "S" &&
           mesmaVenda && itensConferem(comandos, numped);
}

// The sale's commands again, on the shop database, inside the delivery's transaction.
qint64 EntregaContingencia::refaz(const DiarioLocal::Venda& venda, const Comandos& comandos,
                                  QString& recusa) {
    DialogosDaEntrega dialogos;
    Caixa caixa(conexao_, dialogos);
    caixa.Sessao = sessao_;
    caixa.qryParametros.SQL =
        QStringList{"select * from cadparametos where codfilial=" + SoNumeros(sessao_.CodFilial)};
    QJsonObject pagamento;
    caixa.MostraDescEspecial = [&] {
        Pagamento p(dialogos);
        FinalizacaoVenda finalizacao(caixa, p);
        p.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
        EntradaFinalizacao entrada;
        RestauraPagamento(pagamento, p, entrada);
        if (!finalizacao.btnFinalizarClick(entrada)) {
            caixa.Estado.VendaFinalizada = false;
        }
    };
    std::map<qint64, qint64> itens;  // the list's number at the till -> the item's here
    // An item rung as at the till; false (the sale refused) when it did not reach the list.
    auto lanca = [&](qint64 coditem, const QJsonObject& item) {
        const size_t antes = caixa.Itens.Itens().size();
        lancaItem(caixa, item);
        if (dialogos.recusa.isEmpty() && caixa.Itens.Itens().size() != antes + 1) {
            dialogos.recusa = QStringLiteral("o produto %1 não entrou na venda (fora do cadastro?)")
                                  .arg(item["codprod"].toInteger());
        }
        if (!dialogos.recusa.isEmpty()) {
            return false;
        }
        itens[coditem] = caixa.Itens.Itens().back().coditem;
        return true;
    };
    qint64 numped = 0;
    QString fim;  // the command that ended the sale
    for (const DiarioLocal::Comando& c : comandos) {
        if (!fim.isEmpty()) {
            // A journal written before its steps were one transaction may repeat the end (the
            // sale came back open and was closed again): the sale ended with the first.
            if (c.tipo != fim) {
                recusa = QStringLiteral("o diário tem comandos depois do fim da venda");
                return numped;
            }
            continue;
        }
        // Booked when, by whom and on which register the till did it.
        caixa.MomentoRegistrado = c.feitoEm;
        if (!c.autor.codusur.isEmpty()) {
            caixa.Sessao.CodUsuario = c.autor.codusur;
            caixa.Sessao.NomeLogin = c.autor.login;
            caixa.Sessao.CodCaixa = c.autor.codcaixa;
        }
        if (c.tipo == QLatin1String("abre")) {
            numped = c.dados["numped"].toInteger();
            if (numped == 0 || !venda.chaveEntrega.isEmpty()) {
                caixa.AbrirCupom1Click();
                numped = caixa.Estado.NumeroDaVenda();
                // A sale begun online that a supervisor sends as a new one: the items its list
                // showed are rung up again in the new sale.
                for (const QJsonValue& v : c.dados["itens"].toArray()) {
                    if (!lanca(v.toObject()["coditem"].toInteger(), v.toObject())) {
                        break;
                    }
                }
            } else {
                // The sale the outage interrupted goes on from what its list showed: an item
                // that landed behind the list is taken out, one the list showed is kept.
                const Caixa::SituacaoVenda situacao = Caixa::TravaVenda(conexao_, numped);
                if (situacao != Caixa::SituacaoVenda::Aberta) {
                    // The outage may have cut the reply of the very command that ended it (a
                    // closing or a cancelling whose COMMIT was done): then it is done already.
                    if (!jaFeitaNoServidor(comandos, numped, situacao)) {
                        recusa = QStringLiteral("a venda %1 foi encerrada ou cancelada no servidor")
                                     .arg(numped);
                    }
                    return numped;
                }
                caixa.Estado.NumPedAtual = QString::number(numped);
                caixa.Estado.CupomAberto = true;
                caixa.qryCliente.SQL = QStringList{
                    "select * from cadcliente where codcli=(select codcli from pedido where "
                    "numped=" +
                    caixa.Estado.NumPedAtual + ")"};
                caixa.Tela.lblCOO = caixa.Estado.NumPedAtual;
                caixa.Itens.Abrir(caixa.Estado.NumPedAtual, caixa.Tela);
                caixa.LeContadorDeItens();
                std::map<qint64, QJsonObject> naLista;
                for (const QJsonValue& v : c.dados["itens"].toArray()) {
                    naLista[v.toObject()["coditem"].toInteger()] = v.toObject();
                }
                for (const ListaItens::Item& item : std::vector(caixa.Itens.Itens())) {
                    if (naLista.erase(item.coditem) == 0) {
                        caixa.ExcluirItem1Click(item.coditem);
                    } else {
                        itens[item.coditem] = item.coditem;
                    }
                }
                for (const auto& [coditem, item] : naLista) {
                    if (!lanca(coditem, item)) {
                        break;
                    }
                }
            }
        } else if (c.tipo == QLatin1String("item")) {
            lanca(c.dados["coditem"].toInteger(), c.dados);
        } else if (c.tipo == QLatin1String("cancela_item")) {
            caixa.ExcluirItem1Click(itens[c.dados["coditem"].toInteger()]);
        } else if (c.tipo == QLatin1String("cancela_venda")) {
            caixa.CancelarCupom1Click();
            fim = c.tipo;
        } else if (c.tipo == QLatin1String("pagamento")) {
            pagamento = c.dados;
            caixa.MostraDescEspecial();
        } else if (c.tipo == QLatin1String("fecha")) {
            pagamento = c.dados;
            FechamentoVenda(caixa).EncerrarVenda1Click();
            if (caixa.Estado.CupomAberto && dialogos.recusa.isEmpty()) {
                dialogos.recusa = QStringLiteral("o fechamento não terminou");
            }
            fim = c.tipo;
        }
        if (!dialogos.recusa.isEmpty()) {
            recusa = dialogos.recusa;
            return numped;
        }
    }
    return numped;
}

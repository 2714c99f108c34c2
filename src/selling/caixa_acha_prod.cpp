// The product lookup of the code field (AchaProd). Each try keeps the filters and order of the
// register's chain; what was typed reaches the server only as bound parameters.
#include "caixa.h"
#include "consulta_produto.h"
#include "in_store.h"
#include "registro/dialogos.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

#include <stdexcept>

namespace {

// Digits as a number for the integer columns (codprod): an index serves the comparison.
QVariant comoNumero(const QString& digitos) {
    if (digitos.size() <= 18) {
        return digitos.toLongLong();
    }
    return digitos.toDouble();
}

// The price of the quantity tier a weight reaches, for the product found (whose tier was read
// for the quantity before the scale gave the weight): none when no tier is that low.
std::optional<double> precoDaFaixa(Caixa& caixa, double quilos) {
    Query faixa(caixa.conexao());
    faixa.SQL = QStringList{"select " + ConsultaProduto::kPrecoFaixa + " PrecoFaixa from cadprod",
                            " where codprod = :codprod"};
    faixa.ParamByName("codprod", caixa.qryProduto.FieldByName("codprod").AsInteger());
    faixa.ParamByName("quantidadeFaixa", quilos);
    caixa.Le(faixa);
    if (faixa.IsEmpty() || faixa.FieldByName("PrecoFaixa").IsNull()) {
        return std::nullopt;
    }
    return faixa.FieldByName("PrecoFaixa").AsFloat();
}

}  // namespace

bool Caixa::procuraProduto(const QStringList& sql,
                           const QList<QPair<QString, QVariant>>& parametros) {
    qryProduto.Close();
    qryProduto.SQL = sql;
    for (const auto& [nome, valor] : parametros) {
        qryProduto.ParamByName(nome, valor);
    }
    Le(qryProduto);
    return !qryProduto.IsEmpty();
}

bool Caixa::procuraComFaixa(const QStringList& deOnde, QList<QPair<QString, QVariant>> parametros) {
    const double quantidade = LerNumeroTela(RetiraPonto(Tela.EditNum15)).value_or(0);
    parametros.append({"quantidadeFaixa", quantidade > 0
                                              ? QVariant(quantidade)
                                              : QVariant(QMetaType::fromType<double>())});
    return procuraProduto(
        QStringList{"select *, " + ConsultaProduto::kPrecoFaixa + " PrecoFaixa"} + deOnde,
        parametros);
}

void Caixa::AchaProd() {
    ComContingencia([this] { achaProd(); });
}

void Caixa::achaProd() {
    const ComandoNaVenda comando(*this);
    const LeituraDeCodigo leitura(*this);
    if (Tela.Edit1.contains(u'=')) {
        precoDigitado();
        return;
    }
    // 1. Empty entry: the product search window.
    Estado.PesquisaConfirmada = true;
    if (Tela.Edit1.isEmpty()) {
        Tela.Edit1 = "0";
    }
    if (Tela.Edit1 == "0" || Tela.Edit1.trimmed().isEmpty()) {
        if (MostraConsultaProdutos) {
            MostraConsultaProdutos();
        }
        if (!Estado.PesquisaConfirmada) {
            return;
        }
        if (qryProdutoEscolhido.Active() && !qryProdutoEscolhido.IsEmpty() &&
            (Tela.Edit1.isEmpty() || Tela.Edit1 == "0")) {
            Tela.Edit1 = qryProdutoEscolhido.FieldByName("codprod").AsString();
            qryProdutoEscolhido.Close();
        }
    }
    const QString codigoDigitado = Tela.Edit1;
    const bool etiqueta = Tela.Edit1.size() == 13 && Tela.Edit1.startsWith(u'2');
    // 2. A sale's first barcode: the settings, the product and the opening in one round trip.
    const bool lidoNaAbertura = !etiqueta && primeiraLeitura(Tela.Edit1.trimmed());
    ReabreParametros();
    if (Tela.Edit1.trimmed().isEmpty()) {
        InserirItens();  // refuses the empty entry
        return;
    }
    // 3. In-store scale label.
    if (etiqueta && !etiquetaDeBalanca()) {
        return;
    }
    // 4. A barcode on an open sale in one round trip; else (or when it wrote nothing) the chain of
    // tries, unless the product was found already (a shop that looks codes up by reference first
    // goes through the chain, whose reference replaces the barcode's product).
    bool achado = lidoNaAbertura && !qryProduto.IsEmpty() &&
                  qryParametros.FieldByName("CodProdNFe").AsString() != "R";
    if (!etiqueta && !lidoNaAbertura) {
        if (leituraRapida()) {
            return;
        }
        achado = qryProduto.Active() && !qryProduto.IsEmpty();
    }
    if (!achado) {
        cadeiaDeBusca(lidoNaAbertura);
    }
    if (qryProduto.IsEmpty()) {
        if (MostraConsultaProdutos) {
            MostraConsultaProdutos();
        }
        return;
    }
    // 5. Quantity price (read with the product) and opening the sale.
    std::optional<double> precoQuantidade;
    if (const Campo faixa = qryProduto.FieldByName("PrecoFaixa"); !faixa.IsNull()) {
        precoQuantidade = faixa.AsFloat();
    }
    if (!Estado.PesquisaConfirmada) {
        return;
    }
    // 6. Sold by the kilo, nothing typed: the quantity is what the checkout scale says, read
    // before the sale opens, so that a scale that gives no weight leaves nothing behind. The
    // weight is this item's alone: whatever becomes of the item, the next one starts from 1.
    struct PesoDesteItem {
        TelaVenda& tela;
        bool lido = false;
        ~PesoDesteItem() {
            if (lido) {
                tela.EditNum15 = QStringLiteral("1");
            }
        }
    } pesoDesteItem{Tela};
    if (!etiqueta && !Estado.QuantidadeDigitada && LePesoDaBalanca &&
        VendidoAoQuilo(qryProduto.FieldByName("und").AsString())) {
        const PesoDaBalanca peso = LePesoDaBalanca();
        if (!peso.quilos) {
            Tela.Edit1 = codigoDigitado;  // kept for another try, selected: a new scan replaces it
            Tela.SelecionaCodigo = true;
            dialogos_.Mensagem("Atenção", peso.mensagem, Icone::Aviso);
            return;
        }
        Tela.EditNum15 = *peso.quilos;
        pesoDesteItem.lido = true;
        // The tier the product came with was that of the quantity before the weight.
        precoQuantidade = precoDaFaixa(*this, LerNumeroTela(RetiraPonto(*peso.quilos)).value_or(0));
        qInfo("Peso da balança usado: %s kg, produto %s", qUtf8Printable(*peso.quilos),
              qUtf8Printable(qryProduto.FieldByName("codprod").AsString()));
    }
    if (!Estado.CupomAberto) {
        AbrirCupom1Click();
        Tela.Edit1 = codigoDigitado;
    }
    Tela.lblProd = qryProduto.FieldByName("descricao").AsString();
    Tela.lblUnitario = FormatFloat(
        "##,##0.00", precoQuantidade.value_or(qryProduto.FieldByName("punit").AsFloat()));
    if (qryProduto.FieldByName("codprod").AsString().isEmpty()) {
        dialogos_.Mensagem("Informação do Sistema", "Código não Cadastrado", Icone::Informacao);
        return;
    }
    InserirItens();
}

bool Caixa::etiquetaDeBalanca() {
    TInStore etiqueta;
    etiqueta.SetCodificacao("2CCCCTTTTTTTD");
    try {
        etiqueta.Desmembrar(Tela.Edit1);
    } catch (const std::invalid_argument& e) {
        dialogos_.Mensagem("Atenção", QString::fromUtf8(e.what()), Icone::Erro);
        return false;
    }
    procuraProduto({"select * from cadprod where ", " codprod=:codigo", " and Excluido='N'",
                    " and foradelinha='N'"},
                   {{"codigo", comoNumero(etiqueta.Codigo)}});
    const double punit = qryProduto.FieldByName("punit").AsFloat();
    if (qryProduto.IsEmpty() || punit <= 0) {
        Tela.Edit1.clear();
        dialogos_.Mensagem("Atenção",
                           qryProduto.IsEmpty()
                               ? "Produto " + etiqueta.Codigo + " da etiqueta não encontrado."
                               : "Produto " + etiqueta.Codigo +
                                     " da etiqueta sem preço de venda: a quantidade não pode ser "
                                     "calculada.",
                           Icone::Erro);
        return false;
    }
    Tela.Edit1 = etiqueta.Codigo;
    Tela.EditNum15 = FloatToStr(etiqueta.Total / punit);
    Tela.lblUnitario = FormatFloat("##,##0.00", punit);
    return true;
}

void Caixa::cadeiaDeBusca(bool passoAFeito) {
    const QString texto = Tela.Edit1;
    const QString aparado = texto.trimmed();
    const QString digitos = SoNumeros(texto);
    // Only a text of digits alone is an internal code: "ARZ5" is a reference, "3,69" a price
    // typed in the wrong field, never products 5 and 369.
    const QVariant codigoInterno = aparado == digitos ? comoNumero(digitos) : QVariant(-1);
    bool achou = false;
    if (!passoAFeito) {
        qryProduto.Close();
    }
    if (digitos.toDouble() > 0) {
        // a: an active product by its barcode or a further barcode.
        achou = passoAFeito
                    ? !qryProduto.IsEmpty()
                    : procuraComFaixa(ConsultaProduto::PorCodigoDeBarras(), {{"codigo", aparado}});
        // b: the barcode or the internal code, discontinued too; a deleted product never.
        if (!achou) {
            achou = procuraComFaixa(
                {" from cadprod", " where ((cadprod.ean13 IS NOT NULL AND cadprod.ean13=:codigo)",
                 " OR cadprod.CODPROD=:digitos)", " and cadprod.Excluido='N'", " limit 1"},
                {{"codigo", aparado}, {"digitos", codigoInterno}});
        }
    }
    ReabreParametros();
    if (qryParametros.FieldByName("CodProdNFe").AsString() == "R") {
        // c: by reference or code; its result replaces the earlier ones.
        achou =
            procuraComFaixa({" from cadprod where (referencia=", ":texto", " or codprod=:digitos)",
                             " and Excluido='N'", " and foradelinha='N'", " limit 1"},
                            {{"texto", texto}, {"digitos", codigoInterno}});
    }
    if (!achou) {  // d: the barcode written with its digits only
        achou = procuraComFaixa(
            {" from cadprod where ean13=", ":digitos", " and (ean13 is not null ",
             " or length(trim(ean13))>5)", " and Excluido='N'", " and foradelinha='N'", " limit 1"},
            {{"digitos", digitos}});
    }
    if (!achou) {  // e: the reference
        achou = procuraComFaixa({" from cadprod where referencia=", ":texto", " and Excluido='N'",
                                 " and foradelinha='N'", " limit 1"},
                                {{"texto", texto}});
    }
    if (!achou && digitos.size() > 1) {  // f: the barcode without its check digit
        procuraComFaixa({" from cadprod where ean13=", ":semDigito", " and Excluido='N'",
                         " and foradelinha='N'", " limit 1"},
                        {{"semDigito", digitos.chopped(1)}});
    }
}

void Caixa::precoDigitado() {
    const qsizetype igual = Tela.Edit1.indexOf(u'=');
    const QString textoPreco = Tela.Edit1.left(igual);
    const QString codigo = Tela.Edit1.mid(igual + 1);
    Tela.Edit1 = codigo;
    const QVariant codigoInterno =
        codigo == SoNumeros(codigo) && !codigo.isEmpty() ? comoNumero(codigo) : QVariant(-1);
    if (!procuraProduto({"select * from cadprod where (codprod=:codprod or ean13=:codigo)",
                         " and Excluido='N'"},
                        {{"codprod", codigoInterno}, {"codigo", codigo}})) {
        // Left in the field, the next Enter would open the search on a product and sell it.
        Tela.Edit1.clear();
        dialogos_.Mensagem("Atenção", "Produto não encontrado", Icone::Informacao);
        return;
    }
    if (!Estado.CupomAberto) {
        AbrirCupom1Click();
        Tela.Edit1 = codigo;
    }
    Tela.lblProd = qryProduto.FieldByName("descricao").AsString();
    // Screen notation: "12,50"; "12.50" is no price (its point is not a decimal separator).
    const auto preco = LerNumeroTela(textoPreco);
    if (!preco) {
        dialogos_.Mensagem("Atenção", "'" + textoPreco + "' não é um preço válido.", Icone::Erro);
        return;
    }
    if (!PrecoValido(*preco)) {
        dialogos_.Mensagem("Atenção", MensagemPreco(), Icone::Erro);
        return;
    }
    Tela.lblUnitario = FormatFloat("##,##0.00", *preco);
    InserirItens();
}

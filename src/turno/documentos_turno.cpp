/*
 * Builds the till's printed documents as lists of lines in the printer's tag language: the slip of
 * a cash drop or top-up, and the closing report. Both start from the same header (shop, title, an
 * optional reprint mark, register, operator, time). Both end with three blank lines and a full
 * cut; only the slip adds the drawer opening. Label and value lines are padded with dots to the
 * paper's column count, and text typed by people passes through TextoParaDocumento before joining
 * the tags.
 */
#include "documentos_turno.h"

#include "valores/formato_numero.h"
#include "valores/texto.h"

namespace {

// Money goes through a double, formatted with grouped thousands and two decimals.
QString reais(Dinheiro valor) {
    return FormatFloat("##,##0.00", valor.ParaDouble());
}

QString momento(const QDateTime& quando) {
    return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// "ROTULO.........VALOR" in `colunas` columns.
QString linha(const QString& rotulo, const QString& valor, int colunas) {
    // There is always at least one dot, so label and value never run together. Example: "VALOR"
    // (5) and "150,00" (6) in 48 columns gives 37 dots. A line too long for the paper is printed
    // over width, not cut.
    const int pontos = std::max(1, colunas - static_cast<int>(rotulo.size() + valor.size()));
    return QStringLiteral("</ae>") + rotulo + QString(pontos, u'.') + valor;
}

QStringList cabecalho(const CabecalhoTurno& c, const QString& titulo) {
    QStringList l{"</zera>", "</fn></ce>", "</linha_simples>", "</ce>" + TextoParaDocumento(c.loja),
                  "</ce>" + titulo};
    if (c.reimpressao) {
        l << QStringLiteral("</ce>REIMPRESSÃO");
    }
    return l << "</linha_simples>"
             << "</ae>CAIXA: " + TextoParaDocumento(c.caixa)
             << "</ae>OPERADOR: " + TextoParaDocumento(c.operador)
             << "</ae>DATA: " + momento(c.agora) << "</linha_simples>";
}

QStringList fim(bool abreGaveta) {
    QStringList l{" ", " ", " ", "</corte_total>"};
    if (abreGaveta) {
        l << "</abre_gaveta>";
    }
    return l;
}

}  // namespace

QStringList ComprovanteMovimento(const CabecalhoTurno& c, const MovimentoCaixa& m, int colunas) {
    QStringList l =
        cabecalho(c, m.tipo == 'U' ? QStringLiteral("SUPRIMENTO") : QStringLiteral("SANGRIA"));
    l << linha(QStringLiteral("VALOR"), reais(m.valor), colunas)
      << "</ae>MOTIVO: " + TextoParaDocumento(m.motivo) << " "
      << " "
      << "</ce>" + QString(std::max(10, colunas - 8), u'_') << "</ce>ASSINATURA";
    return l + fim(true);
}

QStringList RelatorioFechamento(const CabecalhoTurno& c, const ResumoFechamento& r, int colunas) {
    QStringList l = cabecalho(c, QStringLiteral("FECHAMENTO DE CAIXA"));
    l << "</ae>ABERTO EM: " + momento(r.turno.abertoEm)
      << "</ae>ABERTO POR: " + TextoParaDocumento(r.turno.login)
      << "</ae>FECHADO EM: " + momento(c.agora) << "</linha_simples>";
    l << linha(QStringLiteral("FUNDO DE TROCO"), reais(r.turno.fundo), colunas);
    // Printed only when the session has a previous leftover. The difference is fundo minus
    // fundoAnterior: opening with 200,00 over 150,00 left shows 50,00.
    if (r.turno.fundoAnterior) {
        l << linha(QStringLiteral("DEIXADO NO FECHAMENTO ANTERIOR"), reais(*r.turno.fundoAnterior),
                   colunas)
          << linha(QStringLiteral("DIFERENCA NA ABERTURA"),
                   reais(r.turno.fundo - *r.turno.fundoAnterior), colunas);
    }
    l << "</linha_simples>";
    // The totals add only counted types. An uncounted type prints its expected amount but adds to
    // neither total, hence "(CONTADOS)" in the label.
    Dinheiro esperado, contado;
    for (const LinhaFechamento& f : r.linhas) {
        l << "</ae>" + TextoParaDocumento(f.rotulo)
          << linha(QStringLiteral("  ESPERADO"), reais(f.esperado), colunas);
        if (f.contado) {
            l << linha(QStringLiteral("  CONTADO"), reais(*f.contado), colunas)
              << linha(QStringLiteral("  DIFERENCA"), reais(*f.Diferenca()), colunas);
            esperado += f.esperado;
            contado += *f.contado;
        } else {
            l << "</ae>  (NAO CONTADO)";
        }
    }
    l << "</linha_simples>"
      << linha(QStringLiteral("TOTAL ESPERADO (CONTADOS)"), reais(esperado), colunas)
      << linha(QStringLiteral("TOTAL CONTADO"), reais(contado), colunas)
      << linha(QStringLiteral("DIFERENCA"), reais(contado - esperado), colunas);
    // The first count is shown only when it differs from the final one. A first count of -10,00
    // followed by a recount of 0,00 prints both.
    if (r.diferencaPrimeiraContagem && *r.diferencaPrimeiraContagem != contado - esperado) {
        l << linha(QStringLiteral("DIFERENCA NA PRIMEIRA CONTAGEM"),
                   reais(*r.diferencaPrimeiraContagem), colunas);
    }
    l << linha(QStringLiteral("FICA NO CAIXA"), reais(r.ficaNoCaixa), colunas)
      << "</linha_simples>";
    for (const MovimentoCaixa& m : r.movimentos) {
        // Drops print with a leading minus, top-ups without one.
        l << linha((m.tipo == 'U' ? QStringLiteral("SUPRIMENTO ") : QStringLiteral("SANGRIA ")) +
                       m.momento.toString(QStringLiteral("HH:mm")),
                   (m.tipo == 'U' ? QString() : QStringLiteral("-")) + reais(m.valor), colunas)
          << "</ae>  " + TextoParaDocumento(m.motivo);
    }
    if (r.movimentos.empty()) {
        l << "</ae>SEM SANGRIAS NEM SUPRIMENTOS";
    }
    const TurnoCaixa::Vendas& v = r.vendas;
    l << "</linha_simples>"
      << linha(QStringLiteral("VENDAS"), QString::number(v.finalizadas), colunas)
      << linha(QStringLiteral("VENDAS CANCELADAS"), QString::number(v.canceladas), colunas);
    // Cancelled sales worth zero print only their count.
    if (v.valorCanceladas != Dinheiro()) {
        l << linha(QStringLiteral("  VALOR"), reais(v.valorCanceladas), colunas);
    }
    if (v.itensCancelados > 0) {
        l << linha(QStringLiteral("ITENS CANCELADOS"), QString::number(v.itensCancelados), colunas)
          << linha(QStringLiteral("  VALOR"), reais(v.valorItensCancelados), colunas);
    }
    if (!v.abertas.empty()) {
        l << linha(QStringLiteral("VENDAS EM ABERTO"), QString::number(v.abertas.size()), colunas);
        for (const auto& [numped, valor] : v.abertas) {
            // Order numbers are zero-padded to four digits, so 7 becomes "0007"; longer numbers
            // are not cut.
            l << linha(QStringLiteral("  PEDIDO %1").arg(numped, 4, 10, QChar(u'0')), reais(valor),
                       colunas);
        }
    }
    if (!r.retidas.empty()) {
        l << linha(QStringLiteral("VENDAS RETIDAS (NAO ENTREGUES)"),
                   QString::number(r.retidas.size()), colunas);
        for (const auto& [qual, valor] : r.retidas) {
            l << linha(QStringLiteral("  ") + TextoParaDocumento(qual), reais(valor), colunas);
        }
    }
    // A released difference is printed only when a supervisor is named.
    if (!r.supervisor.isEmpty()) {
        l << linha(QStringLiteral("DIFERENCA LIBERADA"), reais(r.diferencaLiberada), colunas)
          << "</ae>DIFERENCA LIBERADA POR: " + TextoParaDocumento(r.supervisor);
    }
    l << " "
      << "</ce>" + QString(std::max(10, colunas - 8), u'_') << "</ce>ASSINATURA";
    return l + fim(false);
}

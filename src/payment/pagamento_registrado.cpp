/*
 * Converts a payment window's amounts, its working copies and the finishing entry into a JSON
 * object, and restores them from one. The two name tables drive both directions, so a key that is
 * written is always read back under the same name. Amounts travel as decimal strings of
 * fixed-point units, and texts, flags, the instalment count and the PIX timestamp are stored as
 * they are.
 */
#include "pagamento_registrado.h"

namespace {

// Every amount by name, in units of 1/10000 (as text: JSON numbers are doubles).
struct CampoDinheiro {
    const char* nome;
    Dinheiro TelaPagamento::*tela;
};
// Adding an amount to TelaPagamento needs an entry here, or it is neither saved nor restored.
// edtCodCredito is text and is handled separately.
constexpr CampoDinheiro kTela[] = {
    {"edtPecDesc", &TelaPagamento::edtPecDesc},
    {"edtVlDesc", &TelaPagamento::edtVlDesc},
    {"edtVlEntrega", &TelaPagamento::edtVlEntrega},
    {"edtVlLiq", &TelaPagamento::edtVlLiq},
    {"edtDinheiro", &TelaPagamento::edtDinheiro},
    {"EdtCartao", &TelaPagamento::EdtCartao},
    {"edtDebito", &TelaPagamento::edtDebito},
    {"edtPIX", &TelaPagamento::edtPIX},
    {"edtPromissoria", &TelaPagamento::edtPromissoria},
    {"edtTroco", &TelaPagamento::edtTroco},
    {"edtSaldo", &TelaPagamento::edtSaldo},
    {"edtVlPedido", &TelaPagamento::edtVlPedido},
    {"edtVlCredito", &TelaPagamento::edtVlCredito},
};
struct CampoCopia {
    const char* nome;
    Dinheiro Pagamento::Copias::*copia;
};
constexpr CampoCopia kTrabalho[] = {
    {"liquido", &Pagamento::Copias::liquido},   {"desconto", &Pagamento::Copias::desconto},
    {"dinheiro", &Pagamento::Copias::dinheiro}, {"cartao", &Pagamento::Copias::cartao},
    {"debito", &Pagamento::Copias::debito},     {"pix", &Pagamento::Copias::pix},
    {"credito", &Pagamento::Copias::credito},   {"promissoria", &Pagamento::Copias::promissoria},
    {"saldo", &Pagamento::Copias::saldo},       {"troco", &Pagamento::Copias::troco},
};

QString unidades(Dinheiro valor) {
    // For example, 12.5 at 4 decimals is written as "125000", which avoids any loss from JSON
    // doubles.
    return QString::number(valor.Unidades());
}

Dinheiro deUnidades(const QJsonValue& v) {
    // A missing key or a non-string value reads as an empty string, which converts to 0.
    return Dinheiro::DeUnidades(v.toString().toLongLong());
}

}  // namespace

QJsonObject RegistraPagamento(const Pagamento& pagamento, const EntradaFinalizacao& entrada) {
    QJsonObject tela, trabalho;
    for (const CampoDinheiro& c : kTela) {
        tela[c.nome] = unidades(pagamento.Tela.*c.tela);
    }
    tela["edtCodCredito"] = pagamento.Tela.edtCodCredito;
    for (const CampoCopia& c : kTrabalho) {
        trabalho[c.nome] = unidades(pagamento.Trabalho.*c.copia);
    }
    return {{"tela", tela},
            {"trabalho", trabalho},
            {"edtCliente", entrada.edtCliente},
            {"edtDocumento", entrada.edtDocumento},
            {"edtAutorizacao", entrada.edtAutorizacao},
            {"spParcelas", entrada.spParcelas},
            {"codfunc", entrada.vendedor.codfunc},
            {"nomeVendedor", entrada.vendedor.nome},
            {"tipovendedor", entrada.vendedor.tipovendedor},
            {"txidPix", entrada.txidPix},
            {"pixDinamico", entrada.pixDinamico},
            {"e2eidPix", entrada.e2eidPix},
            {"pixPagoEm", entrada.pixPagoEm.toString(Qt::ISODate)}};
}

void RestauraPagamento(const QJsonObject& registro, Pagamento& pagamento,
                       EntradaFinalizacao& entrada) {
    const QJsonObject tela = registro["tela"].toObject();
    const QJsonObject trabalho = registro["trabalho"].toObject();
    for (const CampoDinheiro& c : kTela) {
        pagamento.Tela.*c.tela = deUnidades(tela[c.nome]);
    }
    pagamento.Tela.edtCodCredito = tela["edtCodCredito"].toString();
    for (const CampoCopia& c : kTrabalho) {
        pagamento.Trabalho.*c.copia = deUnidades(trabalho[c.nome]);
    }
    entrada.edtCliente = registro["edtCliente"].toString();
    entrada.edtDocumento = registro["edtDocumento"].toString();
    entrada.edtAutorizacao = registro["edtAutorizacao"].toString();
    // A record without an instalment count restores one instalment.
    entrada.spParcelas = registro["spParcelas"].toInt(1);
    entrada.vendedor = {registro["codfunc"].toString(), registro["nomeVendedor"].toString(),
                        registro["tipovendedor"].toString()};
    entrada.txidPix = registro["txidPix"].toString();
    entrada.pixDinamico = registro["pixDinamico"].toBool();
    entrada.e2eidPix = registro["e2eidPix"].toString();
    // An invalid timestamp is written as an empty string, which parses back as an invalid
    // QDateTime.
    entrada.pixPagoEm = QDateTime::fromString(registro["pixPagoEm"].toString(), Qt::ISODate);
}

/*
 * Produces the PIX code shown for a sale's amount and follows a bank charge once it is shown.
 * ParaOValor tries Dinamica when the register has a bank and falls back to Estatico when it has
 * none, or when the cashier accepts the static code after a bank error. Dinamica builds on
 * Estatico for the receiver's key and amount, then replaces the txid and payload with the bank's.
 * Consulta and Cancela are static and turn the bank's errors into a warning text or a log line
 * instead of throwing.
 */
#include "cobranca_pix.h"

#include "pix/banco_pix.h"
#include "pix/br_code.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "valores/texto.h"

#include <stdexcept>

namespace {

qint64 centavos(Dinheiro valor) {
    // Rounded to cents first, then the internal units are divided by the number of units per cent
    // (Escala/100), so fractions of a cent are never sent.
    return valor.Arredondado(2).Unidades() / (Dinheiro::Escala / 100);
}

}  // namespace

std::optional<CobrancaPix::Codigo> CobrancaPix::ParaOValor(Dinheiro valor) {
    std::optional<Codigo> codigo;
    if (caixa_.BancoDoPix) {
        try {
            // The bank call runs inside ComContingencia, as the static fallback does; a
            // BancoPix::Erro that comes out of it is caught here and turned into the cashier's
            // question.
            caixa_.ComContingencia([&] { codigo = Dinamica(*caixa_.BancoDoPix, valor); });
        } catch (const BancoPix::Erro& e) {
            if (!caixa_.dialogos().Pergunta("PIX",
                                            QString::fromUtf8(e.what()) +
                                                "\r\rMostrar o código PIX da loja (sem "
                                                "confirmação do banco)?",
                                            Icone::Pergunta)) {
                // The cashier declined the static code: no code at all, not even the store's.
                return std::nullopt;
            }
        }
    }
    // Still empty when the register has no bank, or when the cashier accepted the static code
    // after the bank failed.
    if (!codigo) {
        caixa_.ComContingencia([&] { codigo = Estatico(valor); });
    }
    return codigo;
}

CobrancaPix::Codigo CobrancaPix::Dinamica(BancoPix& banco, Dinheiro valor) {
    Codigo codigo = Estatico(valor);  // the receiver, and an amount a code can carry
    // The sale-based txid from Estatico is replaced by a fresh one for the bank, and the payload
    // by the bank's own text.
    codigo.txid = BancoPix::NovoTxid();
    codigo.payload =
        banco.Cria(codigo.txid, centavos(valor), codigo.chave, kValidadeSegundos).pixCopiaECola;
    codigo.dinamica = true;
    // The expiry is counted on this machine's clock from now, not taken from the bank's answer.
    codigo.expiraEm = QDateTime::currentDateTime().addSecs(kValidadeSegundos);
    return codigo;
}

CobrancaPix::Codigo CobrancaPix::Estatico(Dinheiro valor) {
    Query recebedor(caixa_.ConexaoDeLeitura());
    recebedor.SQL =
        QStringList{"select chave, nome, cidade from pixrecebedor where codfilial=:filial"};
    recebedor.ParamByName("filial", SoNumeros(caixa_.Sessao.CodFilial).toLongLong());
    caixa_.Le(recebedor);
    // A branch without a pixrecebedor row cannot carry any code, static or dynamic.
    if (recebedor.IsEmpty()) {
        throw std::runtime_error(
            "A loja não tem recebedor PIX cadastrado: o técnico o cadastra com pdv-lumira-banco "
            "--pix-chave, --pix-nome e --pix-cidade.");
    }
    Codigo codigo;
    codigo.valor = valor;
    codigo.chave = recebedor.FieldByName("chave").AsString();
    codigo.txid = BrCode::TxidDaVenda(SoNumeros(caixa_.Sessao.CodFilial).toLongLong(),
                                      SoNumeros(caixa_.Sessao.CodCaixa).toLongLong(),
                                      caixa_.Estado.NumPedAtual);
    try {
        codigo.payload = BrCode::Estatico({codigo.chave,
                                           recebedor.FieldByName("nome").AsString(),
                                           recebedor.FieldByName("cidade").AsString(),
                                           codigo.txid,
                                           {},
                                           centavos(valor)});
    } catch (const std::invalid_argument& e) {
        // BrCode's invalid_argument (an amount or field a code cannot carry) is rethrown as
        // runtime_error, the one type ParaOValor's callers are told to expect.
        throw std::runtime_error(e.what());
    }
    codigo.nome = BrCode::SemAcentos(recebedor.FieldByName("nome").AsString(), 25);
    return codigo;
}

CobrancaPix::Situacao CobrancaPix::Consulta(BancoPix& banco, const Codigo& codigo) {
    Situacao situacao;
    try {
        const BancoPix::Cobranca c = banco.Consulta(codigo.txid, centavos(codigo.valor));
        if (c.Paga()) {
            situacao.estado = Situacao::Paga;
            situacao.e2eid = c.e2eid;
            // A paid charge without the bank's payment time takes this machine's current time.
            situacao.pagoEm = c.pagoEm.isValid() ? c.pagoEm : QDateTime::currentDateTime();
        } else if (c.status != QLatin1String("ATIVA") ||
                   QDateTime::currentDateTime() > codigo.expiraEm) {
            situacao.estado = Situacao::Encerrada;
        }
    } catch (const BancoPix::Erro& e) {
        // A bank error leaves the state Aguardando and only fills the warning, so the charge is
        // asked again later.
        situacao.aviso = QString::fromUtf8(e.what());
    }
    return situacao;
}

void CobrancaPix::Cancela(BancoPix& banco, const Codigo& codigo) {
    try {
        banco.Cancela(codigo.txid);
    } catch (const BancoPix::Erro& e) {
        qWarning("Cobrança PIX %s não cancelada no banco: %s", qUtf8Printable(codigo.txid),
                 e.what());
    }
}

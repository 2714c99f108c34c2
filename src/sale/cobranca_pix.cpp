/*
 * Builds the PIX code for the sale in course: a static one from the branch's receiver row, or a
 * dynamic one from the shop's bank. Dinamica calls Estatico first, so the receiver must exist and
 * the amount must fit a static code before the bank is asked. It then takes the key from that
 * static payload and replaces the txid and payload with the bank's.
 */
#include "cobranca_pix.h"

#include "caixa.h"
#include "data/texto.h"
#include "pix/banco_pix.h"
#include "pix/br_code.h"

#include <stdexcept>

namespace {

qint64 centavos(Dinheiro valor) {
    return valor.Arredondado(2).Unidades() / (Dinheiro::Escala / 100);
}

}  // namespace

CobrancaPix::Codigo CobrancaPix::Dinamica(BancoPix& banco, Dinheiro valor, int segundos) {
    const Codigo estatico = Estatico(valor);  // the receiver, and an amount a code can carry
    const QString chave = BrCode::Le(estatico.payload)->chave;
    Codigo codigo = estatico;
    codigo.txid = BancoPix::NovoTxid();
    codigo.payload = banco.Cria(codigo.txid, centavos(valor), chave, segundos).pixCopiaECola;
    codigo.dinamica = true;
    return codigo;
}

CobrancaPix::Codigo CobrancaPix::Estatico(Dinheiro valor) {
    Query recebedor(caixa_.ConexaoDeLeitura());
    recebedor.SQL =
        QStringList{"select chave, nome, cidade from pixrecebedor where codfilial=:filial"};
    recebedor.ParamByName("filial", SoNumeros(caixa_.Sessao.CodFilial).toLongLong());
    caixa_.Le(recebedor);
    if (recebedor.IsEmpty()) {
        throw std::runtime_error(
            "A loja não tem recebedor PIX cadastrado: o técnico o cadastra com pdv-lumira-banco "
            "--pix-chave, --pix-nome e --pix-cidade.");
    }
    Codigo codigo;
    codigo.valor = valor;
    codigo.txid = BrCode::TxidDaVenda(SoNumeros(caixa_.Sessao.CodFilial).toLongLong(),
                                      SoNumeros(caixa_.Sessao.CodCaixa).toLongLong(),
                                      caixa_.Estado.NumPedAtual);
    try {
        codigo.payload = BrCode::Estatico({recebedor.FieldByName("chave").AsString(),
                                           recebedor.FieldByName("nome").AsString(),
                                           recebedor.FieldByName("cidade").AsString(),
                                           codigo.txid,
                                           {},
                                           centavos(valor)});
    } catch (const std::invalid_argument& e) {
        // BrCode's rejection is rethrown as runtime_error with its message kept, so callers see
        // one exception type.
        throw std::runtime_error(e.what());
    }
    // The name as the code carries it: without accents and at most 25 characters.
    codigo.nome = BrCode::SemAcentos(recebedor.FieldByName("nome").AsString(), 25);
    return codigo;
}

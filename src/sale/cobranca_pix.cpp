#include "cobranca_pix.h"

#include "caixa.h"
#include "data/texto.h"
#include "pix/br_code.h"

#include <stdexcept>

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
    // Whole cents: the code carries two decimals.
    const qint64 centavos = valor.Arredondado(2).Unidades() / (Dinheiro::Escala / 100);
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
                                           centavos});
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(e.what());
    }
    codigo.nome = BrCode::SemAcentos(recebedor.FieldByName("nome").AsString(), 25);
    return codigo;
}

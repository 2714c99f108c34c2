#include "lado_do_cliente.h"

#include <algorithm>

void LadoDoCliente::Adiciona(VistaDoCliente* vista) {
    vistas_.push_back(vista);
    vista->Mostra(ultimo_);
}

void LadoDoCliente::Retira(VistaDoCliente* vista) {
    vistas_.erase(std::remove(vistas_.begin(), vistas_.end(), vista), vistas_.end());
}

void LadoDoCliente::mostra(const MomentoDaVenda& momento) {
    ultimo_ = momento;
    for (VistaDoCliente* v : vistas_) {
        v->Mostra(momento);
    }
}

void LadoDoCliente::Livre(const QString& loja) {
    MomentoDaVenda m;
    m.loja = loja;
    mostra(m);
}

void LadoDoCliente::Fechado(const QString& loja) {
    MomentoDaVenda m;
    m.tipo = MomentoDaVenda::Tipo::Fechado;
    m.loja = loja;
    mostra(m);
}

void LadoDoCliente::Item(const QString& descricao, const QString& quantidade, Dinheiro preco,
                         Dinheiro valor, Dinheiro total) {
    MomentoDaVenda m;
    m.tipo = MomentoDaVenda::Tipo::Item;
    m.descricao = descricao;
    m.quantidade = quantidade;
    m.preco = preco;
    m.valor = valor;
    m.total = total;
    mostra(m);
}

void LadoDoCliente::Cancelado(const QString& descricao, Dinheiro total) {
    MomentoDaVenda m;
    m.tipo = MomentoDaVenda::Tipo::Cancelado;
    m.descricao = descricao;
    m.total = total;
    mostra(m);
}

void LadoDoCliente::Total(Dinheiro total) {
    MomentoDaVenda m;
    m.tipo = MomentoDaVenda::Tipo::Total;
    m.total = total;
    mostra(m);
}

void LadoDoCliente::Pagamento(Dinheiro total, Dinheiro desconto, Dinheiro pago, Dinheiro troco) {
    MomentoDaVenda m;
    m.tipo = MomentoDaVenda::Tipo::Pagamento;
    m.total = total;
    m.desconto = desconto;
    m.pago = pago;
    m.troco = troco;
    mostra(m);
}

void LadoDoCliente::Pix(const QString& codigo, Dinheiro valor, const QString& recebedor) {
    MomentoDaVenda m;
    m.tipo = MomentoDaVenda::Tipo::Pix;
    m.pix = codigo;
    m.valor = valor;
    m.recebedor = recebedor;
    m.total = ultimo_.total;
    mostra(m);
}

void LadoDoCliente::Obrigado(Dinheiro total, Dinheiro troco) {
    MomentoDaVenda m;
    m.tipo = MomentoDaVenda::Tipo::Obrigado;
    m.total = total;
    m.troco = troco;
    mostra(m);
}

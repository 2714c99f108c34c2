/*
 * Hands each moment of the sale to every registered view and keeps the last one, so a view added
 * later starts in step. Acompanha compares the window's state with what it saw on its previous
 * call (the items, whether a sale was open, the last open total), picks at most one moment and
 * then stores the new state. The named methods each build a MomentoDaVenda with only the fields
 * that moment uses.
 */
#include "lado_do_cliente.h"

#include "valores/formato_numero.h"

#include <algorithm>

// The pointer is held, not owned: a view destroyed without Retira would still be called by mostra.
void LadoDoCliente::Adiciona(VistaDoCliente* vista) {
    vistas_.push_back(vista);
    vista->Mostra(ultimo_);
}

void LadoDoCliente::Retira(VistaDoCliente* vista) {
    // Every copy of the pointer goes, so a view added twice is removed by one call.
    vistas_.erase(std::remove(vistas_.begin(), vistas_.end(), vista), vistas_.end());
}

void LadoDoCliente::mostra(const MomentoDaVenda& momento) {
    ultimo_ = momento;
    for (VistaDoCliente* v : vistas_) {
        v->Mostra(momento);
    }
}

void LadoDoCliente::Acompanha(const VendaVista& v) {
    using T = MomentoDaVenda::Tipo;
    // A longer list is taken as one item rung: the last of the list. Two items added between calls
    // show only the last.
    if (v.aberta && v.itens.size() > itensVistos_.size() && !v.itens.empty()) {
        const VendaVista::Item& i = v.itens.back();
        Item(i.descricao, i.quantidade, i.preco, i.valor, v.total, i.und);
    } else if (v.aberta && v.itens.size() < itensVistos_.size()) {
        for (const VendaVista::Item& visto : itensVistos_) {
            if (std::none_of(v.itens.begin(), v.itens.end(), [&](const VendaVista::Item& i) {
                    return i.coditem == visto.coditem;
                })) {
                Cancelado(visto.descricao, v.total);
                break;
            }
        }
    } else if (!v.aberta && vendaVista_ && v.finalizada) {
        Obrigado(v.liquido.value_or(totalVisto_), v.troco);
    } else if (!v.aberta &&
               (vendaVista_ || primeiraVista_ || ultimo_.tipo != T::Obrigado || v.caixaFechado)) {
        // The thanks stay on a free register; a closed one says so.
        const T tipo = v.caixaFechado ? T::Fechado : T::Livre;
        // The same screen for the same shop is not shown again.
        if (primeiraVista_ || ultimo_.tipo != tipo || ultimo_.loja != v.loja) {
            v.caixaFechado ? Fechado(v.loja) : Livre(v.loja);
        }
    }
    itensVistos_ = v.itens;
    vendaVista_ = v.aberta;
    primeiraVista_ = false;
    // Kept only while the sale is open, for the thanks after it closes.
    if (v.aberta) {
        totalVisto_ = v.total;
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
                         Dinheiro valor, Dinheiro total, const QString& und) {
    MomentoDaVenda m;
    m.tipo = MomentoDaVenda::Tipo::Item;
    m.descricao = descricao;
    // A weight with its grams, never the digits of a division.
    m.quantidade = QuantidadeNaTela(quantidade, und);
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
    // The total is carried over from the last moment, because a PIX moment has no total of its
    // own.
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

#pragma once

#include "locais/diario_local.h"
#include "selling/caixa.h"
#include "selling/sessao_operador.h"

#include <QString>
#include <QStringList>

#include <optional>

class Conexao;

// Delivers the sales that the journal holds (sold through an outage) to the shop database, oldest
// first. Each sale is done again there by the register's own commands, with the prices, amounts
// and payment taken at the till, in one transaction that also writes the sale's delivery key
// (entregacontingencia: the journal's key, the local number and when the sale was opened, with a
// fingerprint of its commands): a lost COMMIT reply, a crash
// half-way or a second register process never delivers a sale twice or in part. The sale gets
// its real number there. A sale the shop database refuses (its commands no longer pass there, a
// lock, a constraint: any error but an outage) is left pending with the reason, and the next ones
// go on.
class EntregaContingencia {
public:
    EntregaContingencia(Conexao& conexao, DiarioLocal& diario, SessaoOperador sessao);

    struct Resultado {
        int entregues = 0;
        QStringList recusas;        // "C3-12: reason", sales left pending
        QStringList avisos;         // stock gone below zero by the delivered sales
        bool outraMaquina = false;  // the journal was made on another machine: nothing delivered
    };
    // Delivers everything pending. Throws ErroBanco on an outage (what was delivered stays so;
    // the rest is delivered by a later call).
    Resultado EntregaPendentes();

private:
    // A sale's commands are read from the journal once, by `entrega`, and handed down.
    using Comandos = QList<DiarioLocal::Comando>;
    // Delivers one sale; false with the reason when the shop database refuses it.
    bool entrega(const DiarioLocal::Venda& venda, Resultado& resultado);
    std::optional<qint64> chaveRegistrada(const DiarioLocal::Venda& venda, const Comandos& comandos,
                                          const QString& digital);
    bool recusaVenda(const DiarioLocal::Venda& venda, const QString& motivo, Resultado& resultado);
    qint64 refaz(const DiarioLocal::Venda& venda, const Comandos& comandos, QString& recusa);
    bool jaFeitaNoServidor(const Comandos& comandos, qint64 numped, Caixa::SituacaoVenda situacao);
    bool entregueNoPedido(const Comandos& comandos, qint64 numped);
    bool itensConferem(const Comandos& comandos, qint64 numped);

    Conexao& conexao_;
    DiarioLocal& diario_;
    SessaoOperador sessao_;
};

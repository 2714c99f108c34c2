#pragma once

#include "selling/contingencia_do_caixa.h"

#include <functional>
#include <optional>

class Conexao;
class DiarioLocal;
class Dialogos;

// A sale held for a person (the shop database refused it: a conflict, a product gone) settled by
// a supervisor, never silently: recorded on the shop database (contingenciaresolvida: the sale,
// what was done, why, by whom, its amount) and in the journal. Sent as a new sale, it is
// delivered under a key of its own at the next round; set aside, it is never delivered.
class ResolucaoRetidas {
public:
    struct Supervisor {
        qint64 codusur = 0;
        QString login;
    };
    ResolucaoRetidas(Conexao& conexao, DiarioLocal& diario, qint64 codcaixa);

    // The whole conversation for each held sale: what it holds and why, sent as new or set aside
    // (with a reason), the supervisor's login (`supervisor` asks it; nothing: not released),
    // then what was done. Through `dialogos`: the sale window's message boxes, or a terminal.
    // Returns how many were settled.
    int Resolve(const std::vector<ContingenciaDoCaixa::VendaRetida>& retidas, Dialogos& dialogos,
                const std::function<std::optional<Supervisor>(const QString& assunto)>& supervisor);
    // What a held sale holds, as the conversation shows it.
    static QString Descricao(const ContingenciaDoCaixa::VendaRetida& venda);

    void EntregaComoNova(const ContingenciaDoCaixa::VendaRetida& venda,
                         const Supervisor& supervisor);
    void PoeDeLado(const ContingenciaDoCaixa::VendaRetida& venda, const QString& motivo,
                   const Supervisor& supervisor);

private:
    QJsonObject registra(const ContingenciaDoCaixa::VendaRetida& venda, char acao,
                         const QString& motivo, const Supervisor& supervisor);

    Conexao& conexao_;
    DiarioLocal& diario_;
    qint64 codcaixa_;
};

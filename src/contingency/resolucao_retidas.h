#pragma once

#include "selling/contingencia_do_caixa.h"

class Conexao;
class DiarioLocal;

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

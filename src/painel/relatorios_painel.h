#pragma once

#include <QDate>
#include <QJsonObject>

class Conexao;

// The dashboard's other views, read only.
class RelatoriosPainel {
public:
    explicit RelatoriosPainel(Conexao& conexao) : conexao_(conexao) {}
    // GET /api/dias: the 30 days up to `ultimo`, each with its number of final sales and their
    // total, as the sales report's summary lines them (days without sales at 0).
    QJsonObject Dias(const QDate& ultimo, int quantos = 30);
    // GET /api/produtos: the period's best sellers by amount and by quantity (products sold by
    // weight in kg), over the final sales of the period.
    QJsonObject Produtos(const QDate& inicio, const QDate& fim, int quantos = 20);
    // GET /api/fechamentos: each drawer closed that day, as its closing report gives it: per
    // tender expected, counted and difference, the totals, who closed and who released.
    QJsonObject Fechamentos(const QDate& dia);

private:
    Conexao& conexao_;
};

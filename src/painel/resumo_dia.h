#pragma once

#include <QDate>
#include <QJsonObject>

class Conexao;

// The shop's day as the owner's dashboard shows it (GET /api/resumo): the final sales of the
// day as the sales report counts them, their tenders as the report splits them, by hour and by
// register; the drawers open now with the cash each should hold; the held sales a supervisor
// settled; the cancellations, the discounts released and the closings' differences, each with
// who and how much. Only reads.
class ResumoDia {
public:
    explicit ResumoDia(Conexao& conexao) : conexao_(conexao) {}
    QJsonObject Le(const QDate& dia);

    // The key of a tender in `formas`: its name in lower case without accents, from the label
    // the sales report prints ("CARTAO DE CREDITO" is "credito").
    static QString ChaveDaForma(const QString& rotulo);

private:
    void vendas(QJsonObject& r, const QDate& dia);
    void formas(QJsonObject& r, const QDate& dia);
    void canceladas(QJsonObject& r, const QDate& dia);
    void descontos(QJsonObject& r, const QDate& dia);
    void diferencas(QJsonObject& r, const QDate& dia);
    void gavetas(QJsonObject& r);
    void retidas(QJsonObject& r, const QDate& dia);

    Conexao& conexao_;
};

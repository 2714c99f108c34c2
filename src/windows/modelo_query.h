#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QTableView;
class QWidget;
class Query;

// A read-only grid of whole-row single selection over a model, without row numbers.
QTableView* GradeDeLista(QAbstractItemModel* modelo, QWidget* pai, const char* nome = "DBGrid1");
class Campo;

// A grid's view of a query's rows: the rows stay in the query, each cell is formatted when the
// grid asks for it, so a list of a year's sales costs no widget per cell.
class ModeloQuery : public QAbstractTableModel {
public:
    struct Coluna {
        QString titulo;
        QString campo;
        std::function<QString(const Campo&)> formato = {};  // the column's text by default
        Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    };

    ModeloQuery(Query& query, std::vector<Coluna> colunas, QObject* pai = nullptr);

    // The query was run again: the grid shows its new rows.
    void Recarrega();
    // A column of a row as the query reads it.
    QString Valor(int linha, const QString& campo) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

private:
    Query& query_;
    std::vector<Coluna> colunas_;
};

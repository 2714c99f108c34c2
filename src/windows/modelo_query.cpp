/*
 * Shows a Query's rows in Qt grids without copying them. GradeDeLista makes a read-only table over
 * any model. ModeloQuery reports the query's RecordCount as its rows and its column list as its
 * columns, and reads each cell from the query only when a view asks for it. After the query is run
 * again, Recarrega must be called so views drop what they hold.
 */
#include "modelo_query.h"

#include "servidor/query.h"

#include <QHeaderView>
#include <QTableView>

QTableView* GradeDeLista(QAbstractItemModel* modelo, QWidget* pai, const char* nome) {
    auto* grade = new QTableView(pai);
    grade->setObjectName(nome);
    grade->setModel(modelo);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->setVisible(false);
    return grade;
}

ModeloQuery::ModeloQuery(Query& query, std::vector<Coluna> colunas, QObject* pai)
    : QAbstractTableModel(pai), query_(query), colunas_(std::move(colunas)) {}

void ModeloQuery::Recarrega() {
    // An empty reset is enough: views forget every row and ask rowCount and data again.
    beginResetModel();
    endResetModel();
}

int ModeloQuery::rowCount(const QModelIndex& pai) const {
    // A flat table, so any valid parent has no children.
    return pai.isValid() ? 0 : query_.RecordCount();
}

int ModeloQuery::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
}

QString ModeloQuery::Valor(int linha, const QString& campo) const {
    // A row out of range gives an empty string; for example, row 5 of a query with 5 records.
    if (linha < 0 || linha >= query_.RecordCount()) {
        return {};
    }
    return query_.CampoDaLinha(linha, campo).AsString();
}

QVariant ModeloQuery::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= query_.RecordCount()) {
        return {};
    }
    // at throws for a column beyond the list instead of reading past it.
    const Coluna& coluna = colunas_.at(indice.column());
    if (papel == Qt::TextAlignmentRole) {
        return QVariant::fromValue(coluna.alinhamento);
    }
    if (papel != Qt::DisplayRole) {
        return {};
    }
    const Campo campo = query_.CampoDaLinha(indice.row(), coluna.campo);
    // A column's formato, when set, decides the text; otherwise the field's own text is shown.
    return coluna.formato ? coluna.formato(campo) : campo.AsString();
}

QVariant ModeloQuery::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 &&
        secao < static_cast<int>(colunas_.size())) {
        return colunas_[secao].titulo;
    }
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

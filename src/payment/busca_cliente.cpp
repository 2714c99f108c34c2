#include "busca_cliente.h"

#include "selling/caixa.h"
#include "valores/texto.h"

int BuscaClienteRapida(Caixa& caixa, const QString& texto) {
    Query& q = caixa.qryCliente;
    q.Close();
    q.SQL = QStringList{"SELECT * FROM cadcliente", "WHERE CLIENTE LIKE :padrao ESCAPE '!'",
                        // a text without digits is no document: it must not match every
                        // customer whose CPF or CNPJ is blank
                        "OR (documento(:texto)<>'' AND (documento(CPF) =documento(:texto)",
                        "OR documento(CNPJ)=documento(:texto)))"};
    q.ParamByName("padrao", PadraoContem(texto));
    q.ParamByName("texto", texto);
    q.Open();
    return q.RecordCount();
}

void ListaClientes(Query& qryCliente, const QString& filtro) {
    qryCliente.Close();
    qryCliente.SQL = QStringList{
        "select codcli, cliente, fantasia,if(LENGTH(cnpj)=18, cnpj, cpf) cpfcnpj ,",
        " concat(endereco,', ',numero) endereco , bairro, CONCAT( cidade,' - ', uf) cidade",
        " FROM cadcliente", "where cliente <>''"};
    if (!filtro.isEmpty()) {
        qryCliente.SQL << "and( CLIENTE LIKE :padrao ESCAPE '!'"
                       << "OR FANTASIA LIKE :padrao ESCAPE '!')";
        qryCliente.ParamByName("padrao", PadraoContem(filtro));
    }
    qryCliente.SQL << "ORDER BY CLIENTE";
    qryCliente.Open();
}

void EscolheCliente(Caixa& caixa, qint64 codcli, bool pagamentoAberto) {
    if (pagamentoAberto) {
        Query& q = caixa.qryCliente;
        q.Close();
        // A number of the list, not typed text: the query can be reopened as it stands.
        q.SQL = QStringList{"SELECT * FROM cadcliente", "WHERE codcli=" + QString::number(codcli)};
        q.Open();
    }
    caixa.Estado.CodCliVenda = static_cast<int>(codcli);
}

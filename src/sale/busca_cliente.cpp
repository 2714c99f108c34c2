#include "busca_cliente.h"

#include "caixa.h"

QString PadraoContem(const QString& texto) {
    QString padrao = texto;
    padrao.replace(u'!', "!!").replace(u'%', "!%").replace(u'_', "!_");
    return "%" + padrao + "%";
}

int BuscaClienteRapida(Caixa& caixa, const QString& texto) {
    Query& q = caixa.qryCliente;
    q.Close();
    q.SQL = QStringList{"SELECT * FROM CADCLIENTE", "WHERE CLIENTE LIKE :padrao ESCAPE '!'",
                        // a text without digits is no document: it must not match every
                        // customer whose CPF or CNPJ is blank
                        "OR (documento(:texto)<>'' AND (documento(CPF) =documento(:texto)",
                        "OR documento(CNPJ)=documento(:texto)))"};
    q.ParamByName("padrao", PadraoContem(texto));
    q.ParamByName("texto", texto);
    q.Open();
    return q.RecordCount();
}

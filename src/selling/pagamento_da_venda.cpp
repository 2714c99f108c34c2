#include "pagamento_da_venda.h"

#include "configuracoes.h"
#include "servidor/query.h"

void DevolveCreditosDaVenda(Conexao& conexao, qint64 numped) {
    // Looked for without a lock (a sale without credits, the most of them, locks nothing of the
    // credits' table), and given back in the same statement, travelling with the finishing's.
    Query devolve(conexao);
    devolve.SQL = QStringList{
        "begin not atomic",
        "  for credito in (select CodCred from credcli where NumPedDest = :numped) do",
        "    update credcli set UsuarioBaixaCredito = null, CodUsuarioBaixaCredito = null,",
        "      DtBaixaCredito = null, NumPedDest = null, codcli = 0",
        "      where CodCred = credito.CodCred and NumPedDest = :numped;",
        "  end for;",
        "end"};
    devolve.ParamByName("numped", numped);
    devolve.ExecSQLAdiado();
}

void ApagaPagamentoDaVenda(Conexao& conexao, qint64 numped) {
    Query apaga(conexao);
    apaga.SQL = QStringList{"delete from cadformapag where numped=:numped"};
    apaga.ParamByName("numped", numped);
    apaga.ExecSQLAdiado();
    apaga.Close();
    apaga.SQL = QStringList{"delete from contasreceber where numped=:numped and NumPedOrig=:numped",
                            " and tipo='F' and dtquitacao is null"};
    apaga.ParamByName("numped", numped);
    apaga.ExecSQLAdiado();
    apaga.Close();
    // A shop database not yet brought up to date (pdv-lumira-banco) has no PIX charges to remove.
    if (TemCobrancasPix(conexao)) {
        apaga.SQL = QStringList{"delete from pixcobranca where numped=:numped"};
        apaga.ParamByName("numped", numped);
        apaga.ExecSQLAdiado();
    }
}

#include "finalizacao_desfeita.h"

#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QThread>
#include <thread>

void ConfereFinalizacaoDesfeitaPeloNo(BancoTeste& banco, Conexao& conexao, Conexao& outra,
                                      bool esperaNoMeio, bool comOsComandos) {
    int tentativas = 0;
    std::thread outroNo;
    auto escreve = [&](const QString& sql) {
        Query q(conexao);
        q.SQL = QStringList{sql};
        q.ExecSQLAdiado();
    };
    // A statement the node finishes after it has rolled the transaction back: its wait is cut
    // short without an error.
    auto esperaNaPrimeira = [&] {
        if (tentativas == 1) {
            escreve(QStringLiteral("do sleep(1.5)"));
        }
    };
    const auto corpo = [&] {
        Query trava(conexao);
        trava.SQL = QStringList{"select Estatistica from pedido where numped=10 for update"};
        trava.Open();
        if (tentativas == 1) {
            // The other node writes the sale's row while this batch runs.
            outroNo = std::thread([&outra] {
                QThread::msleep(500);
                outra.ExecutaTexto(QStringLiteral("update pedido set vlliquido=1 where numped=10"));
            });
        }
        escreve(QStringLiteral("insert into contasreceber set numped=10, moeda=1, vlliq=50"));
        if (esperaNoMeio) {
            esperaNaPrimeira();
        }
        escreve(QStringLiteral("insert into cadformapag set numped=10, valor=50, codmoeda=1"));
        escreve(QStringLiteral("update pedido set Estatistica='S' where numped=10"));
        if (!esperaNoMeio) {
            esperaNaPrimeira();
        }
    };
    const auto comando = [&] {
        if (comOsComandos) {
            EmTransacaoComChave(
                conexao, corpo, [] { return false; }, [&] { ++tentativas; });
        } else {
            EmTransacao(conexao, corpo, [&] { ++tentativas; });
        }
    };
    try {
        comando();
    } catch (const ErroBanco& e) {
        // Too late in the command to run it again on its own: the cashier is told to try again.
        EXPECT_EQ(e.Codigo(), 1213) << e.Mensagem().toStdString();
        comando();
    }
    if (outroNo.joinable()) {
        outroNo.join();
    }
    EXPECT_GE(tentativas, 2) << "the rolled-back transaction passed for committed";
    EXPECT_EQ(banco.Valor("select count(*) from contasreceber where numped=10"), "1");
    EXPECT_EQ(banco.Valor("select count(*) from cadformapag where numped=10"), "1");
    EXPECT_EQ(banco.Valor("select concat(Estatistica, '/', vlliquido) from pedido where numped=10"),
              "S/1");
}

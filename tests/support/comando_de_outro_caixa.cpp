/*
 * Helpers that set up lock contention between registers. One function reads the server's number
 * for a connection, and another keeps opening connections until one gets a wanted number.
 * ComandoDeOutroCaixa holds sale 10's row from a third connection while a background thread's
 * update waits on that row. The thread's outcome goes into falha_, which Termina reads only after
 * join; the destructor calls Termina too, so the thread is never left joinable.
 */
#include "comando_de_outro_caixa.h"

#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"

qint64 IdDaConexao(Conexao& conexao) {
    Query q(conexao);
    q.SQL = QStringList{"select connection_id() id"};
    q.Open();
    return q.FieldByName("id").AsInteger();
}

std::unique_ptr<Conexao> ConexaoComONumero(const std::function<void(Conexao&)>& configura,
                                           qint64 id, qint64 tentativas, bool& passou) {
    passou = false;
    for (qint64 i = 0; i < tentativas; ++i) {
        auto c = std::make_unique<Conexao>();
        configura(*c);
        c->Connect();
        const qint64 numero = IdDaConexao(*c);
        if (numero == id) {
            return c;
        }
        // Once a number above `id` has been handed out, the loop gives up instead of using the
        // rest of its tries.
        if (numero > id) {
            passou = true;
            return nullptr;
        }
    }
    return nullptr;
}

ComandoDeOutroCaixa::ComandoDeOutroCaixa(Conexao& outroCaixa, Conexao& terceiro)
    : terceiro_(terceiro) {
    // With autocommit off, the FOR UPDATE lock below stays held until Termina's rollback.
    terceiro_.ExecutaTexto(QStringLiteral("set session autocommit=0"));
    terceiro_.ExecutaTexto(
        QStringLiteral("select Estatistica from pedido where numped=10 for update"));
    comando_ = std::thread([this, &outroCaixa] {
        try {
            EmTransacao(outroCaixa, [&] {
                outroCaixa.ExecutaTexto(
                    QStringLiteral("update pedido set vlliquido=7 where numped=10"));
            });
        } catch (const ErroBanco& e) {
            falha_ = std::to_string(e.Codigo()) + " " + e.Mensagem().toStdString();
        }
    });
}

ComandoDeOutroCaixa::~ComandoDeOutroCaixa() {
    if (comando_.joinable()) {
        Termina();
    }
}

std::string ComandoDeOutroCaixa::Termina() {
    terceiro_.ExecutaTexto(QStringLiteral("rollback"));
    terceiro_.ExecutaTexto(QStringLiteral("set session autocommit=1"));
    comando_.join();
    return falha_;
}

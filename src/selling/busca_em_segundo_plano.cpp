#include "busca_em_segundo_plano.h"

#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"

namespace {
constexpr int kConsultaInterrompida = 1317;
}

BuscaEmSegundoPlano::BuscaEmSegundoPlano(Conexao& principal, Leitura leitura)
    : principal_(principal), leitura_(std::move(leitura)), modelo_(std::make_unique<Conexao>()) {
    modelo_->CopiaParametros(principal);
    trabalhador_.moveToThread(&linha_);
    linha_.start();
}

BuscaEmSegundoPlano::~BuscaEmSegundoPlano() {
    Cancela();
    QMetaObject::invokeMethod(
        &trabalhador_,
        [this] {
            conexao_.reset();
            trabalhador_.moveToThread(contexto_.thread());  // dies with its owner
        },
        Qt::BlockingQueuedConnection);
    linha_.quit();
    linha_.wait();
}

ConsultaProdutos::Pagina BuscaEmSegundoPlano::LePrimeiraPagina(Conexao& conexao,
                                                               const QString& texto) {
    Query query(conexao);
    return ConsultaProdutos::LePagina(query, texto, 0);
}

void BuscaEmSegundoPlano::Pede(const QString& texto) {
    const int pedido = ++ultimo_;
    interrompeSeRodando();
    QMetaObject::invokeMethod(
        &trabalhador_, [this, pedido, texto] { executa(pedido, texto); }, Qt::QueuedConnection);
}

void BuscaEmSegundoPlano::Cancela() {
    ++ultimo_;
    interrompeSeRodando();
}

// The older search may end on its own before the order arrives, and the order may then stop the
// newest one instead: that one sees the interruption and runs again.
void BuscaEmSegundoPlano::interrompeSeRodando() {
    const qint64 id = idNoServidor_.load();
    if (rodando_.load() == 0 || id == 0) {
        return;
    }
    // On another server (a cluster's other node, the register moved meanwhile) the number is
    // another connection's, perhaps another register's command: the search runs to its end there,
    // and its answer is dropped.
    {
        const QMutexLocker trava(&travaDoServidor_);
        if (!principal_.Connected() || principal_.Server != servidorDaBusca_) {
            return;
        }
    }
    try {
        principal_.ExecutaTexto(QStringLiteral("kill query %1").arg(id));
    } catch (const ErroBanco&) {
        // The search ended on its own meanwhile, or the server is away: nothing to stop.
    }
}

void BuscaEmSegundoPlano::conecta() {
    // A connection made anew (the server restarted) has another number there, and the old one
    // may be another register's by then: none is stopped until the new one is read.
    idNoServidor_ = 0;
    conexao_ = std::make_unique<Conexao>();
    conexao_->CopiaParametros(*modelo_);
    conexao_->AntesDeReconectar = [this] { idNoServidor_ = 0; };
    conexao_->Connect();
    Query id(*conexao_);
    id.SQL = QStringList{"select connection_id() id"};
    id.Open();
    {
        const QMutexLocker trava(&travaDoServidor_);
        servidorDaBusca_ = conexao_->Server;
    }
    idNoServidor_ = id.FieldByName("id").AsInteger();
}

void BuscaEmSegundoPlano::executa(int pedido, const QString& texto) {
    auto entrega = [this, pedido](std::function<void()> aviso) {
        QMetaObject::invokeMethod(
            &contexto_,
            [this, pedido, aviso = std::move(aviso)] {
                if (pedido == ultimo_.load()) {
                    aviso();
                }
            },
            Qt::QueuedConnection);
    };
    constexpr int kTentativas = 3;
    for (int tentativa = 1; pedido == ultimo_.load(); ++tentativa) {
        try {
            if (!conexao_ || !conexao_->Connected() || idNoServidor_.load() == 0) {
                conecta();
            }
            rodando_ = pedido;
            ConsultaProdutos::Pagina pagina = leitura_(*conexao_, texto);
            rodando_ = 0;
            entrega([this, texto, pagina = std::move(pagina)]() mutable {
                if (AoTerminar) {
                    AoTerminar(texto, std::move(pagina));
                }
            });
            return;
        } catch (const ErroBanco& e) {
            rodando_ = 0;
            if (e.Codigo() == kConsultaInterrompida && tentativa < kTentativas) {
                continue;  // stopped in place of an older search
            }
            entrega([this, texto, erro = e.Mensagem()] {
                if (AoFalhar) {
                    AoFalhar(texto, erro);
                }
            });
            return;
        }
    }
}

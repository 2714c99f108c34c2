#include "gaveta_da_janela.h"

#include "abertura_caixa.h"
#include "documents/impressao_venda.h"
#include "fechamento_caixa.h"
#include "liberacao_preco2.h"
#include "locais/diario_local.h"
#include "movimento_caixa.h"
#include "payment/pagamento.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "selling/contingencia_do_caixa.h"
#include "servidor/erro_banco.h"
#include "turno/documentos_turno.h"
#include "valores/texto.h"

#include <QJsonObject>

namespace {

// The server refuses a second open session of a register (its unique key).
constexpr int kSessaoJaAberta = 1062;

}  // namespace

GavetaDaJanela::GavetaDaJanela(Caixa& caixa, ImpressaoVenda& impressao, QWidget* janela)
    : caixa_(caixa), impressao_(impressao), janela_(janela) {
    MostraAbertura = [this]() -> std::optional<Dinheiro> {
        TfrmAberturaCaixa w(caixa_.conexao(), caixa_.dialogos(), janela_);
        w.exec();
        return w.Fundo;
    };
    MostraMovimento = [this](bool sangria, const ConfereValor& confere) {
        TfrmMovimentoCaixa w(caixa_.conexao(), caixa_.dialogos(), sangria, janela_);
        w.ConfereValor = confere;
        w.exec();
        return w.Confirmado;
    };
    MostraFechamento =
        [this](
            const TfrmFechamentoCaixa::Confere& confere,
            const std::optional<std::map<QString, Dinheiro>>& anterior) -> std::optional<Contagem> {
        TfrmFechamentoCaixa w(caixa_.conexao(), caixa_.dialogos(), confere, anterior, janela_);
        w.exec();
        if (!w.Confirmado) {
            return std::nullopt;
        }
        return Contagem{w.Linhas, w.FicaNoCaixa};
    };
    MostraLiberacao = [this](const QString& diferenca) {
        Pagamento semPagamento(caixa_.dialogos());
        TfrmLiberacaoPreco2 w(caixa_, semPagamento, janela_,
                              QStringLiteral("LIBERAÇÃO DE DIFERENÇA"));
        w.DefineAssunto(QStringLiteral("diferença do fechamento de caixa"));
        if (turno_ && turno_->codusur != 0) {
            w.DefineDono(QString::number(turno_->codusur));  // her drawer: someone else's look
        }
        w.MostraLiberado(diferenca);
        w.exec();
        return w.DescontoLiberado;
    };
}

TurnoCaixa GavetaDaJanela::turnoDoCaixa() const {
    return TurnoCaixa(caixa_.conexao(), SoNumeros(caixa_.Sessao.CodFilial).toLongLong(),
                      SoNumeros(caixa_.Sessao.CodCaixa).toLongLong(), caixa_.Maquina);
}

CabecalhoTurno GavetaDaJanela::cabecalho() const {
    const Query& p = caixa_.qryParametros;
    const QString loja = p.Active() && p.TemCampo(QStringLiteral("nomefilial"))
                             ? p.FieldByName("nomefilial").AsString()
                             : QString();
    return {loja, caixa_.Sessao.CodCaixa, caixa_.Sessao.NomeLogin, caixa_.Agora()};
}

void GavetaDaJanela::AposLogin() {
    try {
        abreAposLogin();
        guardaEstado();
    } catch (const std::exception& e) {
        caixa_.dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
}

// What the server said of the drawer, kept in the journal for a restart without the server.
void GavetaDaJanela::guardaEstado() {
    if (!caixa_.contingencia || (caixa_.EmContingencia() && !lidaDoServidor_) ||
        !parametros_.controla || !emOutraMaquina_.isEmpty()) {
        return;
    }
    QJsonObject estado{{"aberto", turno_.has_value()}};
    if (turno_) {
        estado.insert("idturno", turno_->id);
        estado.insert("aberto_em", turno_->abertoEm.toString(Qt::ISODate));
        estado.insert("fundo", turno_->fundo.ParaTexto());
        estado.insert("codusur", turno_->codusur);
        estado.insert("login", turno_->login);
    }
    try {
        caixa_.contingencia->Diario().GuardaGaveta(caixa_.Sessao.CodCaixa, estado);
    } catch (const std::exception& e) {
        qWarning("Situação do caixa não guardada no diário: %s", e.what());
    }
}

void GavetaDaJanela::abreAposLogin() {
    turno_.reset();
    parametros_ = {};
    lidaDoServidor_ = false;
    emOutraMaquina_.clear();
    if (caixa_.EmContingencia() && caixa_.EntrouSemServidor) {
        abreSemServidor();
        return;
    }
    // Logged in online: the server says whether the drawer is open, even when the register went
    // on in contingency with a sale its journal held open.
    TurnoCaixa turno = turnoDoCaixa();
    try {
        parametros_ = turno.LeParametros();
        if (parametros_.controla) {
            turno_ = turno.Aberto();
        }
    } catch (const ErroBanco& e) {
        if (!e.SemConexao() || !caixa_.EmContingencia()) {
            throw;
        }
        parametros_ = {};
        abreSemServidor();
        return;
    }
    lidaDoServidor_ = true;
    if (!parametros_.controla) {
        return;
    }
    if (fechaSessaoDaMaquinaSubstituida() || sessaoDeOutraMaquina()) {
        return;
    }
    const qint64 eu = SoNumeros(caixa_.Sessao.CodUsuario).toLongLong();
    // With a sale taken up the drawer stays as it is: it closes once the sale is finished.
    if (turno_ && turno_->codusur != eu && !caixa_.Estado.CupomAberto) {
        if (caixa_.dialogos().Pergunta(
                "Atenção",
                QStringLiteral("O caixa está aberto por %1 desde %2. Fechar esse caixa agora? "
                               "(um supervisor libera o fechamento)")
                    .arg(turno_->login, turno_->abertoEm.toString("dd/MM/yyyy HH:mm")),
                Icone::Pergunta)) {
            fecha(true);
        }
        return;
    }
    if (turno_) {
        return;
    }
    const std::optional<Dinheiro> fundo = MostraAbertura();
    if (!fundo) {
        return;  // the register stays closed to selling until it is opened
    }
    const QString chave = DiarioLocal::NovaChave();  // the opening's, through every retry
    try {
        turno_ = turno.Abre(eu, *fundo, caixa_.Agora(), chave);
    } catch (const ErroBanco& e) {
        if (e.Codigo() == kSessaoJaAberta) {
            // Opened meanwhile from elsewhere: that session goes on, and the float typed here is
            // not booked.
            turno_ = turno.Aberto();
            if (sessaoDeOutraMaquina()) {
                return;  // opened meanwhile by another machine on this number: not this drawer's
            }
            caixa_.dialogos().Mensagem(
                "Atenção",
                QStringLiteral("A abertura do caixa não foi registrada: o caixa já estava aberto "
                               "no servidor. Confira a gaveta com o supervisor."),
                Icone::Aviso);
            return;
        }
        if (!e.SemConexao() || !caixa_.contingencia) {
            throw;
        }
        // Done or not (a reply lost, the server gone), the opening goes to the journal under the
        // same key: its delivery looks the key up and opens the drawer once.
        diarioDoOperador().RegistraGaveta(QStringLiteral("abre"), {{"valor", fundo->ParaTexto()}},
                                          chave);
        Turno aberto;
        aberto.fundo = *fundo;
        aberto.abertoEm = caixa_.Agora();
        turno_ = aberto;
        caixa_.dialogos().Mensagem(
            "Atenção", semServidor(QStringLiteral("a abertura do caixa ficou guardada")),
            Icone::Aviso);
    }
    if (!caixa_.Estado.CupomAberto) {
        caixa_.Tela.lblMensagem = caixa_.MensagemDeEstado(QStringLiteral("CAIXA LIVRE"));
    }
}

bool GavetaDaJanela::deOutraMaquina() const {
    return turno_ && !turno_->maquina.isEmpty() && turno_->maquina != caixa_.Maquina;
}

// Two machines on one register number would share one session for two drawers: a session another
// machine opened is not this one's, which sells nothing until its number is set apart (or that
// drawer is closed there). True (said to the cashier) when turno_ was such a session.
bool GavetaDaJanela::sessaoDeOutraMaquina() {
    if (!deOutraMaquina()) {
        return false;
    }
    emOutraMaquina_ =
        QStringLiteral(
            "O caixa %1 está aberto em outra máquina desde %2 (operador %3): cada máquina precisa "
            "do seu número de caixa (Numero em [Caixa] de pdv-lumira.conf; pdv-lumira-banco "
            "--caixa N). Acerte o número deste computador ou feche o caixa na outra máquina.")
            .arg(caixa_.Sessao.CodCaixa, turno_->abertoEm.toString("dd/MM/yyyy HH:mm"),
                 turno_->login);
    turno_.reset();
    caixa_.dialogos().Mensagem("Atenção", emOutraMaquina_, Icone::Aviso);
    return true;
}

// The journal, its commands from now on signed by the operator at the till and this register.
DiarioLocal& GavetaDaJanela::diarioDoOperador() {
    const SessaoOperador& sessao = caixa_.Sessao;
    caixa_.contingencia->DefineAutor(
        {sessao.CodUsuario, sessao.NomeLogin, SoNumeros(sessao.CodCaixa)});
    return caixa_.contingencia->Diario();
}

// What the cashier is told of a drawer's command that met the server gone ("a sangria ficou
// guardada").
QString GavetaDaJanela::semServidor(const QString& oQueFicou) {
    return QStringLiteral(
               "Sem conexão com o servidor de dados: %1 neste computador e vai ao servidor "
               "quando ele responder, uma vez só. Não é preciso repetir.")
        .arg(oQueFicou);
}

// Without the server the branch's choice comes from the local copy, and the opening is kept in
// the journal (delivered with the till's time once the server answers).
void GavetaDaJanela::abreSemServidor() {
    try {
        parametros_ =
            TurnoCaixa(caixa_.ConexaoDeLeitura(), SoNumeros(caixa_.Sessao.CodFilial).toLongLong(),
                       SoNumeros(caixa_.Sessao.CodCaixa).toLongLong())
                .LeParametros();
    } catch (const ErroBanco& e) {
        qWarning("Controle do caixa não lido da cópia local: %s", qUtf8Printable(e.ParaLog()));
        return;  // a copy made before the drawer was controlled: selling as without it
    }
    if (!parametros_.controla || !caixa_.contingencia) {
        return;
    }
    // Opened here without the server, and still to deliver: open, with the float typed then.
    for (const DiarioLocal::ComandoGaveta& c : caixa_.contingencia->Diario().GavetaPendente()) {
        if (c.tipo == QLatin1String("abre") && SoNumeros(c.autor.codcaixa).toLongLong() ==
                                                   SoNumeros(caixa_.Sessao.CodCaixa).toLongLong()) {
            Turno aberto;
            aberto.fundo = Dinheiro::DeTexto(c.dados.value("valor").toString());
            aberto.abertoEm = c.feitoEm;
            aberto.login = c.autor.login;
            turno_ = aberto;
            return;
        }
    }
    // Open on the server at the last contact: it stays open, and no float is asked again.
    if (const auto vista = caixa_.contingencia->Diario().GavetaVista(caixa_.Sessao.CodCaixa);
        vista && vista->value("aberto").toBool()) {
        Turno aberto;
        aberto.id = vista->value("idturno").toInteger();
        aberto.abertoEm = QDateTime::fromString(vista->value("aberto_em").toString(), Qt::ISODate);
        aberto.fundo = Dinheiro::DeTexto(vista->value("fundo").toString());
        aberto.codusur = vista->value("codusur").toInteger();
        aberto.login = vista->value("login").toString();
        turno_ = aberto;
        return;
    }
    const std::optional<Dinheiro> fundo = MostraAbertura();
    if (!fundo) {
        return;
    }
    diarioDoOperador().RegistraGaveta(QStringLiteral("abre"), {{"valor", fundo->ParaTexto()}});
    Turno aberto;  // known to the server once delivered
    aberto.fundo = *fundo;
    aberto.abertoEm = caixa_.Agora();
    turno_ = aberto;
}

std::optional<QString> GavetaDaJanela::MotivoFechado() const {
    if (!emOutraMaquina_.isEmpty()) {
        return emOutraMaquina_;
    }
    if (fechamentoEmDuvida_) {
        // Closed in the books, maybe: nothing is sold into a session that may have ended.
        return QStringLiteral(
            "O fechamento do caixa está em conferência: tecle Ctrl+F com o servidor de dados "
            "respondendo.");
    }
    if (!parametros_.controla || turno_) {
        return std::nullopt;
    }
    return QStringLiteral(
        "O caixa está fechado: faça a abertura de caixa (o fundo de troco) "
        "para vender.");
}

bool GavetaDaJanela::podeMexerNaGaveta(const QString& oQue, bool precisaDoServidor) {
    Dialogos& d = caixa_.dialogos();
    if (fechamentoEmDuvida_ || !emOutraMaquina_.isEmpty()) {
        d.Mensagem("Atenção", *MotivoFechado(), Icone::Aviso);
        return false;
    }
    if (caixa_.Estado.CupomAberto) {
        d.Mensagem("Atenção", oQue + " não pode ser feito com uma venda aberta.", Icone::Aviso);
        return false;
    }
    if (caixa_.EmContingencia()) {
        if (!precisaDoServidor && parametros_.controla && turno_) {
            return true;  // kept in the journal
        }
        d.Mensagem("Atenção", oQue + " precisa do servidor de dados, que não está respondendo.",
                   Icone::Aviso);
        return false;
    }
    if (!parametros_.controla) {
        parametros_ = turnoDoCaixa().LeParametros();
    }
    if (!parametros_.controla) {
        d.Mensagem("Atenção",
                   "Esta loja não controla o caixa (pdv-lumira-banco --controle-caixa S liga).",
                   Icone::Informacao);
        return false;
    }
    turno_ = turnoDoCaixa().Aberto();
    if (sessaoDeOutraMaquina()) {
        return false;  // opened meanwhile by another machine on this number: not this drawer
    }
    if (!turno_) {
        d.Mensagem("Atenção", "O caixa não está aberto.", Icone::Aviso);
        return false;
    }
    return true;
}

void GavetaDaJanela::Sangria() {
    movimento(true);
}

void GavetaDaJanela::Suprimento() {
    movimento(false);
}

void GavetaDaJanela::movimento(bool sangria) {
    if (!podeMexerNaGaveta(sangria ? QStringLiteral("A sangria") : QStringLiteral("O suprimento"),
                           false)) {
        return;
    }
    // Online, a drop above what the drawer should hold is refused as it is typed (and again in
    // the drop's transaction); without the server the cash has left the drawer as it was done.
    ConfereValor confere;
    if (sangria && !caixa_.EmContingencia()) {
        confere = [this](Dinheiro valor) { return turnoDoCaixa().RecusaSangria(*turno_, valor); };
    }
    const auto confirmado = MostraMovimento(sangria, confere);
    if (!confirmado) {
        return;
    }
    const MovimentoCaixa m{sangria ? 'S' : 'U', confirmado->first, confirmado->second,
                           caixa_.Sessao.NomeLogin, caixa_.Agora()};
    // The command's key, made as the cashier confirms it and kept through every retry, cut and
    // delivery: the drop is booked once whatever happens to the replies.
    const QString chave = DiarioLocal::NovaChave();
    auto guardaNoDiario = [&] {
        diarioDoOperador().RegistraGaveta(QString(QChar::fromLatin1(m.tipo)),
                                          {{"valor", m.valor.ParaTexto()}, {"motivo", m.motivo}},
                                          chave);
    };
    QString aviso;
    if (caixa_.EmContingencia()) {
        // No balance to check without the server: the drop is kept as it was done.
        guardaNoDiario();
    } else {
        try {
            turnoDoCaixa().Movimenta(*turno_, m, SoNumeros(caixa_.Sessao.CodUsuario).toLongLong(),
                                     chave);
        } catch (const ErroBanco& e) {
            if (!e.SemConexao() || !caixa_.contingencia) {
                throw;
            }
            // Done or not (a COMMIT whose reply was cut, the server gone): the journal delivers
            // it under the same key, which the server looks up before doing it.
            guardaNoDiario();
            aviso = semServidor(sangria ? QStringLiteral("a sangria ficou guardada")
                                        : QStringLiteral("o suprimento ficou guardado"));
        }
    }
    try {
        const CabecalhoTurno c = cabecalho();
        // Two copies: one goes in the safe's bag. The slip opens the drawer.
        impressao_.ImprimeDocumentoDoCaixa(
            [&](int colunas) { return ComprovanteMovimento(c, m, colunas); }, 2);
    } catch (const std::exception& e) {
        caixa_.dialogos().Mensagem("Atenção",
                                   QStringLiteral("Gravado, mas o comprovante não foi impresso: ") +
                                       QString::fromUtf8(e.what()),
                                   Icone::Aviso);
    }
    if (!aviso.isEmpty()) {
        caixa_.dialogos().Mensagem("Atenção", aviso, Icone::Aviso);
    }
}

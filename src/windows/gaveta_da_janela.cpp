#include "gaveta_da_janela.h"

#include "abertura_caixa.h"
#include "data/dialogos.h"
#include "data/diario_local.h"
#include "data/erro_banco.h"
#include "data/formato_numero.h"
#include "data/texto.h"
#include "documents/impressao_venda.h"
#include "fechamento_caixa.h"
#include "liberacao_preco2.h"
#include "movimento_caixa.h"
#include "payment/pagamento.h"
#include "selling/caixa.h"
#include "selling/contingencia_do_caixa.h"
#include "turno/documentos_turno.h"

#include <QJsonObject>

namespace {

// The server refuses a second open session of a register (its unique key).
constexpr int kSessaoJaAberta = 1062;

QString reais(Dinheiro valor) {
    return FormatFloat("##,##0.00", valor.ParaDouble());
}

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
    if (sessaoDeOutraMaquina()) {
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

// Two machines on one register number would share one session for two drawers: a session another
// machine opened is not this one's, which sells nothing until its number is set apart (or that
// drawer is closed there). True (said to the cashier) when turno_ was such a session.
bool GavetaDaJanela::sessaoDeOutraMaquina() {
    if (!turno_ || turno_->maquina.isEmpty() || turno_->maquina == caixa_.Maquina) {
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

void GavetaDaJanela::Fechamento() {
    if (fechamentoEmDuvida_ && !caixa_.EmContingencia()) {
        // A closing whose reply was lost: its key says whether it was done.
        if (turnoDoCaixa().Feito(fechamentoEmDuvida_->chave)) {
            const FechamentoEmDuvida feito = *fechamentoEmDuvida_;
            fechamentoEmDuvida_.reset();
            concluiFechamento(feito);
            return;
        }
        fechamentoEmDuvida_.reset();  // not done: the cashier closes as usual
    }
    if (!podeMexerNaGaveta(QStringLiteral("O fechamento"), true)) {
        return;
    }
    fecha(false);
}

void GavetaDaJanela::fecha(bool forcaLiberacao) {
    Dialogos& d = caixa_.dialogos();
    const int gaveta = caixa_.contingencia
                           ? static_cast<int>(caixa_.contingencia->Diario().GavetaPendente().size())
                           : 0;
    // A sale held for a person (the server refused it) does not keep the drawer from closing: it
    // is listed on the report apart, its money never counted as delivered.
    const auto retidas = caixa_.contingencia ? caixa_.contingencia->Retidas()
                                             : std::vector<ContingenciaDoCaixa::VendaRetida>{};
    if (const int pendentes = caixa_.Pendentes() - static_cast<int>(retidas.size()) + gaveta;
        pendentes > 0) {
        d.Mensagem("Atenção",
                   QStringLiteral("O fechamento precisa no servidor de tudo o que foi feito em "
                                  "contingência: %1 venda(s) ou movimento(s) de caixa a enviar.")
                       .arg(pendentes),
                   Icone::Aviso);
        return;
    }
    TurnoCaixa turno = turnoDoCaixa();
    const Turno aberto = *turno_;
    // The counts already compared: the window opens on the last one, and the first one's
    // difference stands whatever a recount says.
    const auto contagens = turno.Contagens(aberto);
    std::optional<std::map<QString, Dinheiro>> anterior;
    if (!contagens.empty()) {
        anterior = contagens.back();
    }
    const auto contagem = MostraFechamento(
        [&](const std::map<QString, Dinheiro>& contados) {
            std::vector<LinhaFechamento> linhas = turno.Confere(aberto, contados);
            turno.RegistraContagem(aberto, linhas, caixa_.Agora());
            return linhas;
        },
        anterior);
    if (!contagem) {
        return;
    }
    const Dinheiro contada = TurnoCaixa::DiferencaTotal(contagem->linhas);
    const std::optional<Dinheiro> primeira = turno.DiferencaDaPrimeiraContagem(aberto);
    const Dinheiro diferenca =
        TurnoCaixa::DiferencaDoFechamento(primeira, contada, parametros_.limiteDiferenca);
    std::optional<qint64> supervisor;
    QString nomeSupervisor;
    if (forcaLiberacao || TurnoCaixa::PrecisaLiberacao(diferenca, parametros_.limiteDiferenca)) {
        // The supervisor sees what is released: the first count's difference beside a recount
        // that found another.
        const QString liberada =
            primeira && *primeira != contada
                ? QStringLiteral("DIFERENÇA DA PRIMEIRA CONTAGEM: %1\nRECONTAGEM: %2")
                      .arg(reais(*primeira), reais(contada))
                : QStringLiteral("DIFERENÇA: %1").arg(reais(contada));
        // The count stays recorded whatever happens here: a refused or cancelled release asks
        // again, and a later Ctrl+F opens on the same count.
        while (!MostraLiberacao(
            liberada + QStringLiteral("\nLIMITE: %1").arg(reais(parametros_.limiteDiferenca)))) {
            if (!d.Pergunta("Atenção",
                            QStringLiteral("Diferença de %1 (limite de %2): o fechamento precisa "
                                           "da liberação de um supervisor. Chamar o supervisor "
                                           "de novo?")
                                .arg(reais(diferenca), reais(parametros_.limiteDiferenca)),
                            Icone::Pergunta)) {
                return;
            }
        }
        supervisor = SoNumeros(caixa_.Estado.CodSupervisorLiberacao).toLongLong();
        nomeSupervisor = caixa_.Estado.LoginSupervisorLiberacao;
    }
    FechamentoEmDuvida feito{DiarioLocal::NovaChave(), aberto, *contagem, nomeSupervisor,
                             caixa_.Agora(),           {},     primeira,  diferenca};
    for (const ContingenciaDoCaixa::VendaRetida& v : retidas) {
        feito.retidas.emplace_back(
            v.provisorio + QStringLiteral(" ") + v.abertaEm.toString("dd/MM HH:mm"), v.total);
    }
    try {
        turno.Fecha(aberto, contagem->linhas, contagem->ficaNoCaixa,
                    SoNumeros(caixa_.Sessao.CodUsuario).toLongLong(), supervisor, feito.agora,
                    feito.chave);
    } catch (const ErroBanco& e) {
        if (!e.SemConexao()) {
            throw;
        }
        // The COMMIT may have been done with its reply lost: the next Ctrl+F looks the key up.
        fechamentoEmDuvida_ = feito;
        d.Mensagem("Atenção",
                   QStringLiteral("Sem conexão com o servidor de dados: não se sabe se o "
                                  "fechamento foi gravado. Tecle Ctrl+F quando o servidor "
                                  "responder: o caixa confere e termina o fechamento."),
                   Icone::Aviso);
        return;
    }
    concluiFechamento(feito);
}

// The closing done: the drawer closed for the register, its report, and back to the login.
void GavetaDaJanela::concluiFechamento(const FechamentoEmDuvida& feito) {
    Dialogos& d = caixa_.dialogos();
    TurnoCaixa turno = turnoDoCaixa();
    const QDateTime& agora = feito.agora;
    turno_.reset();
    guardaEstado();
    caixa_.Tela.lblMensagem = QStringLiteral("CAIXA FECHADO");
    try {
        Turno fechado = feito.turno;
        fechado.fechadoEm = agora;
        const ResumoFechamento r{fechado,
                                 feito.contagem.linhas,
                                 turno.Movimentos(fechado),
                                 feito.contagem.ficaNoCaixa,
                                 turno.VendasDoTurno(fechado),
                                 feito.supervisor,
                                 feito.retidas,
                                 feito.diferencaPrimeiraContagem,
                                 feito.diferencaLiberada};
        CabecalhoTurno c = cabecalho();
        c.agora = agora;
        impressao_.ImprimeDocumentoDoCaixa(
            [&](int colunas) { return RelatorioFechamento(c, r, colunas); });
    } catch (const std::exception& e) {
        d.Mensagem("Atenção",
                   QStringLiteral("Caixa fechado, mas o relatório não foi impresso: ") +
                       QString::fromUtf8(e.what()),
                   Icone::Aviso);
    }
    if (AoFechar) {
        AoFechar();
    }
}

void GavetaDaJanela::ReimprimeFechamento() {
    TurnoCaixa turno = turnoDoCaixa();
    const std::optional<TurnoCaixa::Fechado> f = turno.UltimoFechado();
    if (!f) {
        caixa_.dialogos().Mensagem("Atenção", "Este caixa ainda não foi fechado.", Icone::Aviso);
        return;
    }
    // What was released, as the closing decided it (under the branch's limit of now).
    const Dinheiro liberada = TurnoCaixa::DiferencaDoFechamento(
        f->diferencaPrimeiraContagem, TurnoCaixa::DiferencaTotal(f->linhas),
        turno.LeParametros().limiteDiferenca);
    const ResumoFechamento r{f->turno,
                             f->linhas,
                             turno.Movimentos(f->turno),
                             f->ficaNoCaixa,
                             turno.VendasDoTurno(f->turno),
                             f->supervisor,
                             {},
                             f->diferencaPrimeiraContagem,
                             liberada};
    CabecalhoTurno c = cabecalho();
    c.agora = f->fechadoEm;
    c.reimpressao = true;
    impressao_.ImprimeDocumentoDoCaixa(
        [&](int colunas) { return RelatorioFechamento(c, r, colunas); });
}

void GavetaDaJanela::ReimprimeMovimentos() {
    TurnoCaixa turno = turnoDoCaixa();
    const std::optional<Turno> t = turno.UltimoTurno();
    const std::vector<MovimentoCaixa> movimentos =
        t ? turno.Movimentos(*t) : std::vector<MovimentoCaixa>{};
    if (movimentos.empty()) {
        caixa_.dialogos().Mensagem("Atenção", "Nenhuma sangria ou suprimento neste caixa.",
                                   Icone::Aviso);
        return;
    }
    CabecalhoTurno c = cabecalho();
    c.reimpressao = true;
    for (const MovimentoCaixa& m : movimentos) {
        c.operador = m.login;
        c.agora = m.momento;
        impressao_.ImprimeDocumentoDoCaixa(
            [&](int colunas) { return ComprovanteMovimento(c, m, colunas); });
    }
}

// The drawer's closing at the sale window (Ctrl+F, or offered at a login): the blind count, the
// supervisor's release, the closing report; a closing whose reply was lost, looked up; the
// session a replaced machine left open; and the reprints of the closing and the slips.
#include "documents/impressao_venda.h"
#include "gaveta_da_janela.h"
#include "locais/diario_local.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "selling/contingencia_do_caixa.h"
#include "servidor/erro_banco.h"
#include "turno/documentos_turno.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

namespace {

QString reais(Dinheiro valor) {
    return FormatFloat("##,##0.00", valor.ParaDouble());
}

}  // namespace

// A session the machine this one replaces left open (a machine lost, and a new one restored from
// its copy with the same register number) is never sold into here. When the cashier says the
// other machine sells no more, it is closed here as another operator's drawer is, with the blind
// count and a supervisor's release; after it this machine opens its own. True when the cashier
// said so (the session closed, or left as the closing ended and said).
bool GavetaDaJanela::fechaSessaoDaMaquinaSubstituida() {
    if (!deOutraMaquina() || caixa_.Estado.CupomAberto) {
        return false;
    }
    if (!caixa_.dialogos().Pergunta(
            "Atenção",
            QStringLiteral("O caixa %1 está aberto em outra máquina desde %2 (operador %3). Esta "
                           "máquina ficou no lugar daquela, que não vende mais (perdida ou "
                           "trocada)? Se ficou, o caixa dela é fechado aqui: conte a gaveta dela, "
                           "e um supervisor libera o fechamento.")
                .arg(caixa_.Sessao.CodCaixa, turno_->abertoEm.toString("dd/MM/yyyy HH:mm"),
                     turno_->login),
            Icone::Pergunta)) {
        return false;
    }
    emOutraMaquina_.clear();
    fecha(true);
    if (turno_ && !fechamentoEmDuvida_) {
        sessaoDeOutraMaquina();  // not closed: still not this machine's to sell into
    }
    return true;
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
    if (!emOutraMaquina_.isEmpty() && !caixa_.EmContingencia() && !caixa_.Estado.CupomAberto) {
        // The other machine's session, as it is now: closed there meanwhile, or to close here.
        emOutraMaquina_.clear();
        turno_ = turnoDoCaixa().Aberto();
        if (fechaSessaoDaMaquinaSubstituida()) {
            return;
        }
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

/*
 * The register's side of an outage. `CaixaEmContingencia` works through `PartesDoCaixa` on the
 * register's screen, state, item list and its `ContingenciaDoCaixa` pointer, which may be null.
 * `Entra` switches selling to the local copy and carries an open sale's items into the journal;
 * `AbreVenda` and `RetomaVenda` open or take up a journal sale, each naming the author first
 * through `autor`. While `Ativa`, reads go to the copy's connection. `ServidorDeVolta` sets
 * `voltarAoServidor_`, and `VoltaSeServidorDeVolta` leaves contingency only once no sale is open;
 * the rest writes the status line from the journal's counts.
 */
#include "caixa_em_contingencia.h"

#include "contingencia_do_caixa.h"
#include "estado_caixa.h"
#include "registro/dialogos.h"
#include "servidor/conexao.h"
#include "servidor/query.h"
#include "sessao_operador.h"
#include "tela_venda.h"
#include "valores/texto.h"

#include <QTime>
#include <utility>

bool CaixaEmContingencia::Ativa() const {
    // Both must hold: a register with no contingency object is never in contingency, and the
    // pointer is checked before it is dereferenced.
    return caixa_.contingencia && caixa_.contingencia->Ativa();
}

bool CaixaEmContingencia::Entra(const std::vector<ListaItens::Item>& itensNaTela,
                                const QString& recusa) {
    ContingenciaDoCaixa* contingencia = caixa_.contingencia;
    if (!contingencia) {
        return false;
    }
    // `autor`, `Diario` and `Entra` may each throw; any exception becomes a warning and a false
    // return, with `voltarAoServidor_` and the screen left as they were.
    try {
        autor();
        contingencia->Diario();  // a journal that cannot be written sells nothing
        if (!contingencia->Entra()) {
            qWarning("Sem cópia local para vender em contingência");
            return false;
        }
    } catch (const std::exception& e) {
        qWarning("Contingência indisponível: %s", e.what());
        return false;
    }
    // Entering clears the flag, so a server seen back earlier does not end this contingency at the
    // next `VoltaSeServidorDeVolta`; only `ServidorDeVolta` or `RetomaVenda` set it again.
    voltarAoServidor_ = false;
    qWarning("Servidor de dados sem resposta: vendendo em contingência (cópia local de %s)",
             qUtf8Printable(contingencia->CopiaFeitaEm().toString("dd/MM/yyyy HH:mm")));
    SemConexao(recusa);
    caixa_.Tela.lblMensagem = QString::fromUtf8(ContingenciaDoCaixa::kAviso);
    // `std::exchange` sets `recusaAvisada_` and yields its old value, so the refusal's message
    // shows only once until `ConexaoRestabelecida` clears the flag.
    if (!recusa.isEmpty() && !std::exchange(recusaAvisada_, true)) {
        caixa_.dialogos.Mensagem(
            "Atenção", recusa + QStringLiteral(" Até lá, este caixa vende em contingência."),
            Icone::Aviso);
    }
    avisaCopiaAntiga();
    // An open sale goes on in the journal under its same number with the items the list showed,
    // and the list is then reloaded from the journal.
    if (caixa_.Estado.CupomAberto) {
        contingencia->AbreVenda(caixa_.Estado.NumeroDaVenda(), itensNaTela);
        MostraItensLocais();
    }
    return true;
}

void CaixaEmContingencia::AbreVenda() {
    autor();
    // Number 0 and no items: the journal's provisional number, read next, becomes the sale's
    // number and the receipt's COO.
    caixa_.contingencia->AbreVenda(0, {});
    caixa_.Estado.NumPedAtual = caixa_.contingencia->NumeroProvisorio();
    caixa_.Estado.CupomAberto = true;
    caixa_.Tela.lblMensagem = MensagemDeEstado("VENDA");
    caixa_.Tela.lblCOO = caixa_.Estado.NumPedAtual;
    MostraItensLocais();
}

bool CaixaEmContingencia::RetomaVenda() {
    ContingenciaDoCaixa* contingencia = caixa_.contingencia;
    if (!contingencia) {
        return false;
    }
    autor();  // the sale this register left open, not another's
    // `Entra` is tried only when the journal holds an open sale; either failing returns false
    // without taking anything up.
    if (!contingencia->Diario().VendaAberta() || !contingencia->Entra()) {
        return false;
    }
    contingencia->RetomaVenda();
    voltarAoServidor_ = true;  // the sale ends in contingency; the next one tries the server
    return true;
}

// Prices and products may have changed since an old copy was made: the cashier is told once, as
// contingency begins.
void CaixaEmContingencia::avisaCopiaAntiga() {
    const QDateTime feita = caixa_.contingencia->CopiaFeitaEm();
    // Whole hours, rounded down by integer division: a copy made 5 h 59 min ago gives 5, compared
    // against `HorasCopiaAntiga`.
    const qint64 horas = feita.secsTo(QDateTime::currentDateTime()) / 3600;
    if (horas >= caixa_.contingencia->HorasCopiaAntiga) {
        caixa_.dialogos.Mensagem(
            "Atenção",
            QStringLiteral("Vendendo em contingência com a cópia local de %1 (há %2 horas): "
                           "preços e produtos podem estar desatualizados.")
                .arg(feita.toString("dd/MM/yyyy HH:mm"))
                .arg(horas),
            Icone::Aviso);
    }
}

// The status line in contingency says how old the copy it sells from is.
QString CaixaEmContingencia::comIdadeDaCopia(const QString& texto) const {
    if (!Ativa()) {
        return texto;
    }
    const QString copia = QStringLiteral("cópia local de ") +
                          caixa_.contingencia->CopiaFeitaEm().toString("dd/MM HH:mm");
    // An empty text gives the copy's age alone; otherwise the age follows the text after a middle
    // dot.
    return texto.isEmpty() ? copia : texto + QStringLiteral(" · ") + copia;
}

void CaixaEmContingencia::SemConexao(const QString& recusa) {
    if (!recusa.isEmpty()) {
        // A trailing full stop is dropped so the copy's age reads on after the refusal's words.
        caixa_.Tela.lblConexao =
            comIdadeDaCopia(recusa.endsWith(u'.') ? recusa.chopped(1) : recusa);
        return;
    }
    caixa_.Tela.lblConexao =
        comIdadeDaCopia(QStringLiteral("SEM CONEXÃO (%1)").arg(caixa_.conexao.Server.trimmed()));
}

void CaixaEmContingencia::ConexaoRestabelecida() {
    recusaAvisada_ = false;
    caixa_.Tela.lblConexao =
        QStringLiteral("Conexão restabelecida (%1) às %2")
            .arg(caixa_.conexao.Server.trimmed(), QTime::currentTime().toString("HH:mm"));
}

void CaixaEmContingencia::CopiaNaoAtualizada() {
    // Written only on an empty status line, so it never hides an outage, refusal or pending-sales
    // message.
    if (caixa_.Tela.lblConexao.isEmpty()) {
        caixa_.Tela.lblConexao = QStringLiteral("%1 às %2")
                                     .arg(QString::fromUtf8(kCopiaNaoAtualizada),
                                          QTime::currentTime().toString("HH:mm"));
    }
}

void CaixaEmContingencia::CopiaAtualizada() {
    // Cleared only while the line still starts with the stale-copy words; any other message stays.
    if (caixa_.Tela.lblConexao.startsWith(QString::fromUtf8(kCopiaNaoAtualizada))) {
        caixa_.Tela.lblConexao.clear();
    }
}

// The journal records who sells, and where, with each command.
void CaixaEmContingencia::autor() {
    const SessaoOperador& sessao = caixa_.Sessao;
    caixa_.contingencia->DefineAutor(
        {sessao.CodUsuario, sessao.NomeLogin, SoNumeros(sessao.CodCaixa)});
}

void CaixaEmContingencia::MostraItensLocais() {
    caixa_.Itens.Carrega(caixa_.contingencia->Linhas(), caixa_.Tela);
    caixa_.Estado.TotalCupom = caixa_.Itens.TotalCupom();
    caixa_.Estado.ContadorItens = static_cast<int>(caixa_.Itens.Itens().size());
}

void CaixaEmContingencia::Le(Query& q) {
    if (Ativa()) {
        // In contingency the query opens on the local copy's connection instead of the server.
        q.AbreEm(caixa_.contingencia->Leitura());
    } else {
        q.Open();
    }
}

void CaixaEmContingencia::LeConfiguracao(Query& q) {
    if (Ativa()) {
        q.AbreEm(caixa_.contingencia->Leitura());
    } else {
        q.OpenLembrado();
    }
}

Conexao& CaixaEmContingencia::ConexaoDeLeitura() {
    return Ativa() ? caixa_.contingencia->Leitura() : caixa_.conexao;
}

QString CaixaEmContingencia::MensagemDeEstado(const QString& normal) const {
    return Ativa() ? QString::fromUtf8(ContingenciaDoCaixa::kAviso) : normal;
}

void CaixaEmContingencia::ServidorDeVolta() {
    if (Ativa()) {
        voltarAoServidor_ = true;
        VoltaSeServidorDeVolta();
    }
}

void CaixaEmContingencia::VoltaSeServidorDeVolta() {
    // Nothing happens while a sale is open: that sale ends in the journal, and a later call, such
    // as the one after a cancelled sale is cleared, completes the return.
    if (!Ativa() || !voltarAoServidor_ || caixa_.Estado.CupomAberto) {
        return;
    }
    caixa_.contingencia->Sai();
    qInfo("Servidor de dados de volta: fim da contingência");
    // Cleared after `Sai`, so only a later `ServidorDeVolta` or `RetomaVenda` can ask for a return
    // again.
    voltarAoServidor_ = false;
    ConexaoRestabelecida();
    caixa_.Tela.lblMensagem = QStringLiteral("CAIXA LIVRE");
}

int CaixaEmContingencia::Pendentes() {
    if (!caixa_.contingencia) {
        return 0;
    }
    try {
        // When the journal cannot be read, the last count shown (`pendentes_`) is returned rather
        // than zero, so the line does not claim nothing is pending.
        return static_cast<int>(caixa_.contingencia->Diario().Pendentes().size());
    } catch (const std::exception& e) {
        qWarning("Diário de contingência ilegível: %s", e.what());
        return pendentes_;
    }
}

// The drawer's commands taken without the server and still to deliver.
int CaixaEmContingencia::movimentosDeGaveta() const {
    if (!caixa_.contingencia) {
        return 0;
    }
    try {
        // An unreadable journal counts here as no drawer movement to deliver.
        return static_cast<int>(caixa_.contingencia->Diario().GavetaPendente().size());
    } catch (const std::exception& e) {
        qWarning("Diário de contingência ilegível: %s", e.what());
        return 0;
    }
}

void CaixaEmContingencia::MostraContaRecusada(const QString& motivo, int pendentes) {
    caixa_.Tela.lblConexao =
        pendentes > 0 ? QStringLiteral("%1 venda(s) a enviar: %2").arg(pendentes).arg(motivo)
                      : motivo;
    // Kept so that `MostraPendentes` can tell when the count later falls to zero.
    pendentes_ = pendentes;
}

void CaixaEmContingencia::MostraPendentes(int pendentes, int entregues, int recusadas,
                                          bool outraMaquina) {
    // A journal from another machine takes the whole line; no counts are shown until it is
    // confirmed.
    if (outraMaquina) {
        caixa_.Tela.lblConexao = QStringLiteral(
            "O diário de contingência veio de outra máquina: nada é "
            "enviado ao servidor até confirmar em VENDAS EM "
            "CONTINGÊNCIA");
    } else if (const int gaveta = movimentosDeGaveta(); pendentes > 0 || gaveta > 0) {
        // Both parts joined: 2 sales and 1 drawer movement read as "2 venda(s) e 1 movimento(s) de
        // caixa a enviar".
        QStringList aEnviar;
        if (pendentes > 0) {
            aEnviar << QStringLiteral("%1 venda(s)").arg(pendentes);
        }
        if (gaveta > 0) {
            aEnviar << QStringLiteral("%1 movimento(s) de caixa").arg(gaveta);
        }
        caixa_.Tela.lblConexao = aEnviar.join(QStringLiteral(" e ")) + QStringLiteral(" a enviar");
        if (recusadas > 0) {
            caixa_.Tela.lblConexao +=
                QStringLiteral(" (%1 recusada(s): veja VENDAS EM CONTINGÊNCIA)").arg(recusadas);
        }
        caixa_.Tela.lblConexao = comIdadeDaCopia(caixa_.Tela.lblConexao);
    } else if (entregues > 0 || pendentes_ > 0) {
        caixa_.Tela.lblConexao = QStringLiteral("Vendas em contingência enviadas ao servidor às %1")
                                     .arg(QTime::currentTime().toString("HH:mm"));
    }
    // Remembered for the next call's comparison, whichever branch ran.
    pendentes_ = pendentes;
}

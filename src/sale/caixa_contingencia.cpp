// The register's side of selling through an outage: entering contingency when a command meets
// the outage, the reads that go to the local copy meanwhile, and the way back.
#include "caixa.h"
#include "contingencia.h"
#include "data/dialogos.h"
#include "data/diario_local.h"
#include "data/erro_banco.h"
#include "data/texto.h"

#include <QTime>

// True only while a Contingencia exists and reports itself active. Every read below branches on
// this.
bool Caixa::EmContingencia() const {
    return contingencia && contingencia->Ativa();
}

// The screen and the item list are saved before the command, because a command that fails part way
// may already have changed them.
void Caixa::ComContingencia(const std::function<void()>& comando) {
    const TelaVenda tela = Tela;
    const std::vector<ListaItens::Item> itensNaTela = Itens.Itens();
    try {
        comando();
    } catch (const ErroBanco& e) {
        // Only a lost connection met while still online leads to contingency. Any other database
        // error, or one that comes while already in contingency, is rethrown unchanged.
        if (!e.SemConexao() || EmContingencia()) {
            throw;
        }
        // The screen goes back to its state before the failed attempt, and then the same command
        // runs again, now reading from the local copy.
        Tela = tela;
        // When contingency cannot begin, the original ErroBanco is rethrown.
        if (!entraEmContingencia(itensNaTela)) {
            throw;
        }
        comando();
    }
}

bool Caixa::entraEmContingencia(const std::vector<ListaItens::Item>& itensNaTela) {
    if (!contingencia) {
        return false;
    }
    try {
        // The author and the journal are set up before Entra, so a failure in either leaves the
        // register out of contingency.
        autorNaContingencia();
        contingencia->Diario();  // a journal that cannot be written sells nothing
        if (!contingencia->Entra()) {
            qWarning("Sem cópia local para vender em contingência");
            return false;
        }
    } catch (const std::exception& e) {
        qWarning("Contingência indisponível: %s", e.what());
        return false;
    }
    // A new contingency starts with no return to the server pending.
    voltarAoServidor_ = false;
    itensIncertos_ = false;
    qWarning("Servidor de dados sem resposta: vendendo em contingência (cópia local de %s)",
             qUtf8Printable(contingencia->CopiaFeitaEm().toString("dd/MM/yyyy HH:mm")));
    SemConexao();
    Tela.lblMensagem = QString::fromUtf8(Contingencia::kAviso);
    avisaCopiaAntiga();
    // A sale that is already open carries its on-screen items into the local journal under its
    // number. The list is then reloaded from the journal.
    if (Estado.CupomAberto) {
        contingencia->AbreVenda(Estado.NumeroDaVenda(), itensNaTela);
        mostraItensLocais();
    }
    return true;
}

// Prices and products may have changed since an old copy was made: the cashier is told once, as
// contingency begins.
void Caixa::avisaCopiaAntiga() {
    const QDateTime feita = contingencia->CopiaFeitaEm();
    // Whole hours, rounded down: a copy 23h59m old counts as 23 and gets no warning when
    // HorasCopiaAntiga is 24.
    const qint64 horas = feita.secsTo(QDateTime::currentDateTime()) / 3600;
    if (horas >= contingencia->HorasCopiaAntiga) {
        dialogos_.Mensagem(
            "Atenção",
            QStringLiteral("Vendendo em contingência com a cópia local de %1 (há %2 horas): "
                           "preços e produtos podem estar desatualizados.")
                .arg(feita.toString("dd/MM/yyyy HH:mm"))
                .arg(horas),
            Icone::Aviso);
    }
}

// The status line in contingency says how old the copy it sells from is.
QString Caixa::comIdadeDaCopia(const QString& texto) const {
    if (!EmContingencia()) {
        return texto;
    }
    const QString copia =
        QStringLiteral("cópia local de ") + contingencia->CopiaFeitaEm().toString("dd/MM HH:mm");
    // An empty text yields only the copy's age; otherwise the two are joined with a middle dot.
    return texto.isEmpty() ? copia : texto + QStringLiteral(" · ") + copia;
}

void Caixa::CopiaNaoAtualizada() {
    // Written only when the connection line is empty, so an earlier message there, or the time of
    // the first failure, is kept.
    if (Tela.lblConexao.isEmpty()) {
        Tela.lblConexao = QStringLiteral("%1 às %2")
                              .arg(QString::fromUtf8(kCopiaNaoAtualizada),
                                   QTime::currentTime().toString("HH:mm"));
    }
}

void Caixa::CopiaAtualizada() {
    // Only the notice that CopiaNaoAtualizada wrote is cleared; other connection messages stay.
    if (Tela.lblConexao.startsWith(QString::fromUtf8(kCopiaNaoAtualizada))) {
        Tela.lblConexao.clear();
    }
}

// The journal records who sells, and where, with each command.
void Caixa::autorNaContingencia() {
    // The register number keeps only its digits.
    contingencia->DefineAutor({Sessao.CodUsuario, Sessao.NomeLogin, SoNumeros(Sessao.CodCaixa)});
}

void Caixa::mostraItensLocais() {
    Itens.Carrega(contingencia->Linhas(), Tela);
    Estado.TotalCupom = Itens.TotalCupom();
    Estado.ContadorItens = static_cast<int>(Itens.Itens().size());
}

// Le, LeConfiguracao and ConexaoDeLeitura send reads to the local copy during contingency and to
// the server otherwise.
void Caixa::Le(Query& q) {
    if (EmContingencia()) {
        q.AbreEm(contingencia->Leitura());
    } else {
        q.Open();
    }
}

void Caixa::LeConfiguracao(Query& q) {
    if (EmContingencia()) {
        q.AbreEm(contingencia->Leitura());
    } else {
        q.OpenLembrado();
    }
}

Conexao& Caixa::ConexaoDeLeitura() {
    return EmContingencia() ? contingencia->Leitura() : conexao_;
}

QString Caixa::MensagemDeEstado(const QString& normal) const {
    return EmContingencia() ? QString::fromUtf8(Contingencia::kAviso) : normal;
}

void Caixa::ServidorDeVolta() {
    if (EmContingencia()) {
        voltarAoServidor_ = true;
        VoltaSeServidorDeVolta();
    }
}

void Caixa::VoltaSeServidorDeVolta() {
    // The return waits until no sale is open, so a sale begun in contingency also finishes there.
    if (!EmContingencia() || !voltarAoServidor_ || Estado.CupomAberto) {
        return;
    }
    contingencia->Sai();
    qInfo("Servidor de dados de volta: fim da contingência");
    voltarAoServidor_ = false;
    ConexaoRestabelecida();
    Tela.lblMensagem = QStringLiteral("CAIXA LIVRE");
}

bool Caixa::EntraSemServidor() {
    // The item list is empty, since no sale is open when the register starts without the server.
    if (!entraEmContingencia({})) {
        dialogos_.Mensagem("Atenção",
                           "Sem conexão com o servidor de dados e sem cópia local deste banco "
                           "para vender em contingência.",
                           Icone::Erro);
        return false;
    }
    ReabreParametros();
    Tela.lblMensagem = MensagemDeEstado("CAIXA LIVRE");
    return true;
}

bool Caixa::RetomaVendaEmContingencia() {
    // The sale resumes only when the journal holds an open sale and Entra succeeds.
    if (!contingencia || !contingencia->Diario().VendaAberta() || !contingencia->Entra()) {
        return false;
    }
    autorNaContingencia();
    contingencia->RetomaVenda();
    ReabreParametros();
    qryCliente.Close();
    // The customer goes back to the parameter row's consumer customer. SoNumeros keeps anything
    // but digits out of the SQL text.
    qryCliente.SQL = QStringList{
        "select * from cadcliente ",
        " where codcli=" + SoNumeros(qryParametros.FieldByName("CodCliConsumidor").AsString())};
    Estado.CupomAberto = true;
    // A sale the server already numbered keeps that number; otherwise the journal's provisional
    // number is used.
    Estado.NumPedAtual = contingencia->NumpedOnline() > 0
                             ? QString::number(contingencia->NumpedOnline())
                             : contingencia->NumeroProvisorio();
    Tela.lblCOO = Estado.NumPedAtual;
    Tela.lblMensagem = QString::fromUtf8(Contingencia::kAviso);
    mostraItensLocais();
    voltarAoServidor_ = true;  // the sale ends in contingency; the next one tries the server
    return true;
}

int Caixa::Pendentes() {
    if (!contingencia) {
        return 0;
    }
    try {
        // An unreadable journal falls back to the count from the last MostraPendentes call instead
        // of failing the caller.
        return static_cast<int>(contingencia->Diario().Pendentes().size());
    } catch (const std::exception& e) {
        qWarning("Diário de contingência ilegível: %s", e.what());
        return pendentes_;
    }
}

void Caixa::MostraPendentes(int pendentes, int entregues, int recusadas, bool outraMaquina) {
    // This case is checked first and hides any pending count.
    if (outraMaquina) {
        Tela.lblConexao = QStringLiteral(
            "O diário de contingência veio de outra máquina: nada é "
            "enviado ao servidor até confirmar em VENDAS EM "
            "CONTINGÊNCIA");
    } else if (pendentes > 0) {
        Tela.lblConexao = QStringLiteral("%1 venda(s) em contingência aguardando envio ao servidor")
                              .arg(pendentes);
        if (recusadas > 0) {
            Tela.lblConexao +=
                QStringLiteral(" (%1 recusada(s): veja VENDAS EM CONTINGÊNCIA)").arg(recusadas);
        }
        Tela.lblConexao = comIdadeDaCopia(Tela.lblConexao);
    } else if (entregues > 0 || pendentes_ > 0) {
        Tela.lblConexao = QStringLiteral("Vendas em contingência enviadas ao servidor às %1")
                              .arg(QTime::currentTime().toString("HH:mm"));
    }
    // Remembered for the next call and for the fallback in Pendentes.
    pendentes_ = pendentes;
}

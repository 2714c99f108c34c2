// The register's side of selling through an outage: entering contingency when a command meets
// the outage, the reads that go to the local copy meanwhile, and the way back.
#include "caixa.h"
#include "contingencia.h"
#include "data/diario_local.h"
#include "data/erro_banco.h"
#include "data/texto.h"

#include <QTime>

bool Caixa::EmContingencia() const {
    return contingencia && contingencia->Ativa();
}

void Caixa::ComContingencia(const std::function<void()>& comando) {
    const TelaVenda tela = Tela;
    const std::vector<ListaItens::Item> itensNaTela = Itens.Itens();
    try {
        comando();
    } catch (const ErroBanco& e) {
        if (!e.SemConexao() || EmContingencia()) {
            throw;
        }
        Tela = tela;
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
    voltarAoServidor_ = false;
    itensIncertos_ = false;
    SemConexao();
    Tela.lblMensagem = QString::fromUtf8(Contingencia::kAviso);
    if (Estado.CupomAberto) {
        contingencia->AbreVenda(Estado.NumeroDaVenda(), itensNaTela);
        mostraItensLocais();
    }
    return true;
}

// The journal records who sells, and where, with each command.
void Caixa::autorNaContingencia() {
    contingencia->DefineAutor({Sessao.CodUsuario, Sessao.NomeLogin, SoNumeros(Sessao.CodCaixa)});
}

void Caixa::mostraItensLocais() {
    Itens.Carrega(contingencia->Linhas(), Tela);
    Estado.TotalCupom = Itens.TotalCupom();
    Estado.ContadorItens = static_cast<int>(Itens.Itens().size());
}

void Caixa::Le(Query& q) {
    if (EmContingencia()) {
        q.AbreEm(contingencia->Leitura());
    } else {
        q.Open();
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
    if (!EmContingencia() || !voltarAoServidor_ || Estado.CupomAberto) {
        return;
    }
    contingencia->Sai();
    voltarAoServidor_ = false;
    ConexaoRestabelecida();
    Tela.lblMensagem = QStringLiteral("CAIXA LIVRE");
}

bool Caixa::RetomaVendaEmContingencia() {
    if (!contingencia || !contingencia->Diario().VendaAberta() || !contingencia->Entra()) {
        return false;
    }
    autorNaContingencia();
    contingencia->RetomaVenda();
    ReabreParametros();
    qryCliente.Close();
    qryCliente.SQL = QStringList{
        "select * from cadcliente ",
        " where codcli=" + SoNumeros(qryParametros.FieldByName("CodCliConsumidor").AsString())};
    Estado.CupomAberto = true;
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
        return static_cast<int>(contingencia->Diario().Pendentes().size());
    } catch (const std::exception& e) {
        qWarning("Diário de contingência ilegível: %s", e.what());
        return pendentes_;
    }
}

void Caixa::MostraPendentes(int pendentes, int entregues, int recusadas, bool outraMaquina) {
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
    } else if (entregues > 0 || pendentes_ > 0) {
        Tela.lblConexao = QStringLiteral("Vendas em contingência enviadas ao servidor às %1")
                              .arg(QTime::currentTime().toString("HH:mm"));
    }
    pendentes_ = pendentes;
}

#include "caixa.h"

#include "configuracoes.h"
#include "contingencia_do_caixa.h"
#include "data/erro_banco.h"

#include "data/dialogos.h"
#include "data/diario_local.h"
#include "data/formato_numero.h"
#include "data/texto.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <exception>

namespace {
constexpr double kQuantidadeMaxima = 99999;
constexpr double kPrecoMaximo = 9999999.99;
}  // namespace

bool QuantidadeValida(double quantidade) {
    return quantidade > 0 && quantidade <= kQuantidadeMaxima;
}

bool PrecoValido(double preco) {
    return preco >= 0 && preco <= kPrecoMaximo;
}

QString MensagemQuantidade() {
    return QStringLiteral("Quantidade fora do limite (de 0,0001 a 99.999).");
}

QString MensagemPreco() {
    return QStringLiteral("Preço fora do limite (até 9.999.999,99).");
}

Caixa::Caixa(Conexao& conexao, Dialogos& dialogos)
    : qryParametros(conexao),
      qryCliente(conexao),
      Itens(conexao),
      qryProduto(conexao),
      qryProdutoEscolhido(conexao),
      conexao_(conexao),
      dialogos_(dialogos) {
    qryParametros.SQL = QStringList{"select * from cadparametos"};
    qryProdutoEscolhido.SQL = QStringList{"select * from cadprod", "where codprod=:codprod"};
}

void Caixa::repinta() {
    if (Repinta) {
        Repinta();
    }
}

void Caixa::ReabreParametros() {
    if ((emLeitura_ && parametrosLidos_) || (Estado.CupomAberto && parametrosDaVenda_)) {
        return;  // the same row, one round trip less
    }
    qryParametros.Close();
    if (EmContingencia()) {
        Le(qryParametros);
    } else {
        LeConfiguracoes(conexao_, SoNumeros(Sessao.CodFilial).toLongLong(), {&qryParametros});
    }
    parametrosLidos_ = emLeitura_;
    parametrosDaVenda_ = true;
}

Caixa::SituacaoVenda Caixa::TravaVenda(Conexao& conexao, qint64 numped,
                                       const std::vector<Query*>& juntas) {
    Query venda(conexao);
    ConsultaTrava(venda, numped);
    std::vector<Query*> leituras{&venda};
    leituras.insert(leituras.end(), juntas.begin(), juntas.end());
    Query::AbreJuntas(leituras);
    return SituacaoDa(venda);
}

void Caixa::ConsultaTrava(Query& trava, qint64 numped) {
    trava.SQL = QStringList{"select Estatistica from pedido where numped=:numped for update"};
    trava.ParamByName("numped", numped);
}

Caixa::SituacaoVenda Caixa::SituacaoDa(const Query& trava) {
    if (trava.IsEmpty()) {
        return SituacaoVenda::Inexistente;
    }
    return trava.FieldByName("Estatistica").AsString() == "S" ? SituacaoVenda::Encerrada
                                                              : SituacaoVenda::Aberta;
}

void Caixa::travaVendaAberta(const std::vector<Query*>& juntas) {
    if (!TravaVendaAberta(conexao_, Estado.NumeroDaVenda(), juntas)) {
        throw ErroBanco(QString::fromUtf8(kVendaEncerrada));
    }
}

QDateTime Caixa::Agora() const {
    return MomentoRegistrado.isValid() ? MomentoRegistrado : QDateTime::currentDateTime();
}

QVariant Caixa::DiaRegistrado() const {
    return MomentoRegistrado.isValid() ? QVariant(MomentoRegistrado.date())
                                       : QVariant(QMetaType::fromType<QDate>());
}

void Caixa::AbrirCupom1Click() {
    Estado.CodCliVenda = 0;
    ReabreParametros();
    Tela.lblProd = "CAIXA LIVRE";
    Estado.DescontoVenda = "0";
    Tela.lblUnitario = Tela.lblSubTotal = Tela.lblTotal = "0,00";
    Tela.lblDesconto = "DESCONTO: " + FormatFloat("##,##0.00", 0);

    const QString codCli = SoNumeros(qryParametros.FieldByName("CodCliConsumidor").AsString());
    qryCliente.Close();
    qryCliente.SQL = QStringList{"select * from cadcliente ", " where codcli=" + codCli};
    if (EmContingencia()) {
        autorNaContingencia();
        contingencia->AbreVenda(0, {});
        Estado.NumPedAtual = contingencia->NumeroProvisorio();
        Estado.CupomAberto = true;
        Tela.lblMensagem = MensagemDeEstado("VENDA");
        Tela.lblCOO = Estado.NumPedAtual;
        mostraItensLocais();
        return;
    }
    Query insercao(conexao_);
    const QDateTime agora = Agora();
    const qint64 numPed = insercao.Inserir(
        "pedido",
        {{"dtpedido", agora.date()}, {"hrpedido", agora.time()}, {"codcli", codCli.toLongLong()}});
    Estado.NumPedAtual = QString::number(numPed);

    Estado.CupomAberto = true;
    Tela.lblMensagem = "VENDA";
    Tela.lblCOO = Estado.NumPedAtual;
    Itens.AbrirVazia(Estado.NumPedAtual, Tela);  // a new sale: nothing to read
    Estado.TotalCupom = Itens.TotalCupom();
}

void Caixa::Soma() {
    if (EmContingencia()) {
        mostraItensLocais();
        return;
    }
    Itens.Soma(Tela);
    Estado.TotalCupom = Itens.TotalCupom();
}

Caixa::ComandoNaVenda::ComandoNaVenda(Caixa& caixa)
    : caixa_(caixa), excecoes_(std::uncaught_exceptions()) {
    caixa_.ConfereItens();
}

Caixa::ComandoNaVenda::~ComandoNaVenda() {
    if (std::uncaught_exceptions() > excecoes_) {
        caixa_.itensIncertos_ = true;
    }
}

void Caixa::ConfereItens() {
    if (!itensIncertos_ || !Estado.CupomAberto || EmContingencia()) {
        itensIncertos_ = false;
        return;
    }
    // Read before the list is touched: an outage here leaves the list as the screen shows it.
    const int contador = maiorNumeroDeItem();
    Soma();
    Estado.ContadorItens = contador;
    itensIncertos_ = false;
}

void Caixa::LeContadorDeItens() {
    Estado.ContadorItens = maiorNumeroDeItem();
}

int Caixa::maiorNumeroDeItem() {
    Query q(conexao_);
    q.SQL = QStringList{"select ifnull(max(numitem), 0) n from pedidoitens where numped=:numped"};
    q.ParamByName("numped", Estado.NumeroDaVenda());
    q.Open();
    return static_cast<int>(q.FieldByName("n").AsInteger());
}

void Caixa::ConsultaConferenciaDaLista(Query& q) {
    q.SQL = QStringList{"select count(*) n, ifnull(sum(coditem), 0) soma from pedidoitens",
                        " where numped=:numped"};
    q.ParamByName("numped", Estado.NumeroDaVenda());
}

bool Caixa::ListaConfere(const Query& q) {
    qint64 soma = 0;
    for (const ListaItens::Item& item : Itens.Itens()) {
        soma += item.coditem;
    }
    const bool confere =
        q.FieldByName("n").AsInteger() == static_cast<qint64>(Itens.Itens().size()) &&
        q.FieldByName("soma").AsInteger() == soma;
    itensIncertos_ = itensIncertos_ || !confere;
    return confere;
}

void Caixa::SemConexao() {
    Tela.lblConexao =
        comIdadeDaCopia(QStringLiteral("SEM CONEXÃO (%1)").arg(conexao_.Server.trimmed()));
}

void Caixa::ConexaoRestabelecida() {
    Tela.lblConexao = QStringLiteral("Conexão restabelecida (%1) às %2")
                          .arg(conexao_.Server.trimmed(), QTime::currentTime().toString("HH:mm"));
}

void Caixa::Limpa() {
    Estado.TotalCupom = Dinheiro();
    Estado.ContadorItens = 0;
    Tela.Edit1.clear();
    Tela.lblProd.clear();
    Tela.EditNum15 = "1";
    Tela.lblSubTotal = "0,00";
}

void Caixa::LimpaMenor() {
    Tela.Edit1.clear();
    Tela.EditNum15 = "1";
}

void Caixa::Aguarde() {
    Tela.lblMensagem = "Aguarde um Momento!!!";
    repinta();
}

void Caixa::Pronto() {
    Tela.lblMensagem = MensagemDeEstado("CAIXA LIVRE");
}

void Caixa::Desabilita() {
    Tela.Image1Habilitada = false;
}

void Caixa::Edit1Asterisco() {
    const auto quantidade = LerNumeroTela(Tela.Edit1);
    if (quantidade && std::round(*quantidade * 10000) / 10000 > 0) {
        if (QuantidadeValida(*quantidade)) {
            Tela.EditNum15 = Tela.Edit1;
        } else {
            dialogos_.Mensagem("Atenção", MensagemQuantidade(), Icone::Erro);
            Tela.EditNum15 = "1";
        }
    } else {
        Tela.EditNum15 = "1";
    }
    Tela.Edit1.clear();
}

void Caixa::FormActivate() {
    Estado.CupomAberto = false;
    Limpa();
    Desabilita();
    Tela.lblUsuario = Sessao.NomeLogin;
}

bool Caixa::PodeReimprimir() {
    if (Estado.CupomAberto) {
        dialogos_.Mensagem("Informação do Sistema", "É necessário encerras a Venda atual",
                           Icone::Informacao);
        return false;
    }
    return true;
}

// The register's side of selling through an outage: entering contingency when a command meets
// the outage, the reads that go to the local copy meanwhile, and the way back.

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
    qWarning("Servidor de dados sem resposta: vendendo em contingência (cópia local de %s)",
             qUtf8Printable(contingencia->CopiaFeitaEm().toString("dd/MM/yyyy HH:mm")));
    SemConexao();
    Tela.lblMensagem = QString::fromUtf8(ContingenciaDoCaixa::kAviso);
    avisaCopiaAntiga();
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
    return texto.isEmpty() ? copia : texto + QStringLiteral(" · ") + copia;
}

void Caixa::CopiaNaoAtualizada() {
    if (Tela.lblConexao.isEmpty()) {
        Tela.lblConexao = QStringLiteral("%1 às %2")
                              .arg(QString::fromUtf8(kCopiaNaoAtualizada),
                                   QTime::currentTime().toString("HH:mm"));
    }
}

void Caixa::CopiaAtualizada() {
    if (Tela.lblConexao.startsWith(QString::fromUtf8(kCopiaNaoAtualizada))) {
        Tela.lblConexao.clear();
    }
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
    return EmContingencia() ? QString::fromUtf8(ContingenciaDoCaixa::kAviso) : normal;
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
    qInfo("Servidor de dados de volta: fim da contingência");
    voltarAoServidor_ = false;
    ConexaoRestabelecida();
    Tela.lblMensagem = QStringLiteral("CAIXA LIVRE");
}

bool Caixa::EntraSemServidor() {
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
    Tela.lblMensagem = QString::fromUtf8(ContingenciaDoCaixa::kAviso);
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
        Tela.lblConexao = comIdadeDaCopia(Tela.lblConexao);
    } else if (entregues > 0 || pendentes_ > 0) {
        Tela.lblConexao = QStringLiteral("Vendas em contingência enviadas ao servidor às %1")
                              .arg(QTime::currentTime().toString("HH:mm"));
    }
    pendentes_ = pendentes;
}

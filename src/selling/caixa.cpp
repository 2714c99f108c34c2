/*
 * Holds the register's sale state and commands: limits for typed quantities and prices, reading
 * parameters from the server or the local copy, and opening sales. On the server a sale is opened
 * in a transaction, together with the register's row and a key, when that table exists. The item
 * list is read again after a command that failed partway. Guard statements make the server reject
 * a write when the sale was already closed or its list changed. ComContingencia re-runs a command
 * in contingency after a lost connection, and the contingency calls are forwarded to
 * emContingencia_.
 */
#include "caixa.h"

#include <stdexcept>

#include "configuracoes.h"
#include "contingencia_do_caixa.h"
#include "servidor/erro_banco.h"

#include "locais/diario_local.h"
#include "registro/dialogos.h"
#include "servidor/comando_feito.h"
#include "servidor/transacao.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"
#include "vendas_do_caixa.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <exception>

namespace {
constexpr double kQuantidadeMaxima = 99999;
}  // namespace

// The range is open at zero and closed at the top: 0 is refused, 0.0001 and 99999 pass, and
// 99999.5 is refused.
bool QuantidadeValida(double quantidade) {
    return quantidade > 0 && quantidade <= kQuantidadeMaxima;
}

// A price of zero is accepted.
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
      dialogos_(dialogos),
      emContingencia_({Tela, Estado, Itens, Sessao, dialogos, conexao, contingencia}) {
    Maquina = DiarioLocal::MaquinaAtual();
    qryParametros.SQL = QStringList{"select * from cadparametos"};
    // The product query is prepared with :codprod, which callers set before opening it.
    qryProdutoEscolhido.SQL = QStringList{"select * from cadprod", "where codprod=:codprod"};
}

void Caixa::repinta() {
    if (Repinta) {
        Repinta();
    }
}

void Caixa::ReabreParametros() {
    // The same parameters are not read twice: once within a read phase, or once for an open sale.
    // For example, after the first read in an open sale, a second call returns at once.
    if ((emLeitura_ && parametrosLidos_) || (Estado.CupomAberto && parametrosDaVenda_)) {
        return;  // the same row, one round trip less
    }
    qryParametros.Close();
    if (EmContingencia()) {
        Le(qryParametros);
    } else {
        LeConfiguracoes(conexao_, SoNumeros(Sessao.CodFilial).toLongLong(), {&qryParametros});
    }
    // Within a read phase the flag marks the parameters as read; a read outside one leaves it
    // false, so the next read phase reads them again.
    parametrosLidos_ = emLeitura_;
    parametrosDaVenda_ = true;
}

// Locks the sale's pedido row with FOR UPDATE and opens it together with the caller's queries in
// one AbreJuntas call; the sale's situation comes from the locked row.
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

// A deferred block that raises SQLSTATE 45000 with kVendaEncerrada when the sale is missing or its
// Estatistica is 'S'; coalesce makes a null count as open.
void Caixa::ExigeVendaAberta(Conexao& conexao, qint64 numped) {
    Query guarda(conexao);
    guarda.SQL = QStringList{"begin not atomic",
                             "  if not exists (select 1 from pedido where numped = :numped",
                             "                 and coalesce(Estatistica, '') <> 'S') then",
                             "    signal sqlstate '45000' set message_text = :mensagem;",
                             "  end if;",
                             "end"};
    guarda.ParamByName("numped", numped);
    guarda.ParamByName("mensagem", QString::fromUtf8(kVendaEncerrada));
    guarda.ExecSQLAdiado();
}

Caixa::SituacaoVenda Caixa::SituacaoDaVenda(Conexao& conexao, qint64 numped) {
    Query venda(conexao);
    venda.SQL = QStringList{"select Estatistica from pedido where numped=:numped"};
    venda.ParamByName("numped", numped);
    venda.Open();
    return SituacaoDa(venda);
}

// Inexistente when there is no row, Encerrada only for exactly "S", and Aberta for anything else,
// including null or empty.
Caixa::SituacaoVenda Caixa::SituacaoDa(const Query& trava) {
    if (trava.IsEmpty()) {
        return SituacaoVenda::Inexistente;
    }
    return trava.FieldByName("Estatistica").AsString() == "S" ? SituacaoVenda::Encerrada
                                                              : SituacaoVenda::Aberta;
}

// A valid MomentoRegistrado takes the place of the clock for every timestamp taken through here.
QDateTime Caixa::Agora() const {
    return MomentoRegistrado.isValid() ? MomentoRegistrado : QDateTime::currentDateTime();
}

// When none is set the result is a null variant still typed as QDate, not an empty QVariant.
QVariant Caixa::DiaRegistrado() const {
    return MomentoRegistrado.isValid() ? QVariant(MomentoRegistrado.date())
                                       : QVariant(QMetaType::fromType<QDate>());
}

void Caixa::AbrirCupom1Click() {
    // On the server, an opening left in doubt is looked up first; when it is found, that sale
    // becomes the current one and no new sale is inserted.
    if (!EmContingencia() && retomaAberturaEmDuvida()) {
        return;  // the sale a cut opening had opened is the new one
    }
    const qint64 codCli = preparaVendaNova();
    if (EmContingencia()) {
        emContingencia_.AbreVenda();
        return;
    }
    const QDateTime agora = Agora();
    // Without the register table the sale is a bare insert, with no key and no record of doubt.
    if (!VendasDoCaixa::TemTabela(conexao_)) {
        Query insercao(conexao_);
        vendaAberta(insercao.Inserir(
            "pedido",
            {{"dtpedido", agora.date()}, {"hrpedido", agora.time()}, {"codcli", codCli}}));
        return;
    }
    // The sale's row and the register's, with the opening's key, in one transaction: a cut
    // COMMIT leaves the opening in doubt, looked up by its key before the next one.
    const QString chave = ComandoFeito::NovaChave();
    // The machine column is filled only where the table has it.
    const QString maquina = VendasDoCaixa::TemMaquina(conexao_) ? Maquina : QString();
    qint64 numped = 0;
    // The key is set before the transaction and cleared only after it returned, so a failing or
    // cut commit leaves it for retomaAberturaEmDuvida on the next opening.
    aberturaEmDuvida_ = chave;
    EmTransacao(conexao_, [&] {
        Query insercao(conexao_);
        numped = insercao.Inserir(
            "pedido", {{"dtpedido", agora.date()}, {"hrpedido", agora.time()}, {"codcli", codCli}});
        VendasDoCaixa::RegistraAbertura(conexao_, numped, SoNumeros(Sessao.CodFilial).toLongLong(),
                                        SoNumeros(Sessao.CodCaixa).toLongLong(), agora, chave,
                                        maquina);
    });
    aberturaEmDuvida_.clear();
    vendaAberta(numped);
}

qint64 Caixa::preparaVendaNova() {
    if (MotivoCaixaFechado) {
        if (const std::optional<QString> motivo = MotivoCaixaFechado()) {
            throw std::runtime_error(motivo->toStdString());
        }
    }
    // A refusal from MotivoCaixaFechado throws before this point, leaving the previous state
    // untouched.
    Estado.CodCliVenda = 0;
    Estado.VendaFinalizada = false;  // of this sale, once its closing finishes it
    Estado.TrocoVenda = Dinheiro();
    Estado.LiquidoVenda.reset();
    ReabreParametros();
    Tela.lblProd = "CAIXA LIVRE";
    Estado.DescontoVenda = "0";
    Tela.lblUnitario = Tela.lblSubTotal = Tela.lblTotal = "0,00";
    Tela.lblDesconto = "DESCONTO: " + FormatFloat("##,##0.00", 0);

    // The customer query is only prepared here, not opened; the returned code goes into the new
    // pedido row, and an empty code gives 0.
    const QString codCli = SoNumeros(qryParametros.FieldByName("CodCliConsumidor").AsString());
    qryCliente.Close();
    qryCliente.SQL = QStringList{"select * from cadcliente ", " where codcli=" + codCli};
    return codCli.toLongLong();
}

void Caixa::vendaAberta(qint64 numPed) {
    Estado.NumPedAtual = QString::number(numPed);
    Estado.CupomAberto = true;
    Tela.lblMensagem = "VENDA";
    Tela.lblCOO = Estado.NumPedAtual;
    Itens.AbrirVazia(Estado.NumPedAtual, Tela);  // a new sale: nothing to read
    Estado.TotalCupom = Itens.TotalCupom();
}

void Caixa::Soma() {
    if (EmContingencia()) {
        emContingencia_.MostraItensLocais();
        return;
    }
    Itens.Soma(Tela);
    Estado.TotalCupom = Itens.TotalCupom();
}

// ConfereItens runs first, so a list left uncertain by an earlier failed command is read again
// before this command works on it.
Caixa::ComandoNaVenda::ComandoNaVenda(Caixa& caixa)
    : caixa_(caixa), excecoes_(std::uncaught_exceptions()) {
    caixa_.ConfereItens();
}

Caixa::ComandoNaVenda::~ComandoNaVenda() {
    // Comparing counts, not a flag, makes the check true only for an exception thrown while this
    // object lived, even if it was created during another unwinding.
    if (std::uncaught_exceptions() > excecoes_) {
        caixa_.itensIncertos_ = true;
    }
}

void Caixa::ConfereItens() {
    // Nothing is read when the list is not uncertain, no sale is open, or the register is in
    // contingency; the flag is cleared in each of these cases.
    if (!itensIncertos_ || !Estado.CupomAberto || EmContingencia()) {
        itensIncertos_ = false;
        return;
    }
    // Read before the list is touched: an outage here leaves the list as the screen shows it.
    const int contador = maiorNumeroDeItem();
    Soma();
    // Both the counter and the cleared flag come after Soma, so a Soma that throws leaves the list
    // marked uncertain and the next command tries again.
    Estado.ContadorItens = contador;
    itensIncertos_ = false;
}

void Caixa::LeContadorDeItens() {
    Estado.ContadorItens = maiorNumeroDeItem();
}

int Caixa::maiorNumeroDeItem() {
    Query q(conexao_);
    // ifnull gives 0 for a sale with no items yet.
    q.SQL = QStringList{"select ifnull(max(numitem), 0) n from pedidoitens where numped=:numped"};
    q.ParamByName("numped", Estado.NumeroDaVenda());
    q.Open();
    return static_cast<int>(q.FieldByName("n").AsInteger());
}

// The guard compares both the count and the coditem sum with the list on screen. With items 5 and
// 7 on screen it sends 2 and 12, and a server holding 5 and 8 sums to 13, so the block raises
// kListaDesatualizada.
void Caixa::ExigeListaConferida() {
    qint64 soma = 0;
    for (const ListaItens::Item& item : Itens.Itens()) {
        soma += item.coditem;
    }
    Query guarda(conexao_);
    guarda.SQL = QStringList{
        "begin not atomic",
        "  if (select count(*) <> :itens or ifnull(sum(coditem), 0) <> :soma from pedidoitens",
        "      where numped = :numped) then",
        "    signal sqlstate '45000' set message_text = :mensagem;",
        "  end if;",
        "end"};
    guarda.ParamByName("itens", static_cast<qint64>(Itens.Itens().size()));
    guarda.ParamByName("soma", soma);
    guarda.ParamByName("numped", Estado.NumeroDaVenda());
    guarda.ParamByName("mensagem", QString::fromUtf8(kListaDesatualizada));
    guarda.ExecSQLAdiado();
}

void Caixa::Limpa() {
    Estado.TotalCupom = Dinheiro();
    Estado.ContadorItens = 0;
    Tela.Edit1.clear();
    Tela.lblProd.clear();
    Tela.EditNum15 = "1";
    Estado.QuantidadeDigitada = false;
    Tela.lblSubTotal = "0,00";
}

// Unlike Limpa, this keeps the total, the item counter and the subtotal label.
void Caixa::LimpaMenor() {
    Tela.Edit1.clear();
    Tela.EditNum15 = "1";
    Estado.QuantidadeDigitada = false;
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
    // The value is rounded to four decimals before the test. 0.00004 rounds to 0 and silently
    // resets the quantity to 1. 0.0001 goes on to QuantidadeValida, while 100000 shows the limit
    // message and resets to 1.
    if (quantidade && std::round(*quantidade * 10000) / 10000 > 0) {
        if (QuantidadeValida(*quantidade)) {
            Tela.EditNum15 = Tela.Edit1;
            Estado.QuantidadeDigitada = true;
        } else {
            dialogos_.Mensagem("Atenção", MensagemQuantidade(), Icone::Erro);
            Tela.EditNum15 = "1";
            Estado.QuantidadeDigitada = false;
        }
    } else {
        Tela.EditNum15 = "1";
        Estado.QuantidadeDigitada = false;
    }
    Tela.Edit1.clear();
}

void Caixa::FormActivate() {
    Tela.lblUsuario = Sessao.NomeLogin;
    Desabilita();
    if (Estado.CupomAberto) {
        return;  // the sale the register left open, taken up again after the login
    }
    Limpa();
}

bool Caixa::PodeReimprimir() {
    if (Estado.CupomAberto) {
        dialogos_.Mensagem("Informação do Sistema", "É necessário encerras a Venda atual",
                           Icone::Informacao);
        return false;
    }
    return true;
}

// Selling through an outage: the register's side of it is CaixaEmContingencia's.

bool Caixa::EmContingencia() const {
    return emContingencia_.Ativa();
}

// The screen and the items shown are saved before the command. On a lost connection outside
// contingency, the screen is restored, contingency is entered with those items and the command
// runs once more. Any other error, or a second failure, propagates.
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
        // The server's message is passed on only when the error is a refused account; otherwise
        // the refusal text is empty.
        if (!entraEmContingencia(itensNaTela, e.ContaRecusada() ? e.Mensagem() : QString())) {
            throw;
        }
        comando();
    }
}

bool Caixa::entraEmContingencia(const std::vector<ListaItens::Item>& itensNaTela,
                                const QString& recusa) {
    if (!emContingencia_.Entra(itensNaTela, recusa)) {
        return false;
    }
    // From here the list comes from the local journal, so no server re-read is pending.
    itensIncertos_ = false;
    return true;
}

bool Caixa::EntraSemServidor() {
    if (!entraEmContingencia({})) {
        dialogos_.Mensagem("Atenção",
                           "Sem conexão com o servidor de dados e sem cópia local deste banco "
                           "para vender em contingência.",
                           Icone::Erro);
        return false;
    }
    // EmContingencia is now true, so the parameters are read from the local copy.
    ReabreParametros();
    Tela.lblMensagem = MensagemDeEstado("CAIXA LIVRE");
    vendaDeixadaAberta_ = true;  // a sale left open on the server is looked for once it answers
    return true;
}

bool Caixa::RetomaVendaEmContingencia() {
    if (!emContingencia_.RetomaVenda()) {
        return false;
    }
    ReabreParametros();
    qryCliente.Close();
    qryCliente.SQL = QStringList{
        "select * from cadcliente ",
        " where codcli=" + SoNumeros(qryParametros.FieldByName("CodCliConsumidor").AsString())};
    Estado.CupomAberto = true;
    // A journal sale that continues an interrupted online sale keeps the online number; a new one
    // shows its provisional number.
    Estado.NumPedAtual = contingencia->NumpedOnline() > 0
                             ? QString::number(contingencia->NumpedOnline())
                             : contingencia->NumeroProvisorio();
    Tela.lblCOO = Estado.NumPedAtual;
    Tela.lblMensagem = QString::fromUtf8(ContingenciaDoCaixa::kAviso);
    emContingencia_.MostraItensLocais();
    return true;
}

void Caixa::Le(Query& q) {
    emContingencia_.Le(q);
}

void Caixa::LeConfiguracao(Query& q) {
    emContingencia_.LeConfiguracao(q);
}

Conexao& Caixa::ConexaoDeLeitura() {
    return emContingencia_.ConexaoDeLeitura();
}

QString Caixa::MensagemDeEstado(const QString& normal) const {
    return emContingencia_.MensagemDeEstado(normal);
}

void Caixa::ServidorDeVolta() {
    emContingencia_.ServidorDeVolta();
    // Each return of the server is followed by a search for the sale that EntraSemServidor marked
    // as left open.
    procuraVendaDeixadaAberta();
}

void Caixa::VoltaSeServidorDeVolta() {
    emContingencia_.VoltaSeServidorDeVolta();
    procuraVendaDeixadaAberta();
}

void Caixa::SemConexao() {
    emContingencia_.SemConexao();
}

void Caixa::SemConexao(const ErroBanco& e) {
    emContingencia_.SemConexao(e.ContaRecusada() ? e.Mensagem() : QString());
}

void Caixa::ConexaoRestabelecida() {
    emContingencia_.ConexaoRestabelecida();
}

void Caixa::CopiaNaoAtualizada() {
    emContingencia_.CopiaNaoAtualizada();
}

void Caixa::CopiaAtualizada() {
    emContingencia_.CopiaAtualizada();
}

int Caixa::Pendentes() {
    return emContingencia_.Pendentes();
}

void Caixa::MostraPendentes(int pendentes, int entregues, int recusadas, bool outraMaquina) {
    emContingencia_.MostraPendentes(pendentes, entregues, recusadas, outraMaquina);
}

void Caixa::MostraContaRecusada(const QString& motivo, int pendentes) {
    emContingencia_.MostraContaRecusada(motivo, pendentes);
}

void Caixa::MostraPesoDaBalanca() {
    if (!LePesoDaBalanca) {
        Tela.lblConexao = QStringLiteral("Nenhuma balança configurada ([Balanca] Porta=)");
        return;
    }
    const PesoDaBalanca peso = LePesoDaBalanca();
    // With no weight read, the reading's own message is shown instead.
    Tela.lblConexao =
        peso.quilos ? QStringLiteral("Balança: %1 kg").arg(*peso.quilos) : peso.mensagem;
}

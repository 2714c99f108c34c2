#pragma once

#include "caixa_em_contingencia.h"
#include "estado_caixa.h"
#include "lista_itens.h"
#include "servidor/query.h"
#include "sessao_operador.h"
#include "tela_venda.h"

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class BancoPix;
class Conexao;
class ContingenciaDoCaixa;
class Dialogos;
class ErroBanco;

// The limits of what a cashier may type: a quantity above 0 and up to 99.999, a unit price from
// 0 up to 9.999.999,99, so that every item and every sale's total stay exact in the money type.
bool QuantidadeValida(double quantidade);
// The largest unit price the register takes.
constexpr double kPrecoMaximo = 9999999.99;
bool PrecoValido(double preco);
QString MensagemQuantidade();
QString MensagemPreco();

// The register: its state, the operator, the texts of the sale window and the queries that the
// commands share. One instance lives as long as the sale window.
class Caixa {
public:
    Caixa(Conexao& conexao, Dialogos& dialogos);
    // Its side of an outage holds its parts: one register, never copied.
    Caixa(const Caixa&) = delete;
    Caixa& operator=(const Caixa&) = delete;

    Conexao& conexao() { return conexao_; }
    Dialogos& dialogos() { return dialogos_; }

    // Inside a transaction: locks the sale's row until the transaction ends, so that commands
    // that change a sale run one after the other. A final sale (or one gone) is changed no more.
    enum class SituacaoVenda { Aberta, Encerrada, Inexistente };
    static constexpr const char* kVendaEncerrada = "Esta venda já foi encerrada.";
    // The lock's read and its verdict apart, for a command whose lock travels with its writes
    // (the lock is taken first all the same; a sale found not open rolls everything back).
    static void ConsultaTrava(Query& trava, qint64 numped);
    static SituacaoVenda SituacaoDa(const Query& trava);
    // The sale's state as the server has it now (no lock): a lookup after a cut.
    static SituacaoVenda SituacaoDaVenda(Conexao& conexao, qint64 numped);
    // A statement of the transaction, waiting with its writes, that the server refuses (and so
    // never reaches the COMMIT after it) when the sale is no longer open: the check of a command
    // whose COMMIT travels with its writes.
    static void ExigeVendaAberta(Conexao& conexao, qint64 numped);
    // The same for the list on the screen: refused (kListaDesatualizada) when the sale's items
    // are not those of the list.
    void ExigeListaConferida();
    // A refusal of ExigeListaConferida was heard: the next command reads the list again.
    void MarcaListaIncerta() { itensIncertos_ = true; }
    // `juntas`: reads that travel in the same round trip as the lock, after it.
    static SituacaoVenda TravaVenda(Conexao& conexao, qint64 numped,
                                    const std::vector<Query*>& juntas = {});

    EstadoCaixa Estado;
    SessaoOperador Sessao;
    // The key under which the users' passwords may be stored encrypted.
    QString ChaveAES;
    // The base address of the postal-code service.
    QString UrlCep;
    // This machine's register number ([Caixa] Numero of its settings): the login takes it over
    // the operator's record. Empty: the operator's record says it.
    QString NumeroDaMaquina;
    // This machine as the drawer's session records the one that opened it: another machine with
    // the same register number never goes on with that session.
    QString Maquina;
    // The shop's bank for dynamic PIX charges (null: the static code alone). One for the
    // register's life, so its token serves until it expires.
    std::shared_ptr<BancoPix> BancoDoPix;
    TelaVenda Tela;

    // "select * from cadparametos[ where codfilial=N]": its first row is the parameter row.
    Query qryParametros;
    // The sale's customer row.
    Query qryCliente;
    ListaItens Itens;
    // The product the last lookup found (all columns of cadprod).
    Query qryProduto;
    // The product chosen in the product search window (the hand-back query).
    Query qryProdutoEscolhido;

    // The operator logged in from the local verifier while the server did not answer: the
    // register starts in contingency (EntraSemServidor).
    bool EntrouSemServidor = false;
    // After such a login: selling from the local copy at once; false (said to the cashier) when
    // there is no copy of this shop to sell from.
    bool EntraSemServidor();

    // A journal sale being delivered: when the till did the command in course. The sale, its
    // items, its receivables and their due dates are booked then (invalid: now).
    QDateTime MomentoRegistrado;
    QDateTime Agora() const;
    // For "coalesce(:dia, current_date)": the recorded day, or null for the server's own.
    QVariant DiaRegistrado() const;

    // Selling through an outage: the window sets it when the register keeps a local copy (null:
    // an outage is only said). See ComContingencia; the register's side of an outage is
    // CaixaEmContingencia's, and the methods down to RetomaVendaEmContingencia hand over to it.
    ContingenciaDoCaixa* contingencia = nullptr;
    bool EmContingencia() const;
    // Runs a command; when it meets an outage and the register can sell from its local copy, the
    // register enters contingency by itself and the command runs again there, from the screen
    // as it was (an open sale goes on with its number and the items its list showed).
    void ComContingencia(const std::function<void()>& comando);
    // The shop database is answering again: contingency ends now, or when the sale in course
    // ends.
    void ServidorDeVolta();
    // Runs the read of `q` on the shop database or, in contingency, on the local copy.
    void Le(Query& q);
    // Le for a read of the shop's settings (configuracoes.h): the rows the sale's first read
    // brought, when it did.
    void LeConfiguracao(Query& q);
    // The connection reads go to: the shop database's, or the local copy's in contingency.
    Conexao& ConexaoDeLeitura();
    // "CAIXA LIVRE" / "VENDA", or the contingency's word while in it.
    QString MensagemDeEstado(const QString& normal) const;
    // In contingency, after the sale ended: back to the shop database when it answers again.
    void VoltaSeServidorDeVolta();
    // The status line's word on the journal's sales still waiting for delivery (and, once none
    // waits, that they were delivered).
    // The sales the shop database refused stay counted there until delivered.
    // A journal from another machine is said instead, until a person takes it.
    void MostraPendentes(int pendentes, int entregues, int recusadas = 0,
                         bool outraMaquina = false);
    // The server refuses the register's account: said on the status line with the sales that
    // wait for it.
    void MostraContaRecusada(const QString& motivo, int pendentes);
    // The journal's sales not yet delivered, read from the journal now (a sale closed a second
    // ago counts).
    int Pendentes();
    // The local copy's background refresh failed, or worked again: the status line says so
    // while it has nothing more pressing to say.
    static constexpr const char* kCopiaNaoAtualizada = CaixaEmContingencia::kCopiaNaoAtualizada;
    void CopiaNaoAtualizada();
    void CopiaAtualizada();
    // At start-up: a sale left open in contingency (the register was killed or powered off) is
    // taken up again, in contingency, with its items; false when there is none.
    bool RetomaVendaEmContingencia();
    // At start-up, after the login: the sale this register left open is the open sale again, with
    // its number, items and total: the journal's (in contingency), else, online, the register's
    // latest sale still open on the server. False when there is none.
    bool RetomaVendaAberta();

    // Asks the window to show the screen texts at once (for messages that must repaint now).
    std::function<void()> Repinta;
    // Shows the product search window modally (it may fill the code field and the hand-back
    // query, or clear PesquisaConfirmada).
    std::function<void()> MostraConsultaProdutos;
    // Shows the payment window modally (closing and "Desconto Global"); it sets VendaFinalizada.
    std::function<void()> MostraDescEspecial;
    // Whether the till's day lets a sale be opened (the drawer is open, or not controlled); the
    // reason in the cashier's words when not. Unset: always.
    std::function<std::optional<QString>()> MotivoCaixaFechado;
    // Shows the salesperson window modally (registers that do not take payments).
    std::function<void()> MostraSelecaoVendedor;
    // Produces the receipt and picking list of sale NumPedAtual; throws when printing fails.
    std::function<void()> ImprimirCupomNoFiscal;
    // The checkout scale, when the register has one: the weight on it now, in kilos as the till
    // writes a quantity ("1,234"), or why there is none, in the register's words. A product sold
    // by the kilo (cadprod.und "KG"), rung up by any code without a typed quantity and not from a
    // scale label, takes its quantity from it.
    struct PesoDaBalanca {
        std::optional<QString> quilos;
        QString mensagem;
    };
    std::function<PesoDaBalanca()> LePesoDaBalanca;
    // The reads of a sale's receipt, for its closing to send with its COMMIT (the receipt then
    // prints without reading the sale again). Unset: the receipt reads it.
    std::function<std::vector<Query*>(qint64 numped)> LeiturasDoCupom;
    // The scale's weight now on the status line, nothing rung up.
    void MostraPesoDaBalanca();

    // Closes and opens the parameter query again, with the rest of the shop's settings a sale
    // reads (LeConfiguracoes): when the register is free, a sale begins with the settings
    // as they are; a sale in course keeps what it read, and one scan reads once.
    void ReabreParametros();

    // Opens a new sale: a pedido row for the consumer customer, the item list of the new sale.
    void AbrirCupom1Click();
    // Closes and reopens the item list, recomputing total, line index and count.
    void Soma();
    // After a command on the open sale failed (an outage may have cut it before or after its
    // COMMIT), the next one first reads the sale's items again: the database is the truth, and
    // the screen, the total and the next item's number follow it.
    void ConfereItens();
    // The next item's number follows the highest the open sale has in the database (an item
    // cancelled leaves its number unused, as online).
    void LeContadorDeItens();
    // A finishing's refusal when the list on screen does not hold exactly the sale's items in
    // the database: a command whose reply was lost may have landed after the list was last read
    // (on a cluster, even after the register moved to another node).
    static constexpr const char* kListaDesatualizada =
        "A lista de itens desta venda foi atualizada com o que está no servidor. Confira o total "
        "e encerre de novo.";
    // The status line's word on the connection: an outage met by a command, and the connection
    // opened again by a later one.
    void SemConexao();
    // The status line after a command's outage: a refused account is said in its own words.
    void SemConexao(const ErroBanco& e);
    void ConexaoRestabelecida();
    // Marks the open sale's list as uncertain when the scope is left by an exception.
    class ComandoNaVenda {
    public:
        explicit ComandoNaVenda(Caixa& caixa);
        ~ComandoNaVenda();

    private:
        Caixa& caixa_;
        int excecoes_;
    };

    // Screen routines.
    void Limpa();
    void LimpaMenor();
    void Aguarde();
    void Pronto();
    void Desabilita();

    // A "*" typed in the code field: its text becomes the quantity when it is a number above zero
    // (to four decimals); otherwise the quantity goes back to "1". The code field is emptied.
    void Edit1Asterisco();

    // The sale window's first activation after the login.
    void FormActivate();

    // Enter in the code field: finds the product of what was typed or scanned (code, barcode,
    // further barcode, reference, scale label, "price=code") and adds it to the sale.
    void AchaProd();
    // Adds the found product to the open sale: stock, item row and totals in one transaction.
    void InserirItens();

    // F8: cancels the item of a line number asked for; F7: the last item; F2: the whole sale.
    void CancelaItem1Click();
    void CancelarltimoItem1Click();
    void CancelarCupom1Click();
    // "Excluir Item" on the item list: cancels the item under the cursor after a question.
    void ExcluirItem1Click(qint64 coditem);
    // F10: past sales are reprinted only while no sale is open (the refusal is shown here).
    bool PodeReimprimir();

private:
    void achaProd();
    void cancelaItem1Click();
    void cancelarltimoItem1Click();
    void cancelarCupom1Click();
    void excluirItem1Click(qint64 coditem);
    bool entraEmContingencia(const std::vector<ListaItens::Item>& itensNaTela,
                             const QString& recusa = {});
    int maiorNumeroDeItem();
    void repinta();
    void precoDigitado();
    bool procuraProduto(const QStringList& sql, const QList<QPair<QString, QVariant>>& parametros);
    // procuraProduto of a try of the chain: the product's columns and the price of the quantity
    // tier the typed quantity reaches (PrecoFaixa), `deOnde` being the statement from its FROM.
    bool procuraComFaixa(const QStringList& deOnde, QList<QPair<QString, QVariant>> parametros);
    bool etiquetaDeBalanca();
    // `passoAFeito`: the lookup by barcode was made already, and qryProduto holds its result.
    void cadeiaDeBusca(bool passoAFeito);
    void cancelaItem(const ListaItens::Item& item);
    void limpaVendaCancelada();
    bool itensIncertos_ = false;
    void recalculaTotais();
    bool itemGravado(int numitem);
    // An item to write on the open sale: its product, price and amount as SQL expressions (bound
    // values, or what statements of the same batch worked out), with what runs before it.
    struct ItemAGravar {
        std::vector<Query*> comandosAntes;  // run in its batch, before it
        std::vector<Query*> leiturasAntes;  // read in its batch, before it
        QString codprod;
        // An expression the item is written only when it is not null (empty: always written).
        QString seExistir;
        QString preco;
        QString valor;
        QString quantidade;                   // as the register writes it ("1.25")
        QHash<QString, QVariant> parametros;  // of the expressions
    };
    // Writes the item with its stock, the sale's totals and its key, and puts it on the list.
    // False when `codprod` came to nothing (nothing written).
    bool gravaItem(const ItemAGravar& item);
    // The scan of a barcode on an open sale in one round trip; false when it did not apply or
    // wrote nothing (then qryProduto holds the product it found, if any).
    bool leituraRapida();
    // A new sale's state before its row is written (the drawer's refusal, the settings, the
    // screen, the customer to read); returns the consumer customer's code.
    qint64 preparaVendaNova();
    // The sale of row `numPed` is now the open one.
    void vendaAberta(qint64 numPed);
    // A sale already on the server, with its items, is now the open one.
    void retomaVenda(qint64 numPed);
    bool retomaVendaDoServidor();
    // An opening whose reply was cut: when the server says it opened the sale (and the sale is
    // still open), that sale is the open one now, and true. The key is forgotten once the
    // server has answered.
    bool retomaAberturaEmDuvida();
    // The server's sales the journal went on with (begun online, carried through an outage):
    // the journal's delivery (or a supervisor) ends them.
    QSet<qint64> vendasDoServidorNoDiario();
    // Started without the server: once it answers and the register is free, the sale this
    // register left open there (if any) is taken up.
    void procuraVendaDeixadaAberta();
    bool vendaDeixadaAberta_ = false;
    QString aberturaEmDuvida_;          // the key of an opening whose reply was cut
    bool semRegistroDeVendas_ = false;  // the database has no record of the registers' sales
    // The first scan of a sale, of a code that may be a barcode: the settings, the product by its
    // barcode and the sale's opening in one round trip. The server opens the sale only for a
    // product it finds that the scan sells without asking more (not one the scale must weigh,
    // nor in a shop that looks codes up by reference first). True when that round trip ran: then
    // qryProduto holds what the barcode found, and the sale is open if the server opened it.
    bool primeiraLeitura(const QString& codigo);

    Conexao& conexao_;
    Dialogos& dialogos_;
    bool emLeitura_ = false;          // a scan (AchaProd) is running
    bool parametrosLidos_ = false;    // and has read the parameters
    bool parametrosDaVenda_ = false;  // read once the register was free (kept by a sale)
    CaixaEmContingencia emContingencia_;
    friend struct LeituraDeCodigo;
};

// The span of one scan, for what its steps may share.
struct LeituraDeCodigo {
    explicit LeituraDeCodigo(Caixa& c) : caixa(c) {
        caixa.emLeitura_ = true;
        caixa.parametrosLidos_ = false;
    }
    ~LeituraDeCodigo() { caixa.emLeitura_ = caixa.parametrosLidos_ = false; }
    Caixa& caixa;
};

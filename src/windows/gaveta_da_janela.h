#pragma once

#include "turno/turno_caixa.h"

#include <QString>

#include <functional>
#include <optional>

class Caixa;
class ImpressaoVenda;
class QWidget;

// The till's day at the sale window: the opening after a login, cash drops (Ctrl+S) and top-ups
// (Ctrl+U), the blind closing (Ctrl+F). Selling only asks it whether the drawer is open
// (MotivoFechado). With the branch's ControlaCaixa off it does nothing and says so.
class GavetaDaJanela {
public:
    GavetaDaJanela(Caixa& caixa, ImpressaoVenda& impressao, QWidget* janela);

    // After a login: the branch's choice and the register's session read; with control on and no
    // session open, "ABERTURA DE CAIXA". A session another operator opened is said, and its
    // closing offered (a supervisor releases whatever difference it has).
    void AposLogin();
    // Why a sale cannot be opened now, in the cashier's words; nothing when it can.
    std::optional<QString> MotivoFechado() const;
    void Sangria();
    void Suprimento();
    void Fechamento();
    // From the reprint window: the register's last closing report, and the slips of its open
    // (else last) session.
    void ReimprimeFechamento();
    void ReimprimeMovimentos();
    // After a closing: the register goes back to the login (the window's business).
    std::function<void()> AoFechar;

    // How the windows are shown (tests answer them): each returns what was confirmed.
    std::function<std::optional<Dinheiro>()> MostraAbertura;
    // `confere`: the amount's check as it is typed (none: no check).
    using ConfereValor = std::function<std::optional<QString>(Dinheiro)>;
    std::function<std::optional<std::pair<Dinheiro, QString>>(bool sangria,
                                                              const ConfereValor& confere)>
        MostraMovimento;
    struct Contagem {
        std::vector<LinhaFechamento> linhas;
        Dinheiro ficaNoCaixa;
    };
    // `anterior`: the count last shown with its expected amounts (the window opens on it, the
    // comparison in view: a further count is a recount).
    std::function<std::optional<Contagem>(
        const std::function<std::vector<LinhaFechamento>(const std::map<QString, Dinheiro>&)>&,
        const std::optional<std::map<QString, Dinheiro>>& anterior)>
        MostraFechamento;
    // The supervisor's release of a difference, shown with what is released (`diferenca`, in
    // the window's words): true when released (the supervisor is then in the register's state,
    // as a price release leaves it).
    std::function<bool(const QString& diferenca)> MostraLiberacao;

private:
    void abreAposLogin();
    TurnoCaixa turnoDoCaixa() const;
    bool podeMexerNaGaveta(const QString& oQue, bool precisaDoServidor);
    void abreSemServidor();
    void guardaEstado();
    void movimento(bool sangria);
    void fecha(bool forcaLiberacao);
    // A closing as confirmed, under its key.
    struct FechamentoEmDuvida {
        QString chave;
        Turno turno;
        Contagem contagem;
        QString supervisor;
        QDateTime agora;
        std::vector<std::pair<QString, Dinheiro>> retidas;  // held sales listed on the report
        std::optional<Dinheiro> diferencaPrimeiraContagem;
        Dinheiro diferencaLiberada;  // when a supervisor released it
    };
    void concluiFechamento(const FechamentoEmDuvida& feito);
    static QString semServidor(const QString& oQueFicou);
    class DiarioLocal& diarioDoOperador();
    struct CabecalhoTurno cabecalho() const;

    Caixa& caixa_;
    ImpressaoVenda& impressao_;
    QWidget* janela_;
    TurnoCaixa::Parametros parametros_;
    bool lidaDoServidor_ = false;  // what the drawer is came from the server at the login
    bool deOutraMaquina() const;
    bool sessaoDeOutraMaquina();
    bool fechaSessaoDaMaquinaSubstituida();
    std::optional<Turno> turno_;
    // The register's session is open on the server by another machine: said, and nothing is
    // sold or done to the drawer here.
    QString emOutraMaquina_;
    // A closing whose reply was lost, looked up at the next Ctrl+F.
    std::optional<FechamentoEmDuvida> fechamentoEmDuvida_;
};

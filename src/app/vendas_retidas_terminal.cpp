/*
 * Settles this register's held sales from a terminal. ExecutaVendasRetidas reads the credentials,
 * connects with no contingency fallback, builds a Caixa and a Contingencia, and hands them to
 * VendasRetidasNoTerminal. That function reads the held sales and runs ResolucaoRetidas. Every
 * question goes through DialogosTerminal on the same input and output streams. Each supervisor
 * request reads a login and a hidden password and checks them through LiberacaoPreco.
 */
#include "vendas_retidas_terminal.h"

#include "app/inicializacao.h"
#include "contingency/contingencia.h"
#include "contingency/resolucao_retidas.h"
#include "locais/diario_local.h"
#include "locais/retrato_local.h"
#include "payment/liberacao_preco.h"
#include "payment/pagamento.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "valores/texto.h"

#include <QCoreApplication>

#include <termios.h>
#include <unistd.h>

namespace {

// Questions and messages on a terminal.
class DialogosTerminal : public Dialogos {
public:
    // Both streams are held by reference and must outlive the dialogs.
    DialogosTerminal(QTextStream& entrada, QTextStream& saida) : entrada_(entrada), saida_(saida) {}
    // The title and icon are ignored; only the text is printed.
    void Mensagem(const QString&, const QString& texto, Icone) override {
        saida_ << texto << "\n";
        saida_.flush();
    }
    bool Pergunta(const QString&, const QString& texto, Icone) override {
        saida_ << texto << " (s/n) ";
        saida_.flush();
        // Only an answer starting with "s" after trimming and lowercasing counts as yes ("Sim"
        // does); an empty line or end of input counts as no.
        return entrada_.readLine().trimmed().toLower().startsWith(u's');
    }
    std::optional<QString> Entrada(const QString&, const QString& prompt, const QString&) override {
        saida_ << prompt << " ";
        saida_.flush();
        const QString linha = entrada_.readLine();
        // End of input gives a null line and is returned as a cancel, while an empty typed line is
        // returned as an empty string.
        return linha.isNull() ? std::nullopt : std::optional<QString>(linha);
    }

private:
    QTextStream& entrada_;
    QTextStream& saida_;
};

// A line typed without being shown, when the input is a terminal.
QString semEco(QTextStream& entrada) {
    termios antes{};
    // Echo is turned off only when standard input is a terminal whose attributes could be read,
    // and those same attributes are restored after the line.
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &antes) == 0;
    if (terminal) {
        termios sem = antes;
        sem.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &sem);
    }
    const QString linha = entrada.readLine();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &antes);
    }
    return linha;
}

}  // namespace

int VendasRetidasNoTerminal(Caixa& caixa, Contingencia& contingencia, QTextStream& entrada,
                            QTextStream& saida) {
    DialogosTerminal dialogos(entrada, saida);
    std::vector<ContingenciaDoCaixa::VendaRetida> retidas;
    try {
        // A journal that cannot be read ends with status 1 before any resolution is tried.
        retidas = contingencia.Retidas();
    } catch (const std::exception& e) {
        saida << "O diário de contingência deste caixa não pôde ser lido: " << e.what() << "\n";
        return 1;
    }
    if (retidas.empty()) {
        saida << "Nenhuma venda retida no diário deste caixa.\n";
        return 0;
    }
    saida << retidas.size() << " venda(s) retida(s) no diário deste caixa.\n";
    // The register number is the first held sale's codcaixa passed through SoNumeros and converted
    // to a number.
    ResolucaoRetidas resolucao(caixa.conexao(), contingencia.Diario(),
                               SoNumeros(retidas.front().codcaixa).toLongLong());
    // The callback answers each supervisor request; returning nullopt means that no supervisor
    // released it.
    const int resolvidas = resolucao.Resolve(
        retidas, dialogos,
        [&](const QString& assunto) -> std::optional<ResolucaoRetidas::Supervisor> {
            saida << "Login do supervisor: ";
            saida.flush();
            // The login is trimmed but the password is not; both are uppercased before the check.
            const QString login = entrada.readLine().trimmed();
            saida << "Senha: ";
            saida.flush();
            const QString senha = semEco(entrada);
            // The Enter key after the hidden password printed no newline, so one is written here.
            saida << "\n";
            // LiberacaoPreco needs a Pagamento, which is given the terminal dialogs.
            Pagamento semPagamento(dialogos);
            LiberacaoPreco liberacao(caixa, semPagamento);
            liberacao.Assunto = assunto;
            try {
                // A refused release, or a database error (whose message is printed), gives no
                // supervisor.
                if (!liberacao.btnLiberarClick(login.toUpper(), senha.toUpper())) {
                    return std::nullopt;
                }
            } catch (const ErroBanco& e) {
                saida << e.Mensagem() << "\n";
                return std::nullopt;
            }
            // The supervisor is read from the register's state, which the successful release has
            // just filled in.
            return ResolucaoRetidas::Supervisor{
                SoNumeros(caixa.Estado.CodSupervisorLiberacao).toLongLong(),
                caixa.Estado.LoginSupervisorLiberacao};
        });
    // The status is 0 even when no sale was resolved.
    saida << resolvidas << " venda(s) resolvida(s).\n";
    return 0;
}

int ExecutaVendasRetidas(int argc, char** argv) {
    // A core application only: no display is needed.
    QCoreApplication aplicacao(argc, argv);
    QTextStream entrada(stdin), saida(stdout);
    DialogosTerminal dialogos(entrada, saida);
    const ArquivosConexao arquivos(QCoreApplication::applicationDirPath(),
                                   ArquivosConexao::PastaReservaPadrao());
    CredenciaisBanco credenciais;
    try {
        // Unlike the window's start, no permissions warning is checked here.
        credenciais = CredenciaisBanco::Ler(arquivos.ArquivoCredenciais());
    } catch (const std::exception& e) {
        saida << e.what() << "\n";
        return 1;
    }
    if (const QStringList problemas = credenciais.Problemas(); !problemas.isEmpty()) {
        saida << problemas.join("\n") << "\n";
        return 1;
    }
    Conexao conexao;
    Inicializacao inicializacao(conexao, dialogos, arquivos, credenciais);
    // Without the server nothing can be settled, and Conectar has already shown the cause.
    if (!inicializacao.Conectar(false)) {
        return 1;  // said: a held sale is settled with the server answering
    }
    Caixa caixa(conexao, dialogos);
    caixa.ChaveAES = credenciais.ChaveAES;
    Contingencia contingencia(RetratoLocal::CaminhoPadrao(), DiarioLocal::CaminhoPadrao());
    return VendasRetidasNoTerminal(caixa, contingencia, entrada, saida);
}

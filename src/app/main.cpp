/*
 * Runs the register from the command line to the sale window. Options are answered before Qt
 * starts, then the display check, the single-instance lock and the sale window follow. The
 * credentials, the database connection (with contingency allowed only when a local login checker
 * exists) and the printer lists come next. An operator login and the contingency files precede the
 * customer screen, pole display and scale, and then the event loop runs. The login lambda is kept
 * for the whole run because closing the cash drawer calls it again.
 */
#include "app/inicializacao.h"
#include "app/instancia_unica.h"
#include "app/relogio_linux.h"
#include "app/vendas_retidas_terminal.h"
#include "locais/diario_local.h"
#include "locais/retrato_local.h"
#include "locais/verificador_local.h"
#include "pix/banco_pix.h"
#include "posprinter/comum/pos_printer_tipos.h"
#include "posprinter/portas/pos_device.h"
#include "registro/registro_log.h"
#include "servidor/conexao.h"
#include "windows/dialogos_qt.h"
#include "windows/foco_de_volta.h"
#include "windows/login.h"
#include "windows/pdv_lumira_p.h"
#include "windows/tela_cliente.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <cstdio>

namespace {

// Printed on standard output for --ajuda, --help or -h, and on standard error after an unknown
// option.
const char* const kAjuda =
    "Uso: pdv-lumira [opções]\n"
    "\n"
    "O caixa do PDV LUMIRA: abre a janela de login e, depois dela, a janela de venda.\n"
    "Precisa de uma sessão gráfica e lê o acesso ao banco em /etc/pdv-lumira (sys.txt,\n"
    "banco.txt e pdv-lumira.conf; PDV_CONFIG_DIR troca a pasta). Um só caixa por conta.\n"
    "\n"
    "  --versao   mostra a versão e termina\n"
    "  --vendas-retidas\n"
    "             as vendas que o servidor recusou, resolvidas no terminal por um supervisor\n"
    "             (enviar como venda nova ou deixar de lado), sem abrir a janela\n"
    "  --ajuda    esta ajuda\n"
    "\n"
    "Registro: ~/.local/state/pdv-lumira/pdv-lumira.log. O banco da loja é preparado por\n"
    "pdv-lumira-banco (como root).\n";

// The executable's modification time as day/month/year, " - ", then hours:minutes:seconds; it is
// shown in caixa.Tela.lblAtualizacao.
QString dataDoPrograma() {
    const QDateTime modificado = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    return modificado.toString("dd/MM/yyyy") + " - " + modificado.toString("HH:mm:ss");
}

}  // namespace

// Exit status: 0 after version, help or a declined first login; 2 for an unknown "--" option; 1
// for no display, a second copy or a failed start; otherwise the event loop's own status.
int main(int argc, char* argv[]) {
    // Answered before anything starts: no display, database or lock is needed for it.
    for (int i = 1; i < argc; ++i) {
        // Arguments are checked in order, so an unknown option placed before --versao is refused,
        // while one placed after it is never reached.
        if (qstrcmp(argv[i], "--versao") == 0 || qstrcmp(argv[i], "--version") == 0) {
            std::printf("pdv-lumira %s\n", PDV_VERSAO);
            return 0;
        }
        if (qstrcmp(argv[i], "--ajuda") == 0 || qstrcmp(argv[i], "--help") == 0 ||
            qstrcmp(argv[i], "-h") == 0) {
            std::printf("%s", kAjuda);
            return 0;
        }
        // The whole argv is passed on, and no QApplication, display or lock is created on this
        // path.
        if (qstrcmp(argv[i], "--vendas-retidas") == 0) {
            return ExecutaVendasRetidas(argc, argv);  // a terminal's, no display needed
        }
        // Qt's own options (-platform, -display...) pass; anything else the register does not
        // know is refused before anything starts, never taken as nothing.
        if (qstrncmp(argv[i], "--", 2) == 0) {
            // Single-dash options other than -h are left for QApplication to handle.
            std::fprintf(stderr, "pdv-lumira: opção desconhecida: %s\n\n%s", argv[i], kAjuda);
            return 2;
        }
    }
    // Without a display Qt would end with its own English message.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // A set QT_QPA_PLATFORM (an offscreen platform, say) is enough to pass this check.
        std::fprintf(stderr,
                     "O PDV LUMIRA precisa de uma tela gráfica: inicie-o pelo menu da área de "
                     "trabalho, ou numa sessão gráfica (DISPLAY ou WAYLAND_DISPLAY), e não por "
                     "um terminal remoto sem tela.\n");
        return 1;
    }
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName("pdv-lumira");
    FocoDeVolta::Instala(aplicacao);
    RegistroLog::Instala(RegistroLog::CaminhoPadrao());
    DialogosQt dialogos;

    // The lock is held by this local until main returns, when QLockFile's destructor releases it.
    InstanciaUnica instancia(InstanciaUnica::CaminhoPadrao());
    if (!InstanciaUnica::VerificaOuAvisa(instancia, dialogos)) {
        return 1;
    }

    // FormCreate of the sale window.
    Conexao conexao;
    // The window keeps the connection by reference; conexao is declared first, so it is destroyed
    // after the window.
    TfrmPdvLumiraP janela(conexao, dialogos);
    dialogos.DefinePai(&janela);
    Caixa& caixa = janela.caixa();
    caixa.Tela.lblAtualizacao = dataDoPrograma();

    const ArquivosConexao arquivos(QCoreApplication::applicationDirPath(),
                                   ArquivosConexao::PastaReservaPadrao());
    // A credentials failure clears this flag, but the printer lists and INI are still loaded into
    // the window before the exit with 1.
    bool continuar = true;
    CredenciaisBanco credenciais;
    try {
        credenciais = CredenciaisBanco::Ler(arquivos.ArquivoCredenciais());
        if (const QStringList problemas = credenciais.Problemas(); !problemas.isEmpty()) {
            dialogos.Mensagem("Atenção!", problemas.join("\r"), Icone::Erro);
            continuar = false;
        } else if (const QString aviso = credenciais.AvisoPermissoes(); !aviso.isEmpty()) {
            dialogos.Mensagem("Atenção!", aviso, Icone::Aviso);
        }
    } catch (const std::exception& e) {
        dialogos.Mensagem("Atenção!", QString::fromStdString(e.what()), Icone::Erro);
        continuar = false;
    }
    // Built even after a credentials failure (with default credentials), because Conectar is then
    // skipped; its constructor installs the connect hooks that capture this object.
    Inicializacao inicializacao(conexao, dialogos, arquivos, credenciais);
    // With the server down, an operator who logged in online here lately may still log in and
    // sell in contingency.
    std::unique_ptr<VerificadorLocal> verificador;
    // Zero days disables local logins; a checker that cannot be opened is only logged, and the
    // null pointer then makes Conectar refuse to continue without the server.
    if (credenciais.DiasLoginLocal > 0) {
        try {
            verificador = std::make_unique<VerificadorLocal>(VerificadorLocal::CaminhoPadrao());
        } catch (const std::exception& e) {
            qWarning("Verificador local de logins indisponível: %s", e.what());
        }
    }
    if (continuar) {
        continuar = inicializacao.Conectar(verificador != nullptr);
    }
    QStringList portas;
    TPosDevice::AcharPortasSeriais(portas, 64);
    TPosDevice::AcharPortasUSB(portas);
    TPosDevice::AcharPortasRAW(portas);
    janela.PreencheListasImpressora(NomesModelos(), NomesPaginasCodigo(), portas);
    janela.LerINI();
    janela.Espelha();
    if (!continuar) {
        return 1;
    }

    // The operator login.
    {
        caixa.ChaveAES = credenciais.ChaveAES;
        caixa.UrlCep = credenciais.UrlCep;
        caixa.NumeroDaMaquina = credenciais.NumeroCaixa;
        // PIX is set up only when an API URL is configured; a BancoPix error is shown as a warning
        // and the register starts without it.
        if (const auto& pix = credenciais.Pix; !pix.UrlApi.isEmpty()) {
            try {
                caixa.BancoDoPix = std::make_shared<BancoPix>(BancoPix::Configuracao{
                    pix.UrlApi, pix.UrlToken, pix.ClienteId, pix.ClienteSegredo, pix.Certificado,
                    pix.ChavePrivada, pix.CA});
            } catch (const BancoPix::Erro& e) {
                dialogos.Mensagem("PIX", QString::fromUtf8(e.what()), Icone::Aviso);
            }
        }
        RelogioLinux relogio;
        // RelogioLinux ignores a refused clock change, so a register without the permission keeps
        // its own time.
        LoginOperador::AlteraDataHoraSistema(caixa, relogio);
    }
    // The login window: at the start, and after the drawer is closed ("CAIXA FECHADO").
    auto entra = [&] {
        // Each call builds a fresh login dialog; a null verificador means no local check.
        TLogin login(caixa, credenciais.ChaveAES);
        login.Logica().Verificador = verificador.get();
        login.Logica().DiasSemServidor = credenciais.DiasLoginLocal;
        // The name being typed is mirrored on the sale window as it changes.
        login.ValorNomeChange = [&](const QString& nome) {
            caixa.Tela.lblUsuario = nome;
            janela.Espelha();
        };
        login.exec();
        return login.result() == QDialog::Accepted;
    };
    // Declining the first login ends the program with status 0.
    if (!entra()) {
        return 0;
    }
    // After the drawer closes, a new login is required; declining it ends the event loop instead
    // of returning to the sale.
    janela.Gaveta().AoFechar = [&] {
        janela.Espelha();
        if (!entra()) {
            QApplication::quit();
            return;
        }
        janela.Gaveta().AposLogin();
        janela.Espelha();
    };

    // The local login path is passed only when a checker exists; a contingency start failure ends
    // with 1.
    if (!janela.IniciaContingencia(RetratoLocal::CaminhoPadrao(), DiarioLocal::CaminhoPadrao(),
                                   credenciais.IdadeMaximaCopia,
                                   verificador ? VerificadorLocal::CaminhoPadrao() : QString())) {
        return 1;
    }
    janela.Gaveta().AposLogin();
    // The screens as [Cliente] Tela= names them, for the technician: number, name and size.
    const QList<QScreen*> telas = QGuiApplication::screens();
    // Numbered from 1 so the log matches the numbers used by [Cliente] Tela=.
    for (int i = 0; i < telas.size(); ++i) {
        qInfo("Tela %d: %s %dx%d em (%d,%d)", i + 1, qUtf8Printable(telas.at(i)->name()),
              telas.at(i)->geometry().width(), telas.at(i)->geometry().height(),
              telas.at(i)->geometry().x(), telas.at(i)->geometry().y());
    }
    std::unique_ptr<TfrmTelaCliente> telaCliente;
    // The customer screen exists only when [Cliente] Tela names one; this function owns it and the
    // window only holds its pointer.
    if (!credenciais.Cliente.Tela.isEmpty()) {
        telaCliente = std::make_unique<TfrmTelaCliente>(credenciais.Cliente.Tela,
                                                        credenciais.Cliente.Imagens);
        janela.Cliente().Adiciona(telaCliente.get());
    }
    // The pole display and the scale below start only when a port is configured.
    if (const auto& visor = credenciais.Visor; !visor.Porta.isEmpty()) {
        janela.IniciaVisor({visor.Porta, visor.Parametros, visor.Colunas, visor.Linhas});
    }
    if (const auto& balanca = credenciais.Balanca; !balanca.Porta.isEmpty()) {
        janela.IniciaBalanca({balanca.Porta, balanca.Parametros, balanca.Protocolo, balanca.Tempo});
    }
    janela.Espelha();
    // The window is first sized to the screen's available area, then maximized.
    if (QScreen* tela = janela.screen()) {
        janela.setGeometry(tela->availableGeometry());
    }
    janela.showMaximized();
    const int saida = QApplication::exec();
    janela.DespedeDoCliente();
    QCoreApplication::processEvents();  // the customer's screen drawn closed before it goes
    if (telaCliente) {
        // telaCliente is destroyed before janela, so the window must drop the pointer here first.
        janela.Cliente().Retira(telaCliente.get());
    }
    return saida;
}

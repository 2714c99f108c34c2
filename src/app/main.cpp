#include "app/inicializacao.h"
#include "app/instancia_unica.h"
#include "data/conexao.h"
#include "posprinter/pos_printer_tipos.h"
#include "windows/dialogos_qt.h"
#include "windows/pdv_lumira_p.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

namespace {

QString dataDoPrograma() {
    const QDateTime modificado = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    return modificado.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
           modificado.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pdv-lumira"));
    DialogosQt dialogos;

    InstanciaUnica instancia(InstanciaUnica::CaminhoPadrao());
    if (!InstanciaUnica::VerificaOuAvisa(instancia, dialogos)) {
        return 1;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("PDV LUMIRA"));

    Conexao conexao;
    TfrmPdvLumiraP janela(conexao, dialogos);
    dialogos.DefinePai(&janela);
    janela.lblAtualizacao->setText(dataDoPrograma());
    janela.lblCaixa->setText(QStringLiteral("CAIXA: 001"));

    const ArquivosConexao arquivos(QCoreApplication::applicationDirPath(),
                                   ArquivosConexao::PastaReservaPadrao());
    bool continuar = true;
    CredenciaisBanco credenciais;
    try {
        credenciais = CredenciaisBanco::Ler(arquivos.ArquivoCredenciais());
    } catch (const std::exception& e) {
        dialogos.Mensagem(QStringLiteral("Atenção!"), QString::fromStdString(e.what()),
                          Icone::Erro);
        continuar = false;
    }
    Inicializacao inicializacao(conexao, dialogos, arquivos, credenciais);
    if (continuar) {
        continuar = inicializacao.Conectar();
    }
    janela.PreencheListasImpressora(NomesModelos(), NomesPaginasCodigo(), {});
    if (!continuar) {
        return 1;
    }

    janela.showMaximized();
    return QApplication::exec();
}

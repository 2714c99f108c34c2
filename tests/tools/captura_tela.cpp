// Takes the README's picture of the sale window: a demo sale rung up on the demo shop, drawn
// offscreen, then cancelled (the stock goes back).
// Usage (after scripts/demo has created the demo shop): pdv-captura-tela OUT.png [WIDTH HEIGHT]
#include "app/inicializacao.h"
#include "registro/dialogos.h"
#include "servidor/conexao.h"
#include "windows/pdv_lumira_p.h"

#include <QApplication>
#include <cstdio>

namespace {

// Answers Yes and reports every message on standard error.
struct DialogosDaCaptura : Dialogos {
    void Mensagem(const QString& titulo, const QString& texto, Icone) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(titulo), qPrintable(texto));
    }
    bool Pergunta(const QString&, const QString&, Icone) override { return true; }
    std::optional<QString> Entrada(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: pdv-captura-tela OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    DialogosDaCaptura dialogos;
    Conexao conexao;
    const ArquivosConexao arquivos(QCoreApplication::applicationDirPath(),
                                   ArquivosConexao::PastaReservaPadrao());
    Inicializacao inicializacao(conexao, dialogos, arquivos,
                                CredenciaisBanco::Ler(arquivos.ArquivoCredenciais()));
    if (!inicializacao.Conectar()) {
        return 1;
    }
    TfrmPdvLumiraP janela(conexao, dialogos);
    Caixa& caixa = janela.caixa();
    caixa.Sessao = {"CAIXA", "1", "001", "1"};
    caixa.Tela.lblCaixa = "CAIXA: 001";
    caixa.Tela.lblCaixaVisivel = caixa.Tela.lblUsuarioVisivel = true;
    caixa.Tela.lblUsuario = "CAIXA";
    caixa.Tela.lblAtualizacao = "13/12/2026 - 09:00:00";
    caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    caixa.MostraConsultaProdutos = [] {};
    janela.resize(argc >= 4 ? atoi(argv[2]) : 1280, argc >= 4 ? atoi(argv[3]) : 720);
    janela.show();

    // Rung up as a cashier does: quantity and code; a scale label; a typed price.
    const std::pair<const char*, const char*> vendas[] = {
        {"1", "7896000000019"}, {"6", "7896000000026"}, {"1", "2100100006341"}, {"2", "5"},
        {"12", "19"},           {"1", "18,00=4"},       {"3", "7896000000132"}, {"1", "27"}};
    for (const auto& [quantidade, codigo] : vendas) {
        caixa.Tela.EditNum15 = quantidade;
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    }
    janela.Espelha();
    const bool gravou = janela.grab().save(QString::fromLocal8Bit(argv[1]));
    caixa.CancelarCupom1Click();
    return gravou ? 0 : 1;
}

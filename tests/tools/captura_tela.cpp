// Takes the README's picture of the sale window: a demo sale on the demo shop, drawn offscreen.
// Usage (after scripts/demo has created the demo shop): pdv-captura-tela OUT.png [WIDTH HEIGHT]
#include "app/inicializacao.h"
#include "data/conexao.h"
#include "data/formato_numero.h"
#include "data/query.h"
#include "windows/dialogos_qt.h"
#include "windows/pdv_lumira_p.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: pdv-captura-tela OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    DialogosQt dialogos;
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
    caixa.Tela.lblAtualizacao = "13/12/2026 - 09:00:00";
    caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    janela.resize(argc >= 4 ? atoi(argv[2]) : 1280, argc >= 4 ? atoi(argv[3]) : 720);
    janela.show();
    caixa.AbrirCupom1Click();

    struct Linha {
        int codprod;
        const char* qt;
    };
    const Linha linhas[] = {{1, "1"},   {2, "6"}, {1001, "0.375"}, {5, "2"},
                            {19, "12"}, {4, "1"}, {13, "3"},       {27, "1"}};
    Query q(conexao);
    for (const Linha& l : linhas) {
        q.Close();
        q.SQL = QStringList{
            "insert into pedidoitens (estatistica,numped,codcli,codprod,punit,vlliq,dtpedido,qt)",
            "select 'S', :numped, 1, codprod, punit, punit*:qt, current_date, :qt",
            "from cadprod where codprod = :codprod"};
        q.ParamByName("numped", caixa.Estado.NumPedAtual);
        q.ParamByName("qt", QString(l.qt));
        q.ParamByName("codprod", l.codprod);
        q.ExecSQL();
    }
    caixa.Soma();
    const auto& ultimo = caixa.Itens.Itens().back();
    caixa.Tela.lblProd = ultimo.descricao;
    caixa.Tela.lblUnitario = FormatFloat("##,##0.00", ultimo.punit);
    caixa.Tela.lblSubTotal = FormatFloat("##,##0.00", ultimo.vlliq);
    janela.Espelha();
    const bool gravou = janela.grab().save(QString::fromLocal8Bit(argv[1]));

    // The picture's sale leaves nothing behind in the demo shop.
    q.Close();
    q.SQL = QStringList{"delete from pedidoitens where numped = " + caixa.Estado.NumPedAtual};
    q.ExecSQL();
    q.SQL = QStringList{"delete from pedido where numped = " + caixa.Estado.NumPedAtual};
    q.ExecSQL();
    caixa.Estado.CupomAberto = false;
    return gravou ? 0 : 1;
}

// Takes the pictures of the screen facing the customer: during a sale, and with a PIX QR code.
// Usage: pdv-captura-cliente VENDA.png PIX.png [WIDTH HEIGHT]
#include "cliente/lado_do_cliente.h"
#include "windows/tela_cliente.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pdv-captura-cliente VENDA.png PIX.png [WIDTH HEIGHT]\n");
        return 2;
    }
    // Width and height are read only when both follow the two output paths (argc of 5 or more);
    // otherwise the screen is 1024 by 600.
    const int largura = argc > 4 ? std::atoi(argv[3]) : 1024;
    const int altura = argc > 4 ? std::atoi(argv[4]) : 600;
    QTemporaryDir pasta;
    const QString configuracao = pasta.filePath("telas.json");
    QFile f(configuracao);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("{\"screens\": [{\"name\": \"CLIENTE\", \"x\": 0, \"y\": 0, \"width\": "
                           "%1, \"height\": %2, \"logicalDpi\": 96, \"dpr\": 1}]}")
                .arg(largura)
                .arg(altura)
                .toUtf8());
    f.close();
    // The offscreen platform reads this config file with its one screen named CLIENTE, so the
    // variable must be set before QApplication is constructed.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + configuracao).toUtf8());
    QApplication aplicacao(argc, argv);
    TfrmTelaCliente tela("CLIENTE");
    LadoDoCliente lado;
    lado.Adiciona(&tela);
    auto r = [](const char* t) { return Dinheiro::DeTexto(QString::fromUtf8(t)); };
    // The last amount of each call is the running total: 27,90 + 16,98 = 44,88, then + 18,90 =
    // 63,78. The cancel brings it to 63,78 - 16,98 = 46,80, and the milk to 46,80 + 32,94 = 79,74.
    lado.Item("ARROZ TIPO 1 5KG", "1", r("27,90"), r("27,90"), r("27,90"));
    lado.Item("FEIJÃO CARIOCA 1KG", "2", r("8,49"), r("16,98"), r("44,88"));
    lado.Item("CAFÉ TORRADO 500G", "1", r("18,90"), r("18,90"), r("63,78"));
    lado.Cancelado("FEIJÃO CARIOCA 1KG", r("46,80"));
    lado.Item("LEITE INTEGRAL 1L", "6", r("5,49"), r("32,94"), r("79,74"));
    QApplication::processEvents();
    if (!tela.grab().save(QString::fromLocal8Bit(argv[1]))) {
        return 1;
    }
    // The PIX screen is shown for the same 79,74 the sale reached.
    lado.Pix(QStringLiteral("00020126360014br.gov.bcb.pix0114+5511987654321520400005303986540579."
                            "745802BR5916MERCADO SAO JOAO6009SAO PAULO62070503***63041D3A"),
             r("79,74"), QStringLiteral("MERCADO SAO JOAO"));
    QApplication::processEvents();
    if (!tela.grab().save(QString::fromLocal8Bit(argv[2]))) {
        return 1;
    }
    lado.Retira(&tela);
    return 0;
}

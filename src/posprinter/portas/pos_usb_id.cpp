/*
 * Builds the USB ID table from INI text, taken from PosUSBID.ini beside the program or from the
 * built-in text. Ler fills two hashes: vendor names by ID, and products keyed by vendor and
 * product ID packed into 32 bits. Atual builds the table once, on first use, and every later
 * caller shares it.
 */
#include "pos_usb_id.h"

#include "posprinter/comum/pos_ini.h"
#include "posprinter/comum/pos_printer_exception.h"

#include <QCoreApplication>
#include <QFile>

const char* TabelaUSB::TextoEmbutido() {
    // [Vendors] maps a hex vendor ID to a name. Each section named by a hex vendor ID maps product
    // IDs to "model;kind;protocol", and a missing field reads as 0.
    return R"([Vendors]
0483=STMicroelectronics
04b8=Epson
0525=PLX Technology
067b=Prolific
0a5f=Zebra
0b1b=Bematech
0dd4=Custom
0fe6=Sospita
154f=Shandong New
1753=Gertec
1cbe=Texas Instruments
1c8a=Shin Heung
20d1=Dascom
23b8=Daruma
2d84=Zhuhai J-Speed
3036=Control iD
324f=Sunmi

[0483]
5742=Tec Toy,Q4;1;10
5743=Tanca,TP-550;1;10

[04b8]
0202=USB Controller;0;1
0e03=TM-T20;1;1
0e27=TM-T20X;1;1

[0525]
a4a7=Tanca, TS-1000;3;2

[067b]
2303=USB-to-Serial Comm Port;0

[0a5f]
00d3=GC420t;2;0

[0b1b]
0003=MP-4200 TH;1;0
0006=MP-5100 TH;1;2
0007=MP-2800 TH;1;1

[0dd4]
018e=Q3X;1;7
818e=Q3X;1;7

[0fe6]
811e=Tanca, TP-650;1;10

[154f]
1000=Elgin, L42;2;0
1300=Sunmi, NT210;1;0

[1753]
0b00=G250

[1cbe]
0002=Dimep, D-Print 250;1;1

[1c8a]
3001=Sweda, SI-300S;1;1
3002=Sweda, SI-300S;1;1

[20d1]
0700=Elgin, L42 PRO;2;0
7007=Elgin, I7;1;1
7008=Elgin, I9;1;1

[23b8]
0005=DR800;1;3

[2d84]
7589=Elgin, L42DT;2;0
71a9=Tanca, TLP-300;2;0

[3036]
0001=Print iD;1;1

[324f]
00d2=NT312;1;12
)";
}

namespace {

// Accepts hex text up to 0xFFFF. "12345" (0x12345) or "xyz" throws, and the message names what was
// being read.
quint16 hexadecimal(const QString& texto, const char* oque) {
    bool ok = false;
    const uint valor = texto.trimmed().toUInt(&ok, 16);
    if (!ok || valor > 0xFFFF) {
        throw EPosPrinterException(QString("%1 inválido [%2]").arg(oque, texto));
    }
    return static_cast<quint16>(valor);
}

}  // namespace

TabelaUSB TabelaUSB::Ler(const QString& textoIni) {
    const ArquivoIni ini = ArquivoIni::DeTexto(textoIni);
    TabelaUSB tabela;
    for (const QString& chave : ini.Chaves("Vendors")) {
        tabela.fabricantes_.insert(hexadecimal(chave, "VendorID"), ini.Valor("Vendors", chave));
    }
    for (const QString& secao : ini.Secoes()) {
        // Only "Vendors", in any case, is skipped; every other section needs a hex name or the
        // whole read fails.
        if (secao.compare("Vendors", Qt::CaseInsensitive) == 0) {
            continue;
        }
        const quint16 vendor = hexadecimal(secao, "VendorID");
        for (const QString& chave : ini.Chaves(secao)) {
            const QStringList partes = ini.Valor(secao, chave).split(u';');
            Produto p;
            p.Modelo = partes.value(0).trimmed();
            // Absent fields read as empty and become 0: "X1" alone gives Tipo 0 and Protocolo 0.
            p.Tipo = partes.value(1).trimmed().toInt();
            p.Protocolo = partes.value(2).trimmed().toInt();
            // Vendor 0x1234 with product 0x0001 is stored under 0x12340001; a repeated key keeps
            // the later line.
            tabela.produtos_.insert((quint32(vendor) << 16) | hexadecimal(chave, "ProductID"), p);
        }
    }
    return tabela;
}

const TabelaUSB::Produto* TabelaUSB::AcharProduto(quint16 vendor, quint16 produto) const {
    const auto it = produtos_.constFind((quint32(vendor) << 16) | produto);
    // The pointer points into the table and stays valid while the table lives; for Atual that is
    // the whole run.
    return it == produtos_.constEnd() ? nullptr : &it.value();
}

// Empty until a file has failed to parse.
QString TabelaUSB::ErroArquivo;

TabelaUSB TabelaUSB::DeArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (arquivo.open(QIODevice::ReadOnly)) {
        try {
            // At most 1 MiB of the file is read. A missing or unreadable file falls through to the
            // built-in text without a message.
            return Ler(QString::fromUtf8(arquivo.read(1 << 20)));
        } catch (const EPosPrinterException& e) {
            // A bad line of the installation's table must not stop the register: it is
            // reported and the built-in table serves.
            ErroArquivo = caminho + ": " + e.Mensagem();
            qWarning("%s; usando a tabela embutida", qUtf8Printable(ErroArquivo));
        }
    }
    return Ler(QString::fromUtf8(TextoEmbutido()));
}

const TabelaUSB& TabelaUSB::Atual() {
    // A function-local static is built once, on the first call, so later changes to the file are
    // not seen.
    static const TabelaUSB tabela =
        DeArquivo(QCoreApplication::applicationDirPath() + "/PosUSBID.ini");
    return tabela;
}

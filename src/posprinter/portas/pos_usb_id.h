#pragma once

#include <QHash>
#include <QString>

// The table of known USB devices: vendors by ID, and per vendor its products with their model
// name, kind (0 other, 1 POS printer, 2 label printer, 3 fiscal device) and protocol (a printer
// model's ordinal for POS printers). Read from PosUSBID.ini beside the program, else built in.
class TabelaUSB {
public:
    struct Produto {
        QString Modelo;
        int Tipo = 0;
        int Protocolo = 0;
    };

    // The table of this installation (PosUSBID.ini beside the program, else the built-in text;
    // also the built-in text when that file has a bad line, which ErroArquivo then names).
    static const TabelaUSB& Atual();
    static QString ErroArquivo;
    // The table of a file, or the built-in one when the file is missing or has a bad line.
    static TabelaUSB DeArquivo(const QString& caminho);
    // Parses the INI text; throws EPosPrinterException for an ID that is not hexadecimal.
    static TabelaUSB Ler(const QString& textoIni);
    static const char* TextoEmbutido();

    QString Fabricante(quint16 vendor) const { return fabricantes_.value(vendor); }
    const Produto* AcharProduto(quint16 vendor, quint16 produto) const;
    bool ConheceFabricante(quint16 vendor) const { return fabricantes_.contains(vendor); }

private:
    QHash<quint16, QString> fabricantes_;
    QHash<quint32, Produto> produtos_;
};

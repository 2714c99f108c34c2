#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

// The Central Bank's BR Code for PIX: the "Pix Copia e Cola" text that a QR code carries. Fields
// are ID (2 digits), length (2 digits, what is written) and value; the last one, "6304", holds the
// CRC-16/CCITT-FALSE of everything before it, in four upper-case hex digits.
namespace BrCode {

constexpr const char* kGui = "br.gov.bcb.pix";
// The transaction id of a static code that names no transaction.
constexpr const char* kSemTxid = "***";

// CRC-16/CCITT-FALSE: polynomial 0x1021, start 0xFFFF, no reflection, no final XOR.
uint16_t Crc16(QByteArrayView dados);

// What a static code says: who receives, how much (in cents; none: the payer types it), and
// which sale it pays.
struct Cobranca {
    QString chave;      // the receiver's PIX key, as registered (its case kept)
    QString nome;       // at most 25 characters once accents are dropped
    QString cidade;     // at most 15 characters once accents are dropped
    QString txid;       // 1 to 25 letters and digits, or "***"
    QString descricao;  // optional, inside field 26
    std::optional<qint64> centavos;
};

// The static payload. Throws std::invalid_argument, in the register's words, when the data
// cannot make a code every bank takes (a key too long for field 26, an amount of zero or too
// large, a transaction id with other characters). Name and city lose their accents and are cut
// to their lengths.
QString Estatico(const Cobranca& cobranca);

// What a payload says, read with every check a bank makes: its fields in order, each length, the
// CRC, the currency, the country. A dynamic code (a bank's charge) names a URL (field 26, 25)
// instead of a key.
struct Lido {
    QString gui;
    QString chave;
    QString url;
    QString descricao;
    QString nome;
    QString cidade;
    QString txid;
    std::optional<qint64> centavos;
};
// The payload read, or nothing with the reason in `erro`.
std::optional<Lido> Le(const QString& payload, QString* erro = nullptr);

// A text as a bank takes it in a code: accents dropped, only printable ASCII, cut to `maximo`.
QString SemAcentos(const QString& texto, int maximo);
// The amount as field 54 writes it: "198.00", "0.10", never in exponent form.
QString Valor(qint64 centavos);
// The transaction id of a sale: its branch, register and number, letters and digits only
// ("F1C3P1234"; a provisional number "C3-12" becomes "F1C3PC3N12").
QString TxidDaVenda(qint64 codfilial, qint64 codcaixa, const QString& venda);

}  // namespace BrCode

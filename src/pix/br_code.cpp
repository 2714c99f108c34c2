/*
 * Builds and reads BR Code payloads, the TLV text behind a PIX QR code. Estatico assembles
 * top-level fields with campo, nests the account and additional data as TLV inside fields 26 and
 * 62, and ends with the CRC from Crc16 in hex4's form. Le undoes this: it checks the CRC first,
 * then splits fields with campos, including the nested 26 and 62. Valor and leValor are the
 * writing and reading sides of field 54's amount. SemAcentos and TxidDaVenda prepare text to fit
 * the character set and lengths that Estatico checks.
 */
#include "br_code.h"

#include <QRegularExpression>

#include <stdexcept>

namespace BrCode {

namespace {

// These limits are counted in characters. Estatico cuts the name and city to them, while Le
// refuses a name or city longer than them.
constexpr int kMaximoNome = 25;
constexpr int kMaximoCidade = 15;
constexpr int kMaximoTxid = 25;
constexpr int kMaximoConta = 99;  // field 26 whole
constexpr int kMaximoValor = 13;

// The length is the value's character count as two zero-padded digits: campo("53", "986") gives
// "5303986". A value of 100 or more characters would write three digits, which is why Estatico
// keeps field 26 within kMaximoConta.
QString campo(const char* id, const QString& valor) {
    return QLatin1String(id) + QStringLiteral("%1").arg(valor.size(), 2, 10, QLatin1Char('0')) +
           valor;
}

// Writes four upper-case digits with leading zeros: 0x0A3F becomes "0A3F", the form Le requires.
QString hex4(uint16_t crc) {
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

bool soLetrasEDigitos(const QString& texto) {
    static const QRegularExpression alfanumerico(QStringLiteral("^[A-Za-z0-9]+$"));
    return alfanumerico.match(texto).hasMatch();
}

// The fields of a TLV run, in order; false when a length runs past the end or is not two digits.
struct Campo {
    QString id;
    QString valor;
};
// Reads ID, two-digit length and value in turn: "000201" gives field "00" with value "01". The
// digit checks reject signs or spaces that toInt alone would accept. Entries are appended to saida
// without clearing it, and an empty text returns true with nothing added.
bool campos(const QString& texto, QList<Campo>& saida) {
    for (qsizetype i = 0; i < texto.size();) {
        if (i + 4 > texto.size()) {
            return false;
        }
        const QString id = texto.mid(i, 2);
        bool ok = false;
        const int tamanho = texto.mid(i + 2, 2).toInt(&ok);
        if (!ok || !texto.at(i + 2).isDigit() || !texto.at(i + 3).isDigit() ||
            !id.at(0).isDigit() || !id.at(1).isDigit() || i + 4 + tamanho > texto.size()) {
            return false;
        }
        saida.push_back({id, texto.mid(i + 4, tamanho)});
        i += 4 + tamanho;
    }
    return true;
}

// Accepts the same two-decimal form as field 54 writes: "0.10" gives 10. "1.5" and "1,50" give
// nothing.
std::optional<qint64> leValor(const QString& texto) {
    static const QRegularExpression formato(QStringLiteral("^([0-9]{1,10})\\.([0-9]{2})$"));
    const QRegularExpressionMatch m = formato.match(texto);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return m.captured(1).toLongLong() * 100 + m.captured(2).toLongLong();
}

}  // namespace

// Works bit by bit, most significant bit first, over the bytes as given. The standard check value
// of this CRC for "123456789" is 0x29B1.
uint16_t Crc16(QByteArrayView dados) {
    uint16_t crc = 0xFFFF;
    for (const char c : dados) {
        crc ^= static_cast<uint16_t>(static_cast<uint8_t>(c)) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
        }
    }
    return crc;
}

QString SemAcentos(const QString& texto, int maximo) {
    QString saida;
    // Decomposition splits "ã" into "a" and a combining tilde. The tilde lies outside 0x20–0x7E
    // and is dropped, as is every other non-ASCII character and control code, so "São Paulo"
    // becomes "Sao Paulo".
    for (const QChar c : texto.normalized(QString::NormalizationForm_D)) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            saida += c;
        }
    }
    // Trimming before the cut keeps leading spaces from using up the limit. Trimming after it
    // removes a space left at the end by the cut.
    return saida.trimmed().left(maximo).trimmed();
}

QString Valor(qint64 centavos) {
    // Uses integer arithmetic only, so there is no floating-point rounding or exponent: 19800
    // gives "198.00", 10 gives "0.10" and 5 gives "0.05".
    return QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

QString TxidDaVenda(qint64 codfilial, qint64 codcaixa, const QString& venda) {
    QString numero = venda;
    // '-' becomes 'N' before other punctuation is dropped, so "C3-12" and "C312" stay distinct.
    // The result is cut to 25 characters, the txid limit.
    numero.replace(u'-', u'N');
    numero.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    return QStringLiteral("F%1C%2P%3").arg(codfilial).arg(codcaixa).arg(numero).left(kMaximoTxid);
}

QString Estatico(const Cobranca& c) {
    if (c.chave.isEmpty()) {
        throw std::invalid_argument("A chave PIX da loja não está cadastrada.");
    }
    const QString nome = SemAcentos(c.nome, kMaximoNome);
    const QString cidade = SemAcentos(c.cidade, kMaximoCidade);
    if (nome.isEmpty() || cidade.isEmpty()) {
        throw std::invalid_argument("O nome e a cidade do recebedor PIX são obrigatórios.");
    }
    // "***" is accepted as it stands, even though its characters are not letters or digits.
    if (c.txid != QLatin1String(kSemTxid) &&
        (c.txid.isEmpty() || c.txid.size() > kMaximoTxid || !soLetrasEDigitos(c.txid))) {
        throw std::invalid_argument(
            "O identificador da cobrança PIX deve ter de 1 a 25 letras e dígitos.");
    }
    // Field 26 holds its own TLV: the GUI, the key and, when given, the description.
    QString conta = campo("00", QLatin1String(kGui)) + campo("01", c.chave);
    if (!c.descricao.isEmpty()) {
        conta += campo("02", SemAcentos(c.descricao, kMaximoConta));
    }
    if (conta.size() > kMaximoConta) {
        throw std::invalid_argument(
            "A chave PIX e a descrição não cabem no código (99 caracteres).");
    }
    // The order is 00, 26, 52, 53, then 54 only with an amount, then 58, 59, 60 and 62. "6304",
    // the CRC field's ID and length, is written before the CRC is computed because the CRC covers
    // it.
    QString payload = campo("00", QStringLiteral("01")) + campo("26", conta) +
                      campo("52", QStringLiteral("0000")) + campo("53", QStringLiteral("986"));
    if (c.centavos) {
        const QString valor = Valor(*c.centavos);
        // Valor's text must fit in 13 characters, so the largest amount is 9999999999.99.
        if (*c.centavos <= 0 || valor.size() > kMaximoValor) {
            throw std::invalid_argument(
                "O valor do PIX deve ser maior que zero e caber no código.");
        }
        payload += campo("54", valor);
    }
    payload += campo("58", QStringLiteral("BR")) + campo("59", nome) + campo("60", cidade) +
               campo("62", campo("05", c.txid)) + QStringLiteral("6304");
    return payload + hex4(Crc16(payload.toUtf8()));
}

std::optional<Lido> Le(const QString& payload, QString* erro) {
    auto falha = [erro](const char* motivo) -> std::optional<Lido> {
        if (erro) {
            *erro = QString::fromUtf8(motivo);
        }
        return std::nullopt;
    };
    // The last eight characters must be the CRC field: "6304" followed by four hex digits.
    if (payload.size() < 8 ||
        !payload.mid(payload.size() - 8, 4).startsWith(QLatin1String("6304"))) {
        return falha("o código não termina com o CRC (6304)");
    }
    const QString semCrc = payload.left(payload.size() - 4);
    bool ok = false;
    const uint crc = payload.right(4).toUInt(&ok, 16);
    // toUInt accepts lower-case hex, so case is compared separately. The CRC is recomputed over
    // everything except the last four characters, "6304" included.
    if (!ok || payload.right(4) != payload.right(4).toUpper() || crc != Crc16(semCrc.toUtf8())) {
        return falha("o CRC do código não confere");
    }
    QList<Campo> lista;
    // The whole payload, CRC field included, must split cleanly, begin with field 00 holding "01",
    // and end with field 63.
    if (!campos(payload, lista) || lista.isEmpty() || lista.first().id != QLatin1String("00") ||
        lista.first().valor != QLatin1String("01") || lista.last().id != QLatin1String("63")) {
        return falha("o código não tem a forma de um BR Code");
    }
    Lido lido;
    bool temConta = false, temMoeda = false, temPais = false;
    // A repeated field overwrites the earlier one, and unknown IDs are skipped.
    for (const Campo& c : lista) {
        if (c.id == QLatin1String("26")) {
            QList<Campo> conta;
            if (!campos(c.valor, conta)) {
                return falha("o campo 26 do código está malformado");
            }
            for (const Campo& s : conta) {
                if (s.id == QLatin1String("00")) {
                    lido.gui = s.valor;
                } else if (s.id == QLatin1String("01")) {
                    lido.chave = s.valor;
                } else if (s.id == QLatin1String("02")) {
                    lido.descricao = s.valor;
                } else if (s.id == QLatin1String("25")) {
                    lido.url = s.valor;
                }
            }
            // The GUI is compared ignoring case. The account also needs either a key or, for a
            // dynamic code, a URL.
            temConta = lido.gui.compare(QLatin1String(kGui), Qt::CaseInsensitive) == 0 &&
                       (!lido.chave.isEmpty() || !lido.url.isEmpty());
        } else if (c.id == QLatin1String("53")) {
            temMoeda = c.valor == QLatin1String("986");
        } else if (c.id == QLatin1String("54")) {
            lido.centavos = leValor(c.valor);
            if (!lido.centavos || *lido.centavos <= 0) {
                return falha("o valor do código é inválido");
            }
        } else if (c.id == QLatin1String("58")) {
            temPais = c.valor == QLatin1String("BR");
        } else if (c.id == QLatin1String("59")) {
            lido.nome = c.valor;
        } else if (c.id == QLatin1String("60")) {
            lido.cidade = c.valor;
        } else if (c.id == QLatin1String("62")) {
            QList<Campo> adicionais;
            if (!campos(c.valor, adicionais)) {
                return falha("o campo 62 do código está malformado");
            }
            for (const Campo& s : adicionais) {
                if (s.id == QLatin1String("05")) {
                    lido.txid = s.valor;
                }
            }
        }
    }
    if (!temConta) {
        return falha("o código não tem a conta PIX (campo 26)");
    }
    if (!temMoeda || !temPais) {
        return falha("o código não é em reais no Brasil");
    }
    if (lido.nome.isEmpty() || lido.nome.size() > kMaximoNome || lido.cidade.isEmpty() ||
        lido.cidade.size() > kMaximoCidade) {
        return falha("o nome ou a cidade do recebedor no código são inválidos");
    }
    // The txid is required, so a static code carrying "***" passes while a code without field 62,
    // 05 fails.
    if (lido.txid.isEmpty()) {
        return falha("o código não tem o identificador da cobrança (campo 62, 05)");
    }
    return lido;
}

}  // namespace BrCode

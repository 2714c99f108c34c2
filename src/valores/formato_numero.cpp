/*
 * Converts doubles to and from the register's decimal-comma text. Every output path first prints
 * the value with snprintf to 15 significant digits and then works on that digit string, so
 * rounding and zero trimming act on decimal digits rather than on the binary value. FormatFloat
 * picks a section of the ';' pattern, and formataSecao splits it into a literal prefix, a digit
 * mask and a suffix. arredonda then rounds the digits to the mask's largest number of decimals.
 * FloatToSql and FloatToStr give the shortest general form, LerNumeroTela goes the other way from
 * typed text, and QuantidadeNaTela chains the two.
 */
#include "formato_numero.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The decimal digits of |valor| rounded to 15 significant digits, and the position of the decimal
// point within them: 1234.5 gives digits "123450000000000" and exponent 4.
struct Decimal {
    QString digitos;
    int expoente = 0;
};

Decimal paraDecimal(double valor) {
    char buffer[40];
    // %.14e prints one digit before the point and 14 after, 15 significant digits in all, already
    // rounded by the C library.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(valor));
    const QString texto = QString::fromLatin1(buffer);  // d.dddddddddddddde±XX
    Decimal d;
    d.digitos = texto.left(1) + texto.mid(2, 14);
    // One is added so that the digits read as 0.d1d2… × 10^expoente: 1234.5 prints with e+03,
    // giving 4.
    d.expoente = texto.mid(texto.indexOf(u'e') + 1).toInt() + 1;
    if (valor == 0) {
        d.expoente = 1;
    }
    return d;
}

// Rounds half away from zero to `casas` decimals; returns the integer and fractional digits.
std::pair<QString, QString> arredonda(double valor, int casas) {
    const Decimal d = paraDecimal(valor);
    // Lay the digits on a fixed grid: integer digits then `casas` decimals, plus one for rounding.
    QString inteiros, fracao;
    if (d.expoente > 0) {
        // leftJustified pads with zeros when the integer part is longer than the 15 digits: 1e20
        // has expoente 21 and gets 21 integer digits.
        inteiros = d.digitos.left(d.expoente).leftJustified(d.expoente, u'0');
        fracao = d.digitos.mid(d.expoente);
    } else {
        inteiros = QStringLiteral("0");
        // A value below 1 gets -expoente zeros before its digits: 0.005 is 0.5 × 10^-2, so fracao
        // starts "005".
        fracao = QString(-d.expoente, u'0') + d.digitos;
    }
    // Padding guarantees that position casas, the first dropped digit, exists.
    fracao = fracao.leftJustified(casas + 1, u'0');
    // Only the first dropped digit decides, and the digits are of the magnitude, so the rounding
    // is half away from zero.
    const bool sobe = fracao.at(casas) >= u'5';
    QString numero = inteiros + fracao.left(casas);
    if (sobe) {
        // A carry runs back through any 9s. 9.995 to 2 decimals builds "999", which becomes "000",
        // and then a leading 1 is prepended, giving "1000", i.e. 10,00.
        int i = numero.size() - 1;
        while (i >= 0 && numero.at(i) == u'9') {
            numero[i] = u'0';
            --i;
        }
        if (i >= 0) {
            numero[i] = QChar(numero.at(i).unicode() + 1);
        } else {
            numero.prepend(u'1');
        }
    }
    QString parteInteira = numero.left(numero.size() - casas);
    // Leading zeros are stripped but one is kept, so 0.5 keeps its "0".
    while (parteInteira.size() > 1 && parteInteira.startsWith(u'0')) {
        parteInteira.remove(0, 1);
    }
    return {parteInteira, numero.right(casas)};
}

bool ehDigitoDeFormato(QChar c) {
    return c == u'0' || c == u'#';
}

QString formataSecao(const QString& secao, double valor, bool comSinal) {
    // primeiro and ultimo span from the first to the last mask character; everything outside that
    // span is literal text.
    int primeiro = -1, ultimo = -1;
    for (int i = 0; i < secao.size(); ++i) {
        const QChar c = secao.at(i);
        if (ehDigitoDeFormato(c) || c == u',' || c == u'.') {
            if (primeiro < 0) {
                primeiro = i;
            }
            ultimo = i;
        }
    }
    if (primeiro < 0) {
        return secao;  // no digits at all: the literal text
    }
    const QString prefixo = secao.left(primeiro);
    const QString sufixo = secao.mid(ultimo + 1);
    const QString mascara = secao.mid(primeiro, ultimo - primeiro + 1);

    const int ponto = mascara.indexOf(u'.');
    const QString mascaraInteira = ponto < 0 ? mascara : mascara.left(ponto);
    const QString mascaraFracao = ponto < 0 ? QString() : mascara.mid(ponto + 1);
    const bool milhares = mascaraInteira.contains(u',');
    // "#,##0.00" asks for thousands points, one forced integer digit, and 2 forced and 2 maximum
    // decimals. "#,##0.###" asks for no forced decimals and at most 3.
    const int minimoInteiros = mascaraInteira.count(u'0');
    const int minimoCasas = mascaraFracao.count(u'0');
    const int maximoCasas = minimoCasas + mascaraFracao.count(u'#');

    auto [inteiros, fracao] = arredonda(valor, maximoCasas);
    // Trailing zeros beyond the forced decimals are dropped: 1.5 with "0.###" rounds to "500",
    // which becomes "5".
    while (fracao.size() > minimoCasas && fracao.endsWith(u'0')) {
        fracao.chop(1);
    }
    // With no '0' in the integer mask, a zero integer part prints nothing: ".00" formats 0.5 as
    // ",50".
    if (inteiros == u"0" && minimoInteiros == 0) {
        inteiros.clear();
    }
    inteiros = inteiros.rightJustified(minimoInteiros, u'0');
    if (milhares) {
        // A point goes before every third digit counted from the right: "1234567" becomes
        // "1.234.567".
        for (int i = inteiros.size() - 3; i > 0; i -= 3) {
            inteiros.insert(i, u'.');
        }
    }
    QString texto = inteiros;
    if (!fracao.isEmpty()) {
        texto += u',' + fracao;
    }
    // A value that rounds to all zeros gets no minus sign, so -0.001 with "0.00" prints "0,00".
    const bool zero =
        std::none_of(texto.cbegin(), texto.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return (comSinal && !zero ? QStringLiteral("-") : QString()) + prefixo + texto + sufixo;
}

}  // namespace

QString FormatFloat(const QString& formato, double valor) {
    const QStringList secoes = formato.split(u';');
    // A negative value that has its own section is formatted as a magnitude without the automatic
    // minus; an empty second section falls back to the first.
    if (valor < 0 && secoes.size() >= 2 && !secoes.at(1).isEmpty()) {
        return formataSecao(secoes.at(1), -valor, false);
    }
    if (valor == 0 && secoes.size() >= 3 && !secoes.at(2).isEmpty()) {
        return formataSecao(secoes.at(2), 0, false);
    }
    return formataSecao(secoes.at(0), std::fabs(valor), valor < 0);
}

QString FloatToSql(double valor) {
    if (valor == 0) {
        return QStringLiteral("0");
    }
    if (!std::isfinite(valor)) {
        return std::isnan(valor) ? QStringLiteral("NAN")
                                 : (valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    }
    const Decimal d = paraDecimal(valor);
    QString digitos = d.digitos;
    while (digitos.size() > 1 && digitos.endsWith(u'0')) {
        digitos.chop(1);
    }
    const QString sinal = valor < 0 ? QStringLiteral("-") : QString();
    const int e = d.expoente;  // value = 0.digitos × 10^e
    // Scientific form is used outside 10^-4 ≤ |v| < 10^15. For 0.00001, which is 0.1 × 10^-4, e is
    // -4 and the output is "1E-5"; 0.0001 has e -3 and stays "0.0001".
    if (e > 15 || e < -3) {
        QString mantissa = digitos.left(1);
        if (digitos.size() > 1) {
            mantissa += u'.' + digitos.mid(1);
        }
        return sinal + mantissa + u'E' + QString::number(e - 1);
    }
    if (e <= 0) {
        return sinal + QStringLiteral("0.") + QString(-e, u'0') + digitos;
    }
    // Whole values have their trimmed digits padded back to e digits: 50 has digits "5" and e 2,
    // giving "50".
    if (digitos.size() <= e) {
        return sinal + digitos.leftJustified(e, u'0');
    }
    return sinal + digitos.left(e) + u'.' + digitos.mid(e);
}

QString FloatToStr(double valor) {
    QString texto = FloatToSql(valor);
    return texto.replace(u'.', u',');
}

std::optional<double> LerNumeroTela(const QString& texto) {
    // The groups are sign, integer digits, decimals after the comma and exponent. Both digit
    // groups are optional, so the check below refuses texts such as "", "-" or ",".
    static const QRegularExpression numero(
        QStringLiteral(R"(^\s*([+-]?)(\d*)(?:,(\d*))?(?:[eE]([+-]?\d+))?\s*$)"));
    const auto m = numero.match(texto);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        return std::nullopt;
    }
    QString c = m.captured(1) + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2));
    if (!m.captured(3).isEmpty()) {
        c += u'.' + m.captured(3);
    }
    if (!m.captured(4).isEmpty()) {
        c += u'e' + m.captured(4);
    }
    bool ok = false;
    const double valor = c.toDouble(&ok);
    // A conversion that is not finite is refused like a failed one.
    if (!ok || !std::isfinite(valor)) {
        return std::nullopt;
    }
    return valor;
}

bool VendidoAoQuilo(const QString& und) {
    return und.trimmed().compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0;
}

QString QuantidadeNaTela(const QString& quantidade, const QString& und) {
    const std::optional<double> qt = LerNumeroTela(quantidade);
    if (!qt) {
        return quantidade;
    }
    // Weights always show three decimals and other quantities up to three, both with thousands
    // points.
    return FormatFloat(
        VendidoAoQuilo(und) ? QStringLiteral("#,##0.000") : QStringLiteral("#,##0.###"), *qt);
}

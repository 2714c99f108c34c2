#pragma once

#include <QString>
#include <optional>

// Numbers in the workstation's Brazilian notation: decimal comma, point between thousands.

// Formats a number by a pattern of the kind the register uses: "##,##0.00", "-##,##0.00", "0000",
// "000000", "00", ",0.00;-,0.00". '0' is a digit always shown, '#' a digit shown when needed, a
// ',' in the integer part asks for thousands points, '.' marks the decimal comma; other characters
// before or after the digits are printed as they stand. Up to three sections separated by ';'
// serve positive, negative and zero values; with a single section a negative value gets a leading
// minus sign. Values are rounded half away from zero on their first 15 significant digits.
QString FormatFloat(const QString& formato, double valor);

// The shortest general form of a number, up to 15 significant digits, with a decimal comma and no
// thousands separator: 50 gives "50", 2.5 gives "2,5", 0.00001 gives "1E-5".
QString FloatToStr(double valor);

// The same form with a decimal point, for numbers written into SQL text.
QString FloatToSql(double valor);

// Reads a number typed in screen notation ("1234,5", " -0,5 ", "1E3"); no thousands points are
// accepted (pass screen text through RetiraPonto first). Nothing when the text is not a number.
std::optional<double> LerNumeroTela(const QString& texto);

// A product sold by the kilo: its unit (cadprod.und), without the blanks around it and in any
// case, is "KG".
bool VendidoAoQuilo(const QString& und);

// A quantity as every screen and display of the register shows it: at most three decimals
// ("2", "0,27", "1,25", "1.000"), whatever digits a weighed item's division left; a weight (the
// unit `und` sold by the kilo) always with its three ("0,750", "2,000"); the text itself when it
// is not a number.
QString QuantidadeNaTela(const QString& quantidade, const QString& und = {});

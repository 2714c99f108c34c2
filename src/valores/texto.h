#pragma once

#include <QString>

// Text routines shared by every window: conversions between screen text and SQL text, and the
// cleaning of texts for the receipt printer. Each returns a new text and leaves its argument alone.

// The digits of a text in their order; "00000000000" when it has none, so SQL always gets a number.
QString SoNumeros(const QString& texto);

// Every comma becomes a point ("1.234,50" gives "1.234.50"); use RetiraPonto first for SQL.
QString TrocaVirgula(const QString& texto);

// Drops every point (the thousands separators of screen notation).
QString RetiraPonto(const QString& texto);

// Replaces accented letters by plain ones and the characters # & ' < > | § ª ² ³ ´ ¹ º by a blank.
QString RetiraAcentuacao(const QString& texto);

// Drops control characters (below a blank, DEL and the C1 range): what is typed or received
// keeps only printable text before it is stored.
QString SemControles(const QString& texto);

// Text from data (a customer, a product, the salesperson) as it enters a tagged printer document:
// without control characters, and with '<' and '>' blanked so that it never forms a tag.
QString TextoParaDocumento(const QString& texto);

// A LIKE pattern that finds the text anywhere, its own % and _ taken literally (escape '!').
QString PadraoContem(const QString& texto);

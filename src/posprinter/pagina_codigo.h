#pragma once

#include "posprinter/comum/pos_printer_tipos.h"

#include <QByteArray>
#include <QString>

// Text in the system's ANSI code page (Windows-1252): the bytes of a document line. Characters
// that page lacks become "?".
QByteArray ParaAnsi(const QString& texto);

// Converts Windows-1252 bytes to the printer's code page with iconv ("?" for what the page
// lacks). pcNone folds accented letters to plain ones and every other byte outside printable
// ASCII (but BS, LF and CR) to a space.
QByteArray ConverterPaginaCodigo(const QByteArray& ansi, TPosPaginaCodigo pagina);

QByteArray SemAcentos(const QByteArray& ansi);

#pragma once

#include <QStringList>

// The printer models and code pages, in the order the settings file stores their ordinals.
enum class TPosPrinterModelo {
    ppTexto,
    ppEscPosEpson,
    ppEscBematech,
    ppEscDaruma,
    ppEscVox,
    ppEscDiebold,
    ppEscEpsonP2,
    ppCustomPos,
    ppEscPosStar,
    ppEscZJiang,
    ppEscGPrinter,
    ppEscDatecs,
    ppEscSunmi,
    ppExterno,
};

enum class TPosPaginaCodigo { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };

// The names as the configuration window lists them, in enumeration order.
const QStringList& NomesModelos();
const QStringList& NomesPaginasCodigo();

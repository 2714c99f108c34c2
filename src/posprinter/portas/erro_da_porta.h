#pragma once

#include <QAbstractSocket>
#include <QSerialPort>
#include <QString>

// Why a port failed, in the register's words: the system's and Qt's own texts are English on a
// shop's machine ("Connection refused"), and the cashier reads them under "o cupom não foi
// impresso".
QString ErroDeRede(QAbstractSocket::SocketError erro);
QString ErroDaPortaSerial(QSerialPort::SerialPortError erro);
// An errno of an open, write or close on a device.
QString ErroDoSistema(int numero);

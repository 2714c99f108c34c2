#pragma once

#include <QTextStream>

class Caixa;
class Contingencia;

// "pdv-lumira --vendas-retidas": the held sales of this register's journal settled from a
// terminal, for a register whose window cannot start. Each is shown with what it holds and why;
// the technician answers as the window's questions ask (s/n, the reason), and a supervisor types
// login and password (the password without echo on a terminal), checked as the release window
// checks it. `caixa` is on the shop database's connection, with the shop's key (ChaveAES).
// Returns the program's exit status: 0 settled or nothing to settle, 1 when nothing could be done.
int VendasRetidasNoTerminal(Caixa& caixa, Contingencia& contingencia, QTextStream& entrada,
                            QTextStream& saida);

// The command itself: reads the register's settings and connection files as the register does,
// connects, and settles on the terminal (standard input and output).
int ExecutaVendasRetidas(int argc, char** argv);

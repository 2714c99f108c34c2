#pragma once

#include "registro/arquivos_conexao.h"
#include "registro/credenciais_banco.h"

class Conexao;
class Dialogos;

// Opening the register's database connection at start-up: reading the connection files,
// connecting with the password attempts A, A, B and bringing the schema up to date after every
// successful connection.
class Inicializacao {
public:
    Inicializacao(Conexao& conexao, Dialogos& dialogos, ArquivosConexao arquivos,
                  CredenciaisBanco credenciais);

    // Connects. Returns false when the program must end (its message has been shown).
    // `podeSeguirSemServidor`: a server that does not answer is said, and Conectar returns true
    // with SemServidor() (the login may then be checked locally).
    bool Conectar(bool podeSeguirSemServidor = false);
    bool SemServidor() const { return semServidor_; }

    // Installed on the connection: re-read the files before every attempt; upgrade after.
    void ConexaoBeforeConnect();
    void ConexaoAfterConnect();

private:
    bool semServidor_ = false;
    Conexao& conexao_;
    Dialogos& dialogos_;
    ArquivosConexao arquivos_;
    CredenciaisBanco credenciais_;
};

#pragma once

#include <QString>

// A certificate authority of a test's own in `pasta` (ca.pem, ca.key) and a certificate it signs
// for a database server on this machine (servidor.pem, servidor.key; 127.0.0.1 and localhost),
// made with openssl as a shop's technician would. False when openssl failed.
bool CriaAutoridadeEServidor(const QString& pasta, const QString& nome);

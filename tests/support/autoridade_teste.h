#pragma once

#include <QString>

// A certificate authority of a test's own in `pasta` (ca.pem, ca.key) and a certificate it signs
// for a database server on this machine (servidor.pem, servidor.key; 127.0.0.1 and localhost),
// made with openssl as a shop's technician would. False when openssl failed.
bool CriaAutoridadeEServidor(const QString& pasta, const QString& nome);
// In `pastaServidor`, the authority's ca.pem and a certificate it signs for a server known by
// `nomes` (subjectAltName, as "DNS:outro.exemplo"): servidor.pem and servidor.key.
bool CriaServidorDaAutoridade(const QString& pastaAutoridade, const QString& pastaServidor,
                              const QString& nomes);

#pragma once

// Documents the screens open with the system's default program.
//
// A document comes as bytes, as a file on a local or shared disk, or as an
// "http(s)" address. The service puts a copy of it in a private folder of the
// user (mode 0700, under the temporary folder) under a name of its own, and
// hands that copy to the opener:
//
//     docs::Documentos d;
//     d.Extensoes = {u".pdf"_s};                     // what may be opened
//     d.Abre(u"/srv/fichas/picanha.pdf"_s);          // a path or an address
//
// Names: the source's file name with anything but letters, digits, "-", "_"
// and "." replaced, a unique prefix so two openings never share a file, and
// an extension from the allowed list (compared without case); any other
// extension is refused before anything is read. Addresses go through the
// platform's HTTP client (TLS chain and host verified, no redirects, a
// time-out); a status other than 2xx is a failure. Every failure is a
// platform::Error with a message for the user; nothing is left half written.
//
// The opener is never a shell: by default the desktop's default program
// through QDesktopServices; tests install one that records the paths.
#include "platform/core/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace korva::platform::docs {

// Opens a file with the default program; false when it could not.
using Abridor = std::function<bool(const QString& caminho)>;
// Installs the opener of the whole process and gives back the one before
// (an empty one restores the default).
Abridor DefineAbridor(Abridor abridor);

class Documentos {
public:
    QStringList Extensoes{QStringLiteral(".pdf")};
    int TempoLimiteMs = 20000; // for an address, connecting and between bytes

    // The private folder, made when missing (always mode 0700).
    static QString Pasta();

    // The copy of the document, ready to open: written, copied or downloaded.
    QString Grava(const QByteArray& conteudo, const QString& nome) const;
    QString Copia(const QString& arquivo) const;
    QString Baixa(const QString& endereco) const;
    // A stored path or an http(s) address, as the copy's source.
    QString Obtem(const QString& origem) const;
    // Obtem and then the opener; the path of the copy opened.
    QString Abre(const QString& origem) const;

    // Whether the file name's extension is an allowed one.
    bool Permitido(const QString& nome) const;
    // The name of the copy: sanitised, unique, with its extension.
    QString NomeUnico(const QString& nome) const;
};

} // namespace korva::platform::docs

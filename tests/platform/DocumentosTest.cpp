// The document service: copies and downloads land in the private folder
// under unique sanitised names, only allowed extensions pass, the opener gets
// the copy; addresses go to a stand-in server (a PDF, 404, refused, time-out,
// an untrusted certificate).
#include "platform/docs/Documentos.h"
#include "platform/net/HttpClient.h"
#include "tests/support/StandInServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::platform;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// The same bytes serve as the local file and as the server's body, so one comparison shows whether
// a copy or a download arrived whole.
const QByteArray kPdf = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";

// Replaces the program opener with one that records paths in abertos, so the tests can check what
// would be opened, and in which order, without launching anything.
class DocumentosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StandInServer::useTestSettings();
        // DefineAbridor hands back the opener it replaces, kept for TearDown. The lambda captures
        // this, so it must not stay installed after the fixture is gone.
        anterior_ = docs::DefineAbridor([this](const QString& c) {
            abertos << c;
            return true;
        });
    }
    // Restores the opener saved in SetUp even when a test has installed another, whose captured
    // locals are gone by now.
    void TearDown() override { docs::DefineAbridor(std::move(anterior_)); }
    // A file of the test's own: its path, empty when it could not be written.
    static QString escreve(const QTemporaryDir& dir, const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = dir.filePath(nome);
        QFile f(caminho);
        // A short write counts as failure too. The file is closed when f leaves scope, so callers
        // get a path whose content is already flushed.
        return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size() ? caminho : QString();
    }
    // Latin-1 maps each byte to one character, so toLatin1() on the result gives back the exact
    // bytes. An unreadable file yields an empty string, which fails the comparison with kPdf.
    static QString ler(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QStringList abertos;
    docs::Abridor anterior_;
};

TEST_F(DocumentosTest, ALocalFileIsCopiedIntoThePrivateFolderUnderAUniqueNameAndOpened)
{
    QTemporaryDir dir;
    const QString origem = escreve(dir, u"Ficha Técnica; rm -rf.PDF"_s, kPdf);
    ASSERT_FALSE(origem.isEmpty());
    docs::Documentos d;
    // The declarators run left to right, so a is opened before b and the order expected in abertos
    // is fixed.
    const QString a = d.Abre(origem), b = d.Abre(origem);
    EXPECT_EQ(abertos, (QStringList{a, b}));
    EXPECT_NE(a, b);
    for (const QString& c : {a, b}) {
        EXPECT_EQ(QFileInfo(c).absolutePath(), QFileInfo(docs::Documentos::Pasta()).absoluteFilePath());
        // Only the end is compared because the unique part comes first. Spaces and the semicolon
        // each become an underscore, so "; " gives two, while the accent, the hyphen and the
        // upper-case extension stay.
        EXPECT_TRUE(QFileInfo(c).fileName().endsWith(u"-Ficha_Técnica__rm_-rf.PDF"_s)) << c.toStdString();
        EXPECT_EQ(ler(c).toLatin1(), kPdf);
    }
    const auto p = QFileInfo(docs::Documentos::Pasta()).permissions();
    EXPECT_TRUE(p.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // One group or other bit is enough to fail this.
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther | QFileDevice::ExeOther));
}

TEST_F(DocumentosTest, WhatCannotBeOpenedIsRefusedWithItsMessageAndNothingIsOpened)
{
    QTemporaryDir dir;
    const QString exe = escreve(dir, u"ficha.pdf.sh"_s, "#!/bin/sh\n");
    ASSERT_FALSE(exe.isEmpty());
    // The expected messages also fix the order of checks: "ficha" is refused for its type, not as
    // missing, and the .exe address gets the type message although its host, under the reserved
    // .invalid domain, cannot resolve.
    const std::pair<QString, QString> casos[] = {
        {dir.filePath(u"sumiu.pdf"_s), u"O arquivo não foi encontrado!"_s},
        {u"  "_s, u"O arquivo não foi encontrado!"_s},
        {exe, u"Tipo de arquivo não permitido: ficha.pdf.sh"_s},
        {u"ficha"_s, u"Tipo de arquivo não permitido: ficha"_s},
        {u"ftp://exemplo/ficha.pdf"_s, u"O arquivo não foi encontrado!"_s},
        {u"https://exemplo.invalid/ficha.exe"_s, u"Tipo de arquivo não permitido: ficha.exe"_s},
    };
    for (const auto& [origem, mensagem] : casos) {
        try {
            docs::Documentos().Abre(origem);
            ADD_FAILURE() << origem.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), mensagem) << origem.toStdString();
        }
    }
    EXPECT_EQ(abertos, QStringList{});
}

TEST_F(DocumentosTest, ACopyNoProgramOpensIsRemovedAndTheMessageNamesTheFile)
{
    QTemporaryDir dir;
    const QString origem = escreve(dir, u"etiqueta.bmp"_s, "BM");
    ASSERT_FALSE(origem.isEmpty());
    QStringList tentados;
    // The returned opener is dropped on purpose: anterior_ already holds the one to restore.
    docs::DefineAbridor([&tentados](const QString& c) {
        tentados << c;
        return false;
    });
    docs::Documentos d;
    // With .bmp allowed, the refusal has to come from the opener returning false, not from the
    // extension check.
    d.Extensoes = {u".bmp"_s};
    try {
        d.Abre(origem);
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), u"Não há programa para abrir o documento etiqueta.bmp."_s);
    }
    // Stops here if the opener was not called exactly once, since the next line indexes the list.
    ASSERT_EQ(tentados.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(tentados[0])) << tentados[0].toStdString();
}

TEST_F(DocumentosTest, AnAddressIsDownloadedThroughTheVerifiedClientAndEveryFailureIsReported)
{
    StandInServer servidor(StandInTls::Trusted);
    StandInReply pdf = StandInReply::json(200, kPdf);
    servidor.push(pdf);
    docs::Documentos d;
    const QString c = d.Abre(servidor.url() + u"/fichas/picanha.pdf"_s);
    EXPECT_EQ(ler(c).toLatin1(), kPdf);
    EXPECT_TRUE(c.endsWith(u"-picanha.pdf"_s));
    // value(0) gives a default request when none arrived, so the check fails instead of reading
    // out of range.
    EXPECT_EQ(servidor.requests().value(0).path, QByteArray("/fichas/picanha.pdf"));
    EXPECT_EQ(abertos, QStringList{c});

    servidor.push(StandInReply::json(404, "nada"));
    EXPECT_THROW(
        {
            try {
                d.Abre(servidor.url() + u"/fichas/outra.pdf"_s);
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), u"O arquivo não foi encontrado!"_s);
                // Rethrown so that EXPECT_THROW still sees the exception after its message has
                // been checked.
                throw;
            }
        },
        Error);
    servidor.push(StandInReply::json(500, "erro"));
    EXPECT_THROW(d.Abre(servidor.url() + u"/fichas/outra.pdf"_s), Error);

    StandInReply lenta = pdf;
    lenta.delayMs = 1500;
    servidor.push(lenta);
    // The reply is held for 1500 ms against a limit of 300 ms, so the client gives up first. The
    // limit stays on d for the calls below.
    d.TempoLimiteMs = 300;
    EXPECT_THROW(d.Abre(servidor.url() + u"/fichas/lenta.pdf"_s), net::NetworkError);

    EXPECT_THROW(d.Abre(StandInServer::refusedUrl() + u"/x.pdf"_s), net::NetworkError);

    StandInServer falso(StandInTls::Untrusted);
    falso.push(pdf);
    try {
        d.Abre(falso.url() + u"/ficha.pdf"_s);
        ADD_FAILURE() << "an untrusted certificate was accepted";
    } catch (const net::NetworkError& e) {
        // The kind is checked because a time-out or a refused connection would also be a
        // NetworkError.
        EXPECT_EQ(e.kind(), net::NetworkFailure::Tls);
    }
    // Still just the first download: none of the failures reached the opener.
    EXPECT_EQ(abertos.size(), 1);
}

} // namespace

/*
 * Turns a document from bytes, a disk path or a web address into a private copy and hands that
 * copy to an opener. Abre calls Obtem, which picks Baixa or Copia by the prefix of the text, and
 * both end in Grava, the one place that writes. Errors travel up as exceptions, so the opener runs
 * only once a complete copy exists. The opener is the only state shared between objects; the
 * folder is checked again at each write.
 */
#include "platform/docs/Documentos.h"

#include "platform/net/HttpClient.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <mutex>

#include <unistd.h>

namespace korva::platform::docs {

namespace {

std::mutex mutexAbridor;
// Empty means abrePadrao is used. Read and replaced only with mutexAbridor held.
Abridor abridorAtual;

bool abrePadrao(const QString& caminho) { return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)); }

QString naoEncontrado() { return QStringLiteral("O arquivo não foi encontrado!"); }

bool endereco(const QString& origem)
{
    const QString o = origem.trimmed().toLower();
    return o.startsWith(QLatin1String("http://")) || o.startsWith(QLatin1String("https://"));
}

} // namespace

Abridor DefineAbridor(Abridor abridor)
{
    std::lock_guard lock(mutexAbridor);
    Abridor anterior = std::move(abridorAtual);
    abridorAtual = std::move(abridor);
    return anterior;
}

QString Documentos::Pasta()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    const QString usuario = qEnvironmentVariable("USER", QStringLiteral("usuario"));
    const QString pasta = QDir(base).filePath(QStringLiteral("korva-documentos-") + usuario);
    QDir().mkpath(pasta);
    // Another user's folder of the same name (or a link to one) is refused.
    const QFileInfo info(pasta);
    // The result of mkpath is not looked at because a folder it could not make fails isDir here.
    // isDir and ownerId follow a link to its target, so the link itself needs its own test.
    if (!info.isDir() || info.isSymLink() || !info.isWritable() || info.ownerId() != ::getuid())
        throw Error(QStringLiteral("A pasta de documentos não pode ser usada: %1").arg(pasta));
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return pasta;
}

bool Documentos::Permitido(const QString& nome) const
{
    const QString n = nome.trimmed().toLower();
    // An empty entry is skipped because every name ends with it. The size test refuses a bare
    // extension: ".pdf" has 4 characters, not more than 4, while "a.pdf" has 5.
    for (const QString& e : Extensoes)
        if (!e.isEmpty() && n.endsWith(e.toLower()) && n.size() > e.size()) return true;
    return false;
}

QString Documentos::NomeUnico(const QString& nome) const
{
    QString base = QFileInfo(nome.trimmed()).fileName();
    QString limpo;
    for (QChar c : base) limpo += (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.') ? c : u'_';
    while (limpo.startsWith(u'.')) limpo.remove(0, 1);
    // Id128 gives 32 hex digits without braces or dashes; the first 12 come before the UUID's
    // version digit, so all are random.
    return QUuid::createUuid().toString(QUuid::Id128).left(12) + u'-' + limpo;
}

QString Documentos::Grava(const QByteArray& conteudo, const QString& nome) const
{
    if (!Permitido(nome)) throw Error(QStringLiteral("Tipo de arquivo não permitido: %1").arg(QFileInfo(nome).fileName()));
    const QString caminho = QDir(Pasta()).filePath(NomeUnico(nome));
    QSaveFile f(caminho);
    // QSaveFile writes to a temporary file and gives it the final name only in commit, so a short
    // write or a full disk leaves no partial document under caminho.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw Error(QStringLiteral("Não foi possível gravar o documento %1.").arg(QFileInfo(nome).fileName()), f.errorString());
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return caminho;
}

QString Documentos::Copia(const QString& arquivo) const
{
    if (!Permitido(arquivo)) throw Error(QStringLiteral("Tipo de arquivo não permitido: %1").arg(QFileInfo(arquivo).fileName()));
    QFile f(arquivo);
    if (!QFileInfo(arquivo).isFile() || !f.open(QIODevice::ReadOnly)) throw Error(naoEncontrado(), arquivo);
    return Grava(f.readAll(), arquivo);
}

QString Documentos::Baixa(const QString& enderecoTexto) const
{
    const QUrl url(enderecoTexto.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw Error(QStringLiteral("Endereço de documento inválido: %1").arg(enderecoTexto));
    // Only the path counts, not the query: "/a/ficha.pdf?v=2" gives "ficha.pdf", but
    // "/get?f=ficha.pdf" gives "get", which is refused under the default list.
    const QString nome = QFileInfo(url.path()).fileName();
    if (!Permitido(nome)) throw Error(QStringLiteral("Tipo de arquivo não permitido: %1").arg(nome.isEmpty() ? url.host() : nome));
    net::HttpRequest r;
    r.url = url;
    r.connectTimeoutMs = TempoLimiteMs;
    r.idleTimeoutMs = TempoLimiteMs;
    const net::HttpReply resposta = net::HttpClient().send(r);
    // A missing remote document reads to the user like a missing local file. The detail drops any
    // user name and password held in the address.
    if (resposta.status == 404 || resposta.status == 410) throw Error(naoEncontrado(), url.toDisplayString(QUrl::RemoveUserInfo));
    if (!resposta.ok())
        throw Error(QStringLiteral("O documento não pôde ser obtido de %1 (HTTP %2).")
                        .arg(url.host())
                        .arg(resposta.status),
                    QString::fromUtf8(resposta.reason));
    return Grava(resposta.body, nome);
}

QString Documentos::Obtem(const QString& origem) const
{
    if (origem.trimmed().isEmpty()) throw Error(naoEncontrado());
    return endereco(origem) ? Baixa(origem) : Copia(origem.trimmed());
}

QString Documentos::Abre(const QString& origem) const
{
    const QString copia = Obtem(origem);
    Abridor abridor;
    {
        std::lock_guard lock(mutexAbridor);
        // Copied so the opener runs with the mutex released; an opener that called DefineAbridor
        // under this lock would deadlock.
        abridor = abridorAtual;
    }
    const bool aberto = abridor ? abridor(copia) : abrePadrao(copia);
    if (!aberto) {
        // A copy nothing opened is of no use; the message names the buyer's file, not the copy.
        QFile::remove(copia);
        const QString nome = endereco(origem) ? QFileInfo(QUrl(origem.trimmed()).path()).fileName() : QFileInfo(origem.trimmed()).fileName();
        throw Error(QStringLiteral("Não há programa para abrir o documento %1.").arg(nome));
    }
    return copia;
}

} // namespace korva::platform::docs

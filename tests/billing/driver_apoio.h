#pragma once

// Helpers of the korva-cobranca tests: a program run to its end, and the fixture files.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace korva::billing::teste {

struct Resultado {
    int status;
    std::string saida;
    std::string erros;
};

// The exit code (-1 for a crash or a run of over a minute) and both outputs.
inline Resultado Executar(const QStringList& argumentos, const QString& programa = QStringLiteral(KORVA_COBRANCA)) {
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000)) return {-1, "", "não terminou"};
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            processo.readAllStandardOutput().toStdString(), processo.readAllStandardError().toStdString()};
}

inline QString Fixture(const QString& nome) { return QDir(QStringLiteral(FIXTURES_DIR)).filePath(nome); }

}  // namespace korva::billing::teste
